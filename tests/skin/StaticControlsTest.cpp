// The caption static and the link control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include <vector>

#include "Colorref.h"
#include "ExStatic.h"
#include "GeneratedSkin.h"
#include "HyperLink.h"
#include "LinkGeometry.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "common/RecordingOpener.h"

namespace {

// The ink expected in an enabled caption. Red and pure blue below serve the opposite purpose: the
// hover test asserts that they do not appear in the link.
const QColor kCaption(60, 77, 129);
const QColor kVisited(85, 26, 139);
const QColor kRed(255, 0, 0);
const QColor kPureBlue(0, 0, 238);

// A white dialog that records the WM_COMMAND messages of its children and opens the link
// that reports a click when asked to.
class LinkHolder : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  // The white fill matters to the pixel checks: HasInk measures ink against white paper unless
  // told otherwise. The palette colour reaches the screen because the background is filled
  // automatically.
  LinkHolder() {
    resize(300, 120);
    setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
  }
  std::vector<std::pair<WPARAM, LPARAM>> commands;
  // Not owned. While it is null, OnCommand just records; once set, the click message also calls
  // Open() on it, and opened keeps the result of the latest call.
  CHyperLink* openOnClick = nullptr;
  bool opened = false;

  // Records before opening, so the message is kept whatever Open() returns.
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam) {
    commands.emplace_back(wParam, lParam);
    if (openOnClick) opened = openOnClick->Open();
    return 0;
  }
};

BEGIN_MESSAGE_MAP(LinkHolder, CWnd)
ON_MESSAGE(WM_COMMAND, OnCommand)
END_MESSAGE_MAP()

// The most pixels of one row that are at least half way from white to the ink.
int LongestInkRow(const QImage& image, const QColor& ink) {
  // Counts ink pixels over a whole row without asking that they touch, so gaps between strokes do
  // not restart the count. Each pixel is tested as a 1 x 1 area, which gives it the same half-way
  // threshold as the other ink checks.
  int longest = 0;
  for (int y = 0; y < image.height(); ++y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
      if (HasInk(image, QRect(x, y, 1, 1), ink)) ++count;
    }
    longest = std::max(longest, count);
  }
  return longest;
}

}  // namespace

// With a current rectangle of 80 x 30 at (100, 50) and text of 40 x 14, centring gives x = 100 +
// (80 - 40) / 2 = 120, the right edge gives 100 + 80 - 40 = 140, and vertical centring gives y =
// 50 + (30 - 14) / 2 = 58. A frame of 1, 2, 3, 4 grows the text to 44 x 20, so keeping the right
// edge then gives 180 - 44 = 136.
TEST(LinkGeometry, KeepsTheEdgeOrCentreItsStyleNames) {
  const QRect current(100, 50, 80, 30);
  const QSize extent(40, 14);
  const QMargins noFrame;
  struct Case {
    unsigned style;
    QMargins frame;
    QRect expected;
  } cases[] = {
      {0, noFrame, QRect(100, 50, 40, 14)},                     // left and top kept
      {SS_CENTER, noFrame, QRect(120, 50, 40, 14)},             // centre kept
      {SS_RIGHT, noFrame, QRect(140, 50, 40, 14)},              // right edge kept
      {SS_CENTER | SS_RIGHT, noFrame, QRect(120, 50, 40, 14)},  // centre wins
      {SS_CENTERIMAGE, noFrame, QRect(100, 58, 40, 14)},        // vertical centre kept
      {SS_RIGHT | SS_CENTERIMAGE, noFrame, QRect(140, 58, 40, 14)},
      {0, QMargins(1, 2, 3, 4), QRect(100, 50, 44, 20)},  // the frame is added
      {SS_RIGHT, QMargins(1, 2, 3, 4), QRect(136, 50, 44, 20)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitLinkToText(current, extent, c.frame, c.style), c.expected) << "style " << c.style;
  }
}

