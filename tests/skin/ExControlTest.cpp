/*
 * Draws CExControl elements, mostly with no window, and reads the result back from a white canvas.
 * Image strips are made of frames in distinct plain colours, so one sampled pixel tells which
 * frame was drawn; text is looked for by its colour or compared as whole images. Drawing also
 * changes the control: it sets automatic widths, cuts item lists and turns a caption into items,
 * so several checks read the fields after a draw. The free functions that wrap label text, elide
 * captions with access keys and find the element under a point are tested directly.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "AccessKeyText.h"
#include "Colorref.h"
#include "ExControl.h"
#include "SharedFonts.h"
#include "SkinTestSupport.h"
#include "TextWrap.h"

namespace {

// The frames of a strip are numbered in this order: 0 normal, 1 hover, 2 pressed, 3 disabled.
const QColor kNormal(200, 0, 0), kHover(0, 200, 0), kPressed(0, 0, 200), kDisabled(90, 90, 90);
const QColor kLeftEdge(255, 255, 0), kRightEdge(0, 255, 255);

QImage Canvas(int w = 200, int h = 60) {
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  return canvas;
}

// The control is not const because drawing may change its width and items; a second call starts
// from what the first one left.
QImage DrawOn(CExControl& control, int w = 200, int h = 60) {
  QImage canvas = Canvas(w, h);
  QPainter painter(&canvas);
  control.Draw(&painter);
  return canvas;
}

// A button whose frames are 20 x 10 with 3-pixel yellow and cyan edges.
struct FramedButton {
  QImage strip =
      MakeFrameStrip({kNormal, kHover, kPressed, kDisabled}, 20, 10, 3, kLeftEdge, kRightEdge);
  CExControl button;
  explicit FramedButton(int width = 20, int height = 10) {
    button.m_nKind = CExControl::kPushButton;
    button.m_nX = 10;
    button.m_nY = 5;
    button.m_nWidth = width;
    button.m_nHeight = height;
    // Comes after the size fields, since SetImage replaces a width or height of 0 by the frame's.
    button.SetImage(&strip, 4);
  }
  // The button's top is at 5, so y = 6 lies just inside it, and the centre column keeps clear of
  // the 3-pixel edges.
  QColor Middle() { return DrawOn(button).pixelColor(button.m_nX + button.m_nWidth / 2, 6); }
};

// A window that counts its paints.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(ExControl, SettingTheShownFrameAgainRepaintsNothing) {
  FramedButton framed;
  PaintCounter owner;
  owner.resize(200, 60);
  framed.button.m_pOwner = &owner;
  owner.show();
  ProcessEvents();
  // The number of paints caused by showing the window is not fixed, so the checks count from here.
  const int shown = owner.paints;
  framed.button.SetImageFrame(0);  // the frame it shows
  ProcessEvents();
  EXPECT_EQ(owner.paints, shown);
  framed.button.SetImageFrame(3);
  ProcessEvents();
  EXPECT_EQ(owner.paints, shown + 1);
  EXPECT_EQ(framed.Middle(), kDisabled);
  framed.button.SetImageFrame(3);
  ProcessEvents();
  EXPECT_EQ(owner.paints, shown + 1);
}

TEST(ExControl, ButtonFrameByState) {
  struct Case {
    const char* name;
    bool hover, pressed, enabled, selected, focus;
    int focusStyle;
    QColor expected;
  };
  // Disabled wins over hover, pressed counts only together with hover, and a selected button shows
  // the pressed frame without either. The focus mark borrows the hover frame, but only with style
  // 2.
  const std::vector<Case> cases = {
      {"normal", false, false, true, false, false, 0, kNormal},
      {"hovered", true, false, true, false, false, 0, kHover},
      {"hovered and pressed", true, true, true, false, false, 0, kPressed},
      {"pressed without hover keeps normal", false, true, true, false, false, 0, kNormal},
      {"disabled", false, false, false, false, false, 0, kDisabled},
      {"disabled and hovered", true, false, false, false, false, 0, kDisabled},
      {"selected (menu open)", false, false, true, true, false, 0, kPressed},
      {"focus mark with style 2", false, false, true, false, true, 2, kHover},
      {"focus mark without style 2", false, false, true, false, true, 0, kNormal},
  };
  for (const Case& c : cases) {
    FramedButton f;
    f.button.m_bHover = c.hover;
    f.button.m_bPressed = c.pressed;
    f.button.m_bEnabled = c.enabled;
    f.button.m_bSelected = c.selected;
    f.button.m_bFocusMark = c.focus;
    f.button.m_nFocusStyle = c.focusStyle;
    EXPECT_EQ(f.Middle(), c.expected) << c.name;
  }
}

TEST(ExControl, FrameIndexAtOrAboveCountIsNeverUsed) {
  FramedButton f;
  // With four frames the valid indexes are 0 to 3. 4 and 7 lie outside the strip, so the normal
  // frame is drawn, even for a disabled button.
  f.button.m_nHoverFrame = 4;
  f.button.m_nDisabledFrame = 7;
  f.button.m_bHover = true;
  EXPECT_EQ(f.Middle(), kNormal);
  f.button.m_bEnabled = false;
  EXPECT_EQ(f.Middle(), kNormal);
}

TEST(ExControl, WideButtonKeepsItsEdgesAndStretchesTheMiddle) {
  FramedButton f(60, 10);
  const QImage image = DrawOn(f.button);
  // The edges keep 3 pixels each, so the button, which covers 10 to 69, has its middle in 13 to
  // 66: 14 frame columns stretched over 54.
  for (int x : {10, 11, 12})
    EXPECT_EQ(image.pixelColor(x, 8), kLeftEdge) << x;
  for (int x : {13, 40, 66})
    EXPECT_EQ(image.pixelColor(x, 8), kNormal) << x;
  for (int x : {67, 68, 69})
    EXPECT_EQ(image.pixelColor(x, 8), kRightEdge) << x;
  EXPECT_EQ(image.pixelColor(70, 8), QColor(Qt::white));

  // Unsliced, the frame is scaled whole: the edges grow with it.
  f.button.m_bSliced = false;
  const QImage scaled = DrawOn(f.button);
  // At three times the width each edge takes 9 pixels, 10 to 18 and 61 to 69, so x = 15 and x = 64
  // are edge colours where the sliced button shows the middle.
  EXPECT_EQ(scaled.pixelColor(15, 8), kLeftEdge);
  EXPECT_EQ(scaled.pixelColor(64, 8), kRightEdge);
}

TEST(ExControl, ZeroSizeTakesTheFrameSize) {
  FramedButton f(0, 0);
  EXPECT_EQ(f.button.m_nWidth, 20);
  EXPECT_EQ(f.button.m_nHeight, 10);
}

TEST(ExControl, CheckStateOfPushButtonShowsTheSecondFrameSet) {
  QImage strip = MakeFrameStrip({kNormal, kHover, kPressed, kDisabled, Qt::magenta, Qt::darkGreen,
                                 Qt::darkBlue, Qt::darkGray},
                                20, 10);
  CExControl button;
  button.m_nKind = CExControl::kPushButton;
  button.SetImage(&strip, 8);
  button.m_nFrameWidth = 20;  // the frames of one set
  button.SetCheckState(1);
  // One set is four frames of 20 pixels, so the checked set starts at x = 80, where the strip is
  // magenta.
  EXPECT_EQ(button.m_nFrameOffset, 80);
  EXPECT_EQ(DrawOn(button).pixelColor(10, 5), QColor(Qt::magenta));
  button.SetCheckState(0);
  EXPECT_EQ(DrawOn(button).pixelColor(10, 5), kNormal);
}

TEST(ExControl, CheckBoxFrames) {
  QImage strip = MakeFrameStrip({kNormal, kHover, kPressed, kDisabled, Qt::magenta, Qt::darkGreen,
                                 Qt::darkBlue, Qt::darkGray},
                                16, 16);
  struct Case {
    const char* name;
    bool hover, pressed, enabled;
    int check;
    QColor expected;
  };
  // Eight frames form two sets of four: the state picks 0 to 3 and a checked box adds 4, so
  // checked and pressed is frame 6. Disabled wins over hover, as for buttons.
  const std::vector<Case> cases = {
      {"unchecked", false, false, true, 0, kNormal},
      {"unchecked hovered", true, false, true, 0, kHover},
      {"unchecked pressed", true, true, true, 0, kPressed},
      {"unchecked disabled", false, false, false, 0, kDisabled},
      {"checked", false, false, true, 1, Qt::magenta},
      {"checked hovered", true, false, true, 1, Qt::darkGreen},
      {"checked pressed", true, true, true, 1, Qt::darkBlue},
      {"checked disabled", true, false, false, 1, Qt::darkGray},
  };
  for (const Case& c : cases) {
    CExControl box;
    box.m_nKind = CExControl::kCheckBox;
    box.m_nX = 4;
    box.m_nY = 4;
    box.SetImage(&strip, 8);
    box.m_nFrameOffset = 999;  // ignored by check boxes
    box.m_bHover = c.hover;
    box.m_bPressed = c.pressed;
    box.m_bEnabled = c.enabled;
    box.m_nCheck = c.check;
    EXPECT_EQ(DrawOn(box).pixelColor(10, 10), c.expected) << c.name;
  }
}

TEST(ExControl, CheckBoxWidthFollowsCaption) {
  QImage strip = MakeFrameStrip(std::vector<QColor>(8, kNormal), 16, 16);
  CExControl box;
  box.m_nKind = CExControl::kCheckBox;
  box.SetImage(&strip, 8);
  box.m_strText = QStringLiteral("记住密码");
  DrawOn(box);
  // Drawing set the width to the 16-pixel box, 10 pixels more and the caption; taking off the
  // fixed part leaves the caption's width.
  const int captionOnly = box.m_nWidth - 16 - 10;
  EXPECT_GT(captionOnly, 0);
  box.m_strText = QStringLiteral("记住密码记住密码");
  // The width already set must not be kept: a longer caption has to widen the box on the next
  // draw.
  DrawOn(box);
  EXPECT_GT(box.m_nWidth - 16 - 10, captionOnly);
}

TEST(ExControl, UnknownKindOrNullPainterDrawsNothing) {
  FramedButton f;
  f.button.m_nKind = 7;
  const QImage image = DrawOn(f.button);
  EXPECT_EQ(image, Canvas());
  f.button.m_nKind = CExControl::kPushButton;
  f.button.Draw(nullptr);  // must not crash
}

TEST(ExControl, LinkColourRule) {
  CExControl link;
  link.m_nKind = CExControl::kLink;
  link.m_nX = 5;
  link.m_nY = 5;
  link.m_nHeight = 16;
  link.m_strText = QStringLiteral("修改密码");
  // This text colour is special on links: it is drawn as (22, 112, 235) instead. The (200, 0, 0)
  // further down is drawn as it is.
  link.m_clrText = RGB(46, 42, 41);
  QImage image = DrawOn(link);
  EXPECT_TRUE(HasInk(image, QRect(0, 0, 200, 30), QColor(22, 112, 235)));
  EXPECT_FALSE(HasInk(image, QRect(0, 0, 200, 30), QColor(46, 42, 41)));
  // Auto width: text width + 3.
  EXPECT_GT(link.m_nWidth, 3);
  // Back to 0, so that the next draw works out the width for itself again.
  link.m_nWidth = 0;
  link.m_clrText = RGB(200, 0, 0);
  image = DrawOn(link);
  EXPECT_TRUE(HasInk(image, QRect(0, 0, 200, 30), QColor(200, 0, 0)));
}

// A link of items narrows to them once drawn; drawn again at that width it shows the same
// texts, with no ellipsis for a fraction of a pixel (the result names of the find dialog).
TEST(ExControl, ALinkNarrowedToItsItemsDrawsThemWholeAgain) {
  const QString texts[] = {QStringLiteral("项目群10"), QStringLiteral("项目群01"),
                           QStringLiteral("Il1 项目"), QStringLiteral("群 W10"),
                           QStringLiteral("wangxm"),   QStringLiteral("A")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QWidget owner;
    CExControl link;
    link.m_nKind = CExControl::kLink;
    link.m_pOwner = &owner;
    link.MoveTo(QRect(5, 5, 150, 16));
    link.SetFont(12, 400, false, QStringLiteral("宋体"));
    // For "A" the split is 0, so its first item is empty and only the second has text.
    const int split = static_cast<int>(text.size()) / 2;
    link.AddItem(text.left(split), RGB(200, 0, 0), 1);
    link.AddItem(text.mid(split), RGB(0, 0, 0), 1);
    const QImage first = DrawOn(link);
    // Without the narrowing the second draw would have room to spare and the comparison would
    // prove nothing.
    ASSERT_LT(link.m_nWidth, 150);  // narrowed to the items
    const QImage again = DrawOn(link);
    EXPECT_EQ(first, again);
  }
}

// A wrapped label breaks before the character that does not fit, except that closing
// punctuation never starts a line: the character before it goes along (the friend dialog's
// "...确认。").
TEST(TextWrap, ClosingPunctuationNeverStartsALine) {
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  // Limits are given in widths of one Chinese character, so 6 * cjk is a line of six.
  const int cjk = metrics.horizontalAdvance(QStringLiteral("字"));
  struct Case {
    const char* what;
    QString text;
    int limit;
    QStringList lines;
  };
  // In "正在等待确认。" six characters fit and the full stop would start line two, so 认 goes down with
  // it: five characters, then two. A line holding a single character cannot give it away without
  // becoming empty, so there the stop does begin a line.
  const Case cases[] = {
      {"fits", QStringLiteral("正在等待。"), 5 * cjk, {QStringLiteral("正在等待。")}},
      {"a plain break",
       QStringLiteral("正在等待对方"),
       4 * cjk,
       {QStringLiteral("正在等待"), QStringLiteral("对方")}},
      {"a full stop takes the last character along",
       QStringLiteral("正在等待确认。"),
       6 * cjk,
       {QStringLiteral("正在等待确"), QStringLiteral("认。")}},
      {"a comma too",
       QStringLiteral("成功，正在"),
       2 * cjk,
       {QStringLiteral("成"), QStringLiteral("功，"), QStringLiteral("正在")}},
      {"a line of one character keeps it",
       QStringLiteral("好。"),
       cjk,
       {QStringLiteral("好"), QStringLiteral("。")}},
      {"an empty text", QString(), 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines;
    WrapLabelText(c.text, lines, c.limit, metrics);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(ExControl, DisabledButtonTextIsGrey) {
  CExControl button;
  button.m_nKind = CExControl::kPushButton;
  button.m_nWidth = 80;
  button.m_nHeight = 24;
  button.m_strText = QStringLiteral("确定");
  button.m_clrText = RGB(0, 0, 255);
  EXPECT_TRUE(HasInk(DrawOn(button), QRect(0, 0, 80, 24), QColor(0, 0, 255)));
  button.m_bEnabled = false;
  const QImage disabled = DrawOn(button);
  // Disabled text is drawn in (129, 129, 129) whatever m_clrText says.
  EXPECT_TRUE(HasInk(disabled, QRect(0, 0, 80, 24), QColor(129, 129, 129)));
  EXPECT_FALSE(HasInk(disabled, QRect(0, 0, 80, 24), QColor(0, 0, 255)));
  // Hovered: the hover colour.
  button.m_bEnabled = true;
  button.m_bHover = true;
  button.m_clrHover = RGB(0, 160, 0);
  EXPECT_TRUE(HasInk(DrawOn(button), QRect(0, 0, 80, 24), QColor(0, 160, 0)));
}

TEST(ExControl, FitItemsEndsWithBlackEllipsis) {
  CExControl label;
  label.m_nKind = CExControl::kLabel;
  label.m_nWidth = 80;
  label.m_nHeight = 16;
  label.AddItem(QStringLiteral("张三"), RGB(200, 0, 0), 1);
  label.AddItem(QStringLiteral("(部门经理兼项目负责人)"), RGB(0, 0, 200), 1);
  label.AddItem(QStringLiteral("在线"), RGB(0, 200, 0), 2);
  // Asks for the items to be cut to the width at the next draw. That draw rewrites m_items itself,
  // ends the list with "..." and clears the flag, so the cut happens once.
  label.m_bFitItems = true;
  DrawOn(label);
  ASSERT_GE(label.m_items.size(), 2u);
  EXPECT_EQ(label.m_items.front().text, QStringLiteral("张三"));
  EXPECT_EQ(label.m_items.back().text, QStringLiteral("..."));
  EXPECT_EQ(label.m_items.back().color, 0u);
  EXPECT_EQ(label.m_items.back().font, 1);
  EXPECT_FALSE(label.m_bFitItems);
  // Later paints keep the list.
  const auto items = label.m_items.size();
  DrawOn(label);
  EXPECT_EQ(label.m_items.size(), items);
}

TEST(ExControl, WrappingLabelShowsEllipsisOnLastFullLine) {
  CExControl label;
  label.m_nKind = CExControl::kLabel;
  label.m_nWidth = 60;
  label.m_nHeight = 32;  // two lines of 16
  label.m_bMultiLine = true;
  label.m_bWrapText = true;
  label.m_clrText = RGB(10, 20, 30);
  label.m_strText = QStringLiteral("这是一段很长的说明文字，需要折成好几行才能放下。\n第二段");
  const QImage image = DrawOn(label, 100, 60);
  // The draw moved the caption into m_items and emptied m_strText. GetText joins the items, so it
  // still gives the whole text, lines that were not drawn included, but without the line break.
  EXPECT_TRUE(label.m_strText.isEmpty());
  EXPECT_GT(label.m_items.size(), 2u);
  EXPECT_EQ(label.GetText(),
            QStringLiteral("这是一段很长的说明文字，需要折成好几行才能放下。第二段"));
  // Nothing is drawn below the two full lines.
  EXPECT_FALSE(HasInk(image, QRect(0, 33, 100, 27), QColor(10, 20, 30)));
}

TEST(ExControl, LabelCaptionEllipsis) {
  CExControl label;
  label.m_nKind = CExControl::kLabel;
  label.m_nWidth = 40;
  label.m_nHeight = 16;
  label.m_clrText = RGB(0, 0, 0);
  label.m_strText = QStringLiteral("一二三四五六七八九十");
  const QImage cut = DrawOn(label, 100, 20);
  // The text stays inside its rectangle.
  EXPECT_FALSE(HasInk(cut, QRect(41, 0, 59, 20), QColor(0, 0, 0)));
  EXPECT_TRUE(HasInk(cut, QRect(0, 0, 40, 16), QColor(0, 0, 0)));
}

// Captions with an access key are measured and cut as drawn: without the "&" that marks the
// key, which stays underlined wherever it is still shown.
TEST(AccessKeyText, ElidesTheCaptionAsDrawn) {
  const QFontMetrics metrics(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  // The captions cover a key near the end, an escaped "&&" before a key, a key at the start, no
  // key, and a lone "&" at the end that marks nothing.
  const char* const captions[] = {"确定(&O)", "保存&&退出(&S)", "&Abc", "无快捷键", "尾&"};
  for (const char* raw : captions) {
    const QString caption = QString::fromUtf8(raw);
    const QString drawn = StripAccessKeys(caption);
    const int full = metrics.horizontalAdvance(drawn);
    qsizetype key = -1;  // the first "&" that is not half of "&&"
    // i + 1 has to stay inside the caption, so a trailing "&" is not taken for a key; for "&&" the
    // index skips both halves.
    for (qsizetype i = 0; i + 1 < caption.size() && key < 0; ++i) {
      if (caption.at(i) != u'&') continue;
      if (caption.at(i + 1) == u'&') {
        ++i;
      } else {
        key = i;
      }
    }
    // Tries each width from nothing to 4 pixels past the full caption, which covers the cuts at
    // every position as well as the uncut result.
    for (int width = 0; width <= full + 4; ++width) {
      const QString result = ElideAccessKeyText(caption, metrics, width);
      if (width >= full) {
        EXPECT_EQ(result, caption) << raw << " at " << width;
        continue;
      }
      // Cut exactly as the drawn form itself is cut.
      const QString shown = StripAccessKeys(result);
      EXPECT_EQ(shown, metrics.elidedText(drawn, Qt::ElideRight, width)) << raw << " at " << width;
      // Counts the leading characters that survived the cut; the first difference is where the
      // ellipsis begins.
      qsizetype kept = 0;
      while (kept < shown.size() && kept < drawn.size() && shown.at(kept) == drawn.at(kept))
        ++kept;
      // The key keeps its mark when its character is still shown.
      if (key >= 0) {
        const QString keyChar = caption.mid(key + 1, 1);
        // The key's position in the drawn text. In "保存&&退出(&S)" the mark is at 7 in the caption,
        // but "保存&退出(" has 6 characters, so S is drawn at 6 and keeps its mark once at least 7
        // characters are kept.
        const qsizetype keyPos = StripAccessKeys(caption.left(key)).size();
        EXPECT_EQ(result.contains(u'&' + keyChar), kept > keyPos) << raw << " at " << width;
      }
    }
  }
  EXPECT_EQ(StripAccessKeys(QStringLiteral("保存&&退出(&S)")), QStringLiteral("保存&退出(S)"));
  EXPECT_EQ(StripAccessKeys(QStringLiteral("尾&")), QStringLiteral("尾"));
}

TEST(ExControl, ButtonCaptionWithAccessKeyFitsAsDrawn) {
  const QFont font = MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
  const QString caption = QStringLiteral("确定(&O)");
  // Measured without the "&", which is not drawn. If the button counted it, the caption would seem
  // too wide here and be cut.
  const int drawnWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("确定(O)"));
  CExControl button;
  button.m_nKind = CExControl::kPushButton;
  button.m_nX = 10;
  button.m_nY = 5;
  button.m_nWidth = drawnWidth + 6;  // the caption as drawn just fits beside its 3-pixel shift
  button.m_nHeight = 20;
  button.m_clrText = RGB(0, 0, 0);
  button.SetFont(12, 400, false, QStringLiteral("宋体"));
  button.m_strText = caption;
  const QImage drawn = DrawOn(button);

  // The whole caption with its underlined key, as an uncut drawing of it gives.
  auto reference = [&](const QString& text, int flags) {
    QImage canvas = Canvas();
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Centred in the button with the 3-pixel shift: the 6 spare pixels give 10 + 3 + 3 = 16, and
    // the rectangle from there to the button's right edge is exactly drawnWidth wide.
    const int left = 10 + 3 + (button.m_nWidth - drawnWidth) / 2;
    painter.drawText(QRect(left, 5, 10 + button.m_nWidth - left, 20),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | flags, text);
    return canvas;
  };
  EXPECT_EQ(drawn, reference(caption, Qt::TextShowMnemonic));
  EXPECT_NE(drawn, reference(QStringLiteral("确定(O)"), 0));  // the underline is there
}

TEST(ExControl, SettersRepaintAndLink) {
  CExControl tab, page;
  // The linked element follows the tab's visibility unless m_bLinkBySelection is set; then it
  // follows SetCheck.
  tab.m_pLinked = &page;
  tab.SetVisible(false);
  EXPECT_FALSE(page.m_bVisible);
  tab.SetVisible(true);
  EXPECT_TRUE(page.m_bVisible);
  tab.m_bLinkBySelection = true;
  tab.SetVisible(false);
  EXPECT_TRUE(page.m_bVisible);  // linked by selection: visibility is not passed on
  tab.SetCheck(false);
  EXPECT_TRUE(page.m_bVisible);  // unchanged selection: no-op
  tab.SetCheck(true);
  tab.SetCheck(false);
  EXPECT_FALSE(page.m_bVisible);

  CExControl label;
  label.AddItem(QStringLiteral("a"), 0, 1);
  // A number becomes a text item with its sign, and GetText joins the items with nothing between
  // them.
  label.AddNumberItem(-42, 0, 2);
  EXPECT_EQ(label.GetText(), QStringLiteral("a-42"));
  label.SetText(QStringLiteral("caption"));
  QString copy;
  label.CopyText(copy);
  EXPECT_EQ(copy, QStringLiteral("caption"));
}

TEST(ExControl, RoundElementHitsItsEllipse) {
  CExControl round;
  round.m_nX = 10;
  round.m_nY = 10;
  round.m_nWidth = 40;
  round.m_nHeight = 40;
  EXPECT_TRUE(round.ContainsPoint(QPoint(10, 10)));
  EXPECT_TRUE(round.ContainsPoint(QPoint(50, 50)));  // rectangles include all edges
  round.m_bRound = true;
  // The ellipse has its centre at (30, 30) and a radius of 20. (11, 11) is 19 away on both axes,
  // 361 + 361 = 722 against 400, and so outside; (30, 12) is 18 away and inside.
  EXPECT_FALSE(round.ContainsPoint(QPoint(11, 11)));
  EXPECT_TRUE(round.ContainsPoint(QPoint(30, 30)));
  EXPECT_TRUE(round.ContainsPoint(QPoint(30, 12)));
}

TEST(ExControl, HitTestOrder) {
  CExControl label, multiLabel, button, top, hidden;
  for (CExControl* c : {&label, &multiLabel, &button, &top, &hidden}) {
    c->m_nX = 0;
    c->m_nY = 0;
    c->m_nWidth = 50;
    c->m_nHeight = 20;
  }
  multiLabel.m_bMultiLine = true;
  button.m_nKind = CExControl::kPushButton;
  top.m_nKind = CExControl::kLink;
  top.m_bTopLayer = true;
  hidden.m_nKind = CExControl::kPushButton;
  hidden.m_bVisible = false;
  // All elements cover the same rectangle, so order decides. hidden has the lowest key but is
  // passed over as invisible; top has the highest key and is still found first because of its
  // layer.
  std::map<int, CExControl*> map = {{1, &hidden}, {2, &multiLabel}, {3, &button}, {9, &top}};
  EXPECT_EQ(HitTestControlMap(map, QPoint(5, 5), true), &top);  // top layer first
  top.m_bEnabled = false;
  // Once disabled, the top element no longer counts, and the lowest visible key is next. The last
  // argument decides whether multi-line labels take part; without them the button is hit.
  EXPECT_EQ(HitTestControlMap(map, QPoint(5, 5), true), &multiLabel);
  EXPECT_EQ(HitTestControlMap(map, QPoint(5, 5), false), &button);
  map = {{1, &label}};
  EXPECT_EQ(HitTestControlMap(map, QPoint(5, 5), true), nullptr);  // single-line labels never
  // One pixel past the right edge, which at 50 still belongs to the element.
  EXPECT_EQ(HitTestControlMap({{3, &button}}, QPoint(51, 5), true), nullptr);
}

}  // namespace