TEST(ExStatic, ScalesItsBitmapAndCentresItsCaption) {
  LinkHolder holder;
  CExStatic label(&holder);
  label.setGeometry(10, 10, 160, 60);
  QImage bitmap(40, 20, QImage::Format_RGB32);  // left half green, right half yellow
  bitmap.fill(QColor(0, 160, 0));
  // The painter is a temporary that ends with this statement, so the bitmap is no longer being
  // painted when it is handed to the label.
  QPainter(&bitmap).fillRect(20, 0, 20, 20, QColor(250, 220, 0));
  label.SetBitmap(bitmap);
  label.SetWindowText(QStringLiteral("张三的头像"));
  ShowActive(&holder);

  const QImage shot = Grab(&label);
  SaveScreenshot(Grab(&holder), QStringLiteral("exstatic_caption"));
  // Stretched to the whole control: the halves meet at the middle.
  EXPECT_EQ(shot.pixelColor(3, 3), QColor(0, 160, 0));
  // The 40 x 20 bitmap grows four times across and three times down, which puts the colour change
  // at x = 80. This point lies deep in the right half, away from any blending at the seam.
  EXPECT_EQ(shot.pixelColor(156, 56), QColor(250, 220, 0));
  // The caption sits in the middle, not at the edges.
  EXPECT_TRUE(HasInk(shot, QRect(30, 15, 100, 30), kCaption, QColor(0, 160, 0)) ||
              HasInk(shot, QRect(30, 15, 100, 30), kCaption, QColor(250, 220, 0)));
  // The caption may run over both halves, so the check above accepts it on either paper colour.
  // These strips along the top and left edges must stay free of it.
  EXPECT_FALSE(HasInk(shot, QRect(0, 0, 160, 8), kCaption, QColor(0, 160, 0)));
  EXPECT_FALSE(HasInk(shot, QRect(0, 0, 20, 60), kCaption, QColor(0, 160, 0)));

  // A bitmap of the control's own size is copied pixel for pixel.
  QImage exact(160, 60, QImage::Format_RGB32);
  exact.fill(Qt::white);
  // One black pixel beside white ones shows up any resampling: smoothing would mix the two
  // neighbours. The caption is emptied below so that no text can cover them.
  exact.setPixelColor(0, 0, Qt::black);
  label.SetBitmap(exact);
  label.SetWindowText(QString());
  EXPECT_EQ(Grab(&label).pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(Grab(&label).pixelColor(1, 0), QColor(Qt::white));
}

TEST(ExStatic, DisabledCaptionIsGreyAndHoverFollowsTheMouse) {
  LinkHolder holder;
  CExStatic label(&holder);
  label.setGeometry(10, 10, 160, 40);
  label.SetWindowText(QStringLiteral("已停用"));
  ShowActive(&holder);
  EXPECT_TRUE(HasInk(Grab(&label), label.rect(), kCaption));
  label.setEnabled(false);
  const QImage disabled = Grab(&label);
  // The normal caption colour must be gone as well as the grey present, otherwise a grey drawn
  // over or beside the old text would pass.
  EXPECT_FALSE(HasInk(disabled, label.rect(), kCaption));
  EXPECT_TRUE(HasInk(disabled, label.rect(), QColor(160, 160, 160)));
  SaveScreenshot(Grab(&holder), QStringLiteral("exstatic_disabled"));

  label.setEnabled(true);
  EXPECT_FALSE(label.IsHovered());
  MoveMouse(&label, QPoint(20, 20));
  EXPECT_TRUE(label.IsHovered());
  // Sent by hand, so the hover state ends at once and the check needs no wait.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_FALSE(label.IsHovered());
}

TEST(HyperLink, BindingTakesTheTargetAsTextAndSizesToIt) {
  LinkHolder holder;
  CHyperLink link(&holder);
  // Set before binding, because binding is where an empty caption takes over the target and the
  // control is sized to the resulting text.
  link.SetURL(QStringLiteral("https://example.org/help"));
  link.SubclassStatic(QString(), QRect(20, 20, 250, 40), 0);
  EXPECT_EQ(link.GetWindowText(), QStringLiteral("https://example.org/help"));
  EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/help"));
  // Measured with the font the link itself reports, so the expected size holds for whichever font
  // the machine supplies.
  const QFontMetrics metrics(link.CurrentFont());
  EXPECT_EQ(link.geometry(),
            QRect(20, 20, metrics.horizontalAdvance(link.GetWindowText()), metrics.height()));

  // Right-aligned text keeps the right edge; an empty target takes the text.
  CHyperLink right(&holder);
  right.SubclassStatic(QStringLiteral("帮助"), QRect(20, 70, 250, 40), SS_RIGHT | SS_CENTERIMAGE);
  EXPECT_EQ(right.GetURL(), QStringLiteral("帮助"));
  // QRect::right() is the last column inside the rectangle: 20 + 250 - 1 = 269.
  EXPECT_EQ(right.geometry().right(), 269);
  EXPECT_EQ(right.geometry().center().y(), QRect(20, 70, 250, 40).center().y());

  CHyperLink fixed(&holder);
  // Must precede the binding, which would otherwise shrink the control to its text. The full 250 x
  // 40 rectangle is then expected to survive.
  fixed.SetAutoSize(false);
  fixed.SubclassStatic(QStringLiteral("帮助"), QRect(20, 70, 250, 40), 0);
  EXPECT_EQ(fixed.geometry(), QRect(20, 70, 250, 40));
  EXPECT_EQ(fixed.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperLink, HoverUnderlinesItInTheSkinsLinkColourUntilTheMouseLeaves) {
  GeneratedSkin skin;
  // Read after the generated skin exists, since the expected colour comes from entry 17 of the
  // skin's colour table and not from a constant in the test.
  const QColor kLink = ColorFromRef(g_skinColors.qcolor[17]);
  LinkHolder holder;
  CHyperLink link(&holder);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  // The font is chosen before binding so that the automatic size is worked out from it.
  link.setFont(font);
  link.SetURL(QStringLiteral("https://example.org/"));
  link.SubclassStatic(QStringLiteral("访问我们的网站"), QRect(20, 20, 200, 30), 0);
  ShowActive(&holder);
  // Parks the pointer inside the dialog but outside the link, which starts at (20, 20) and is
  // given at most 200 x 30. The plain look is then captured without any hover.
  QCursor::setPos(holder.mapToGlobal(QPoint(250, 100)));
  ProcessEvents();

  QImage normal = Grab(&link);
  SaveScreenshot(Grab(&holder), QStringLiteral("hyperlink_normal"));
  EXPECT_TRUE(HasInk(normal, link.rect(), kLink));
  EXPECT_FALSE(HasInk(normal, link.rect(), kPureBlue));
  EXPECT_FALSE(link.CurrentFont().underline());

  MoveMouse(&link, QPoint(5, 5));
  ASSERT_TRUE(link.IsHovered());
  const QImage hovered = Grab(&link);
  SaveScreenshot(Grab(&holder), QStringLiteral("hyperlink_hovered"));
  EXPECT_EQ(link.TextColor(), kLink);
  EXPECT_FALSE(HasInk(hovered, link.rect(), kRed));
  EXPECT_TRUE(link.CurrentFont().underline());
  // The two limits leave a wide gap between an underlined row and ordinary strokes. For a link 84
  // pixels wide, the underlined row must hold more than 75 ink pixels, while the fullest plain row
  // must stay below 56.
  EXPECT_GT(LongestInkRow(hovered, kLink), link.width() * 9 / 10);  // the underline
  // Without it no row comes near: the characters' own strokes span only parts of a row.
  EXPECT_LT(LongestInkRow(normal, kLink), link.width() * 2 / 3);
  // The mouse moves on while the cursor stays over the link: still hovered.
  MoveMouse(&link, QPoint(10, 5));
  EXPECT_TRUE(link.IsHovered());
  // Away from the link: the hover timer restores the plain look.
  QCursor::setPos(holder.mapToGlobal(QPoint(250, 100)));
  // The wait is needed because the state changes some time after the pointer has left; checking
  // straight away would still find the link hovered.
  ASSERT_TRUE(WaitUntil([&] { return !link.IsHovered(); }));
  EXPECT_FALSE(link.CurrentFont().underline());
  EXPECT_TRUE(HasInk(Grab(&link), link.rect(), kLink));
  EXPECT_LT(LongestInkRow(Grab(&link), kLink), link.width() * 2 / 3);
}

TEST(HyperLink, UnderlineModesAndTheVisitedColour) {
  LinkHolder holder;
  ShowActive(&holder);
  struct Case {
    int underline;
    bool plain;
    bool hovered;
  } cases[] = {{-1, false, true}, {1, true, true}, {0, false, false}, {7, false, false}};
  for (const Case& c : cases) {
    CHyperLink link(&holder);
    link.SetUnderline(c.underline);
    link.SubclassStatic(QStringLiteral("link"), QRect(10, 10, 100, 20), 0);
    // The holder is already visible, and Qt does not show a child added to a visible parent by
    // itself.
    link.show();
    // Each case puts its link on the same spot, where the previous case left the pointer. Moving
    // it away first keeps the plain check from starting hovered.
    QCursor::setPos(holder.mapToGlobal(QPoint(250, 100)));
    EXPECT_EQ(link.CurrentFont().underline(), c.plain) << c.underline;
    MoveMouse(&link, QPoint(3, 3));
    EXPECT_EQ(link.CurrentFont().underline(), c.hovered) << c.underline;
  }
  CHyperLink link(&holder);
  link.SubclassStatic(QStringLiteral("visited"), QRect(10, 40, 100, 20), 0);
  link.show();
  QCursor::setPos(holder.mapToGlobal(QPoint(250, 100)));
  ProcessEvents();
  // Set directly, without a click, to check the colour apart from the opening of targets. The
  // pointer was moved away first, so hovering plays no part.
  link.SetVisited(true);
  EXPECT_EQ(link.TextColor(), kVisited);
  EXPECT_TRUE(HasInk(Grab(&link), link.rect(), kVisited));
}

TEST(HyperLink, AClickReachesTheParentWhichOpensOnlyAllowedSchemes) {
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/a?b=1", true},
      {"http://example.org/", true},
      {"mailto:someone@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"pelquardo-handler:run", false},
      {"/usr/bin/xterm", false},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the targets it collects belong to one click.
    RecordingOpener opener;
    LinkHolder holder;
    CHyperLink link(&holder);
    link.SetCtrlId(1042);
    link.SetURL(QString::fromUtf8(c.url));
    link.SubclassStatic(QStringLiteral("打开"), QRect(10, 10, 100, 20), 0);
    // The parent opens the link while handling the click message, so the result is already there
    // when ReleaseMouse returns.
    holder.openOnClick = &link;
    ShowActive(&holder);
    PressMouse(&link, QPoint(3, 3));
    ReleaseMouse(&link, QPoint(3, 3));
    // Fatal on failure because the next lines index the first entry. It also proves that one press
    // and release give a single message.
    ASSERT_EQ(holder.commands.size(), 1u) << c.url;
    // The notification code sits in the high word and the control id, 1042, in the low word, as in
    // a Windows WM_COMMAND; the window handle travels in lParam.
    EXPECT_EQ(holder.commands[0].first, (WPARAM{STN_CLICKED} << 16) | 1042u);
    EXPECT_EQ(holder.commands[0].second, static_cast<LPARAM>(link.GetSafeHwnd()));
    EXPECT_EQ(holder.opened, c.opens) << c.url;
    // A refused target must not mark the link as visited: the flag follows the result of opening,
    // not the click.
    EXPECT_EQ(link.GetVisited(), c.opens) << c.url;
    if (c.opens) {
      ASSERT_EQ(opener.opened.size(), 1u);
      EXPECT_EQ(opener.opened[0].toString(), QString::fromUtf8(c.url));
    } else {
      EXPECT_TRUE(opener.opened.empty()) << c.url;
    }
  }
}
