// The drawing editor window offscreen: the picture shown and fitted, drawing with the mouse,
// the text tool, the frame and its zoom, closing, and what "保存" and "完成" make.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "Dialog.h"
#include "EmoticonFixture.h"
#include "GifFixture.h"
#include "GraffitiEdit.h"
#include "GraffitiGeometry.h"
#include "HStrokeText.h"
#include "MessageViewMessages.h"
#include "MsgBoxDlg.h"
#include "SkinTestSupport.h"
#include "WordEdit.h"

namespace {

// The conversation window that owns the editor: keeps the paths it is handed.
template <class Base>
class DrawingReceiver final : public Base {
 public:
  // Parent and flags go straight to Base, so one template serves as the top-level CWnd owner and
  // as a CDialog embedded with Qt::Widget.
  explicit DrawingReceiver(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : Base(parent, flags) {}
  // In order of arrival; an empty list after a test shows that the editor handed nothing over.
  QStringList paths;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgDrawingSaved) {
      // lParam carries a QString on the heap. Take returns it as a unique_ptr, so it is freed when
      // this statement ends, and a null result adds no path.
      if (const std::unique_ptr<QString> path = kMsgDrawingSaved.Take(lParam)) paths << *path;
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};

// Ends every message box that shows with `answer` and keeps its text.
class BoxAnswers final : public QObject {
 public:
  // Filtering on the application shows the events of every object, including boxes the editor
  // creates itself and to which a test holds no pointer.
  BoxAnswers() { qApp->installEventFilter(this); }
  ~BoxAnswers() override { qApp->removeEventFilter(this); }
  QStringList texts;
  // Passed to EndDialog. For the question asked on closing, 1 lets the editor close and 2 keeps it
  // open.
  int answer = 1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sees events of all kinds of objects; the cast gives null for whatever is not a
    // message box.
    auto* box = dynamic_cast<CMsgBoxDlg*>(watched);
    if (box && event->type() == QEvent::Show) {
      texts << box->m_strText;
      // The box may be destroyed before the timer fires, in which case the QPointer is null and
      // nothing is ended. The answer is copied now, so a test changing it later does not affect a
      // box already shown.
      QPointer<CMsgBoxDlg> shown = box;
      const int result = answer;
      // Ending the box waits for the next pass of the event loop, so that its show event is
      // finished first. With this object as context, the timer does nothing once the object is
      // gone.
      QTimer::singleShot(0, this, [shown, result] {
        if (shown) shown->EndDialog(result);
      });
    }
    // The event is watched, not consumed: returning true would keep the box from getting its own
    // show event.
    return false;
  }
};

const QColor kRed(237, 28, 36);  // the pen's default swatch is pure red: RGB(255, 0, 0)

// Editors are held by unique_ptr in the test bodies and have m_owner as their parent. Locals of a
// test body go before the fixture's members, so an editor is destroyed before its parent and is
// not deleted twice.
class GraffitiEditTest : public MessageViewFixture {
 protected:
  void SetUp() override {
    MessageViewFixture::SetUp();
    m_owner.resize(200, 100);
  }

  // The path is set before Create, and an empty one leaves the editor without a picture, which is
  // enough for tests that just draw. The caller owns the editor.
  std::unique_ptr<CGraffitiEdit> Open(const QString& picture) {
    auto editor = std::make_unique<CGraffitiEdit>(&m_owner);
    if (!picture.isEmpty()) editor->SetSourceFile(picture);
    editor->Create();
    ShowActive(editor.get());
    return editor;
  }

  // Presses the centre of the element with this id through real mouse events, so a disabled
  // element is exercised as well. The ASSERT ends just this helper when it fails; the calling test
  // runs on.
  static void Click(CGraffitiEdit* editor, int element) {
    const QPoint at = editor->ElementAt(element).ClientRect().center();
    MoveMouse(editor, at);
    PressMouse(editor, at);
    ReleaseMouse(editor, at);
    // Work that the click posted is done before the caller looks at the result.
    ASSERT_TRUE(DrainPostedMessages());
  }

  // Presses at the first point, moves through the others in steps of at most 4 pixels, as a
  // mouse reports them, and releases at the last.
  static void Drag(CGraffitiEdit* editor, const std::vector<QPoint>& points) {
    // The list must hold at least one point, as front and back are read unchecked.
    PressMouse(editor, points.front());
    QPoint at = points.front();
    for (const QPoint& p : points) {
      const QPoint d = p - at;
      // The longer axis sets the number of moves: from (60, 120) to (120, 120) it is 60 / 4 = 15.
      // The first point lies at distance 0 from itself and still gets one move, so a list of one
      // point gives a press, a move on the spot and a release.
      const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 4);
      // Multiplying before dividing keeps rounding errors from adding up, and the step i == steps
      // lands exactly on p.
      for (int i = 1; i <= steps; ++i)
        MoveMouse(editor, at + d * i / steps);
      at = p;
    }
    ReleaseMouse(editor, points.back());
    ProcessEvents();
  }

  // Frame i is one flat colour, number i % 4 of the four below, and is shown for 10 * (i + 1)
  // hundredths of a second. Three frames are therefore blue, green and yellow for 100, 200 and 300
  // ms, which the export tests expect to read back.
  QString WriteAnimation(const QString& name, QSize size, int frames) const {
    std::vector<GifFixtureFrame> list;
    for (int i = 0; i < frames; ++i)
      list.push_back({QRect(QPoint(0, 0), size), i % 4, 10 * (i + 1)});
    const GifFixture gif = MakeGif(size, {Qt::blue, Qt::green, Qt::yellow, Qt::cyan}, list);
    const QString path = UserFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope on return, so the bytes are on disk before an
    // editor opens the path.
    file.write(gif.bytes);
    return path;
  }

  static QImage CanvasOf(CGraffitiEdit* editor) { return Grab(editor).copy(kGraffitiCanvas); }

  DrawingReceiver<CWnd> m_owner;
  // Stands in for the file dialogs: a test puts the paths to return in openAnswers or saveAnswers
  // and finds the requests made in asked.
  ScriptedFileDialogs m_dialogs;
  BoxAnswers m_boxes;
};

}  // namespace

TEST_F(GraffitiEditTest, OpensFittedWithThePenChosenAndDrawsWithTheMouse) {
  // 726 is twice 363, the width expected below, so the picture is scaled by exactly one half and
  // no rounding blurs the check.
  const QString big = WritePicture(QStringLiteral("pics/big.png"), QSize(726, 300), Qt::blue);
  auto editor = Open(big);
  EXPECT_EQ(editor->size(), QSize(487, 388));
  EXPECT_EQ(editor->FrameCount(), 1);
  // Half size, centred in the area less 4.
  EXPECT_EQ(editor->Tracker().m_rect.size(), QSize(363, 150));
  // The numbers fit an area 367 wide that starts at x = 6: less 4 it leaves 363 for the picture,
  // and (367 - 363) / 2 = 2 puts it at 8.
  EXPECT_EQ(editor->Tracker().m_rect.topLeft(), QPoint(8, 86 + 48));
  // Scaling the picture to fit is not an edit.
  EXPECT_FALSE(editor->Changed());
  EXPECT_TRUE(editor->ElementAt(37).m_bSelected);  // the pen
  // Swatch ids start at 11, so swatch 13 is element 24.
  EXPECT_TRUE(editor->ElementAt(24).m_bSelected);  // red, swatch 13
  EXPECT_TRUE(editor->ElementAt(33).m_bSelected);  // width 3
  EXPECT_FALSE(editor->ElementAt(38).m_bVisible);  // arrow, rectangle, ellipse never shown
  EXPECT_FALSE(editor->ElementAt(CGraffitiEdit::kUndo).m_bEnabled);
  EXPECT_TRUE(editor->ElementAt(CGraffitiEdit::kZoomIn).m_bEnabled);
  QImage shot = Grab(editor.get());
  SaveScreenshot(shot, QStringLiteral("graffiti_edit_opened"));
  // At least nine tenths of the frame's 54,450 pixels must be blue; the rest is left for whatever
  // is drawn over the picture.
  EXPECT_GT(CountPixels(shot.copy(editor->Tracker().m_rect), Qt::blue, 8), 363 * 150 * 9 / 10);

  Drag(editor.get(), {{60, 120}, {120, 120}, {180, 200}});
  ASSERT_EQ(editor->Strokes().Strokes().size(), 1u);
  EXPECT_EQ(editor->Strokes().Strokes()[0]->m_nType, HStroke::kPencil);
  EXPECT_TRUE(editor->ElementAt(CGraffitiEdit::kUndo).m_bEnabled);
  EXPECT_TRUE(editor->Changed());
  shot = Grab(editor.get());
  // The middle of the first segment; (150, 160) below is the middle of the second, so both parts
  // of the bent stroke are checked.
  EXPECT_EQ(shot.pixel(90, 120), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(150, 160), qRgb(255, 0, 0));
  SaveScreenshot(shot, QStringLiteral("graffiti_edit_drawn"));
  Click(editor.get(), CGraffitiEdit::kUndo);
  // Compared as not red, since what lies under the stroke does not matter here.
  EXPECT_NE(Grab(editor.get()).pixel(90, 120), qRgb(255, 0, 0));
  EXPECT_TRUE(editor->ElementAt(CGraffitiEdit::kRedo).m_bEnabled);
  Click(editor.get(), CGraffitiEdit::kRedo);
  EXPECT_EQ(Grab(editor.get()).pixel(90, 120), qRgb(255, 0, 0));
}

TEST_F(GraffitiEditTest, ColoursAndWidthsChangeTheNextStroke) {
  auto editor = Open(WritePicture(QStringLiteral("pics/small.png"), QSize(40, 30), Qt::white));
  // Own size, centred.
  EXPECT_EQ(editor->Tracker().m_rect, QRect(6 + 163, 86 + 108, 40, 30));
  Click(editor.get(), 11 + 17);  // swatch 17: (0, 162, 232)
  Click(editor.get(), 35);       // width 5
  // Element 28 is 11 + 17. Choosing a swatch must also release the one chosen before, element 24.
  EXPECT_TRUE(editor->ElementAt(28).m_bSelected);
  EXPECT_FALSE(editor->ElementAt(24).m_bSelected);
  Drag(editor.get(), {{40, 100}, {140, 100}});
  const HStroke& stroke = *editor->Strokes().Strokes().back();
  // RGB makes a COLORREF with red in the lowest byte, while qRgb below keeps red above green and
  // blue. The two are not interchangeable.
  EXPECT_EQ(stroke.m_crColor, RGB(0, 162, 232));
  EXPECT_EQ(stroke.m_nPenWidth, 5);
  const QImage shot = Grab(editor.get());
  // The line runs along y = 100, so this probe is 4 pixels off it and the next one 7, on either
  // side of the pen's reach of 5.
  EXPECT_EQ(shot.pixel(90, 104), qRgb(0, 162, 232));  // 5 pixels' radius
  EXPECT_NE(shot.pixel(90, 107), qRgb(0, 162, 232));
  // The move tool highlights no colour.
  Click(editor.get(), 36);
  // The range takes in the width buttons too: 33 and 35 are widths 3 and 5.
  for (int id = 11; id <= 35; ++id)
    EXPECT_FALSE(editor->ElementAt(id).m_bSelected) << id;
}

TEST_F(GraffitiEditTest, TextToolWritesTheTypedTextAsAStroke) {
  auto editor = Open(QString());
  Click(editor.get(), 41);
  // The same element sets width 3 for the pen. It is read as a text size because the text tool was
  // chosen first.
  Click(editor.get(), 33);  // text size 20
  const QPoint at(50, 120);
  PressMouse(editor.get(), at);
  ReleaseMouse(editor.get(), at);
  ProcessEvents();
  ASSERT_TRUE(editor->TextBox()->isVisible());
  EXPECT_EQ(editor->TextBox()->geometry().topLeft(), at);
  TypeKeys(editor->TextBox(), QStringLiteral("涂鸦 AB"));
  EXPECT_GT(editor->TextBox()->width(), 60);  // grew with the text
  SaveScreenshot(Grab(editor.get()), QStringLiteral("graffiti_edit_text_box"));
  // This press just commits the text: the box is hidden afterwards, not moved to the new place.
  PressMouse(editor.get(), {300, 300});  // elsewhere in the area: the text is committed
  ReleaseMouse(editor.get(), {300, 300});
  ProcessEvents();
  EXPECT_FALSE(editor->TextBox()->isVisible());
  ASSERT_EQ(editor->Strokes().Strokes().size(), 1u);
  const HStroke& text = *editor->Strokes().Strokes()[0];
  EXPECT_EQ(text.m_nType, HStroke::kText);
  EXPECT_EQ(text.m_strText, QStringLiteral("涂鸦 AB"));
  EXPECT_EQ(text.m_nFontHeight, 20);
  EXPECT_TRUE(HasInk(Grab(editor.get()), QRect(at, QSize(80, 30)), QColor(255, 0, 0)));
  // An empty box adds nothing.
  PressMouse(editor.get(), {300, 300});
  ReleaseMouse(editor.get(), {300, 300});
  // The press before opened a box at (300, 300) with nothing typed; this one closes it, and the
  // count stays at the one stroke written above.
  PressMouse(editor.get(), {100, 250});
  ReleaseMouse(editor.get(), {100, 250});
  EXPECT_EQ(editor->Strokes().Strokes().size(), 1u);
}

TEST_F(GraffitiEditTest, ShapesReleasedOnTheirStartAreDiscarded) {
  auto editor = Open(QString());
  // The tool is set directly because the Click helper goes by an element's place in the window.
  editor->Tools().Click(39);  // the rectangle (its button is never shown)
  Drag(editor.get(), {{100, 150}, {100, 150}});
  EXPECT_TRUE(editor->Strokes().Empty());
  Drag(editor.get(), {{100, 150}, {160, 200}});
  ASSERT_EQ(editor->Strokes().Strokes().size(), 1u);
  // Released outside the area: the end is clamped to its edge.
  Drag(editor.get(), {{100, 150}, {450, 150}});
  ASSERT_EQ(editor->Strokes().Strokes().size(), 2u);
  // A shape keeps its start and its end: 450 is pulled back to 373 while y stays 150. The flat
  // result is kept, since it was not released on its start.
  EXPECT_EQ(editor->Strokes().Strokes()[1]->m_points[1], QPoint(373, 150));
  // A pen stroke of one press is kept.
  editor->Tools().Click(37);
  // One point makes Drag press and release in the same place, the case that discards a rectangle.
  Drag(editor.get(), {{200, 200}});
  EXPECT_EQ(editor->Strokes().Strokes().size(), 3u);
}

TEST_F(GraffitiEditTest, TheMoveToolDragsTheFrameInsideTheAreaAndZoomChangesIt) {
  auto editor = Open(WritePicture(QStringLiteral("pics/mid.png"), QSize(100, 80), Qt::green));
  const QRect placed = editor->Tracker().m_rect;
  Click(editor.get(), 36);
  // Dragged far up: previous height, top 4 inside the area.
  Drag(editor.get(), {placed.center(), placed.center() - QPoint(0, 200)});
  // A move of 200 up would leave the area, so y stops at 86 while x and the size stay as they
  // were.
  EXPECT_EQ(editor->Tracker().m_rect, QRect(placed.x(), 86, 100, 80));
  EXPECT_FALSE(editor->Changed());  // moved, not resized
  SaveScreenshot(Grab(editor.get()), QStringLiteral("graffiti_edit_frame_selected"));
  Click(editor.get(), CGraffitiEdit::kZoomIn);
  // The step starts from the outer rectangle, 4 pixels larger on each side, and adds a fifth of
  // the picture's size: 100 + 8 + 20 = 128 by 80 + 8 + 16 = 104.
  EXPECT_EQ(editor->Tracker().m_rect.size(), QSize(100 + 8 + 20, 80 + 8 + 16));
  EXPECT_EQ(editor->Tracker().m_rect.y(), 86);  // kept 4 inside the top
  EXPECT_TRUE(editor->Changed());
  // Far more clicks than the area has room for, so the later ones fall on a button that is already
  // disabled and must not enlarge the frame further.
  for (int i = 0; i < 20; ++i)
    Click(editor.get(), CGraffitiEdit::kZoomIn);
  EXPECT_FALSE(editor->ElementAt(CGraffitiEdit::kZoomIn).m_bEnabled);
  EXPECT_LE(RightEdge(editor->Tracker().m_rect), 371);
  // Zooming out steps from the outer rectangle, so a small frame settles at about 40 pixels.
  for (int i = 0; i < 40; ++i)
    Click(editor.get(), CGraffitiEdit::kZoomOut);
  EXPECT_TRUE(editor->ElementAt(CGraffitiEdit::kZoomIn).m_bEnabled);
  // Each step out gains the 8 of the outer rectangle and loses a fifth: 100 becomes 88, and at 40
  // the gain of 8 and the loss of 40 / 5 cancel. The bound of 60 leaves room for rounding.
  EXPECT_LT(editor->Tracker().m_rect.width(), 60);
  EXPECT_GE(editor->Tracker().m_rect.height(), 5);
}

TEST_F(GraffitiEditTest, ClosingAsksOnlyWhileAStrokeIsVisible) {
  auto editor = Open(QString());
  Click(editor.get(), CGraffitiEdit::kCancel);
  EXPECT_TRUE(m_boxes.texts.isEmpty());
  EXPECT_FALSE(editor->isVisible());

  // The new editor is opened before the assignment destroys the old, hidden one, so for a moment
  // both are children of m_owner.
  editor = Open(QString());
  Drag(editor.get(), {{100, 150}, {140, 150}});
  m_boxes.answer = 2;
  Click(editor.get(), CGraffitiEdit::kClose);
  // Comparing the whole list also proves that the question was asked exactly once.
  EXPECT_EQ(m_boxes.texts,
            QStringList{QStringLiteral("您正在编辑图片，现在退出将不会保存，您是否仍要退出？")});
  EXPECT_TRUE(editor->isVisible());
  // The undone stroke can still be redone, but it is not visible, and the question depends on
  // visible strokes.
  Click(editor.get(), CGraffitiEdit::kUndo);  // no visible stroke: no question
  Click(editor.get(), CGraffitiEdit::kCancel);
  // Still the one question from before: the second attempt to close asked nothing.
  EXPECT_EQ(m_boxes.texts.size(), 1);
  EXPECT_FALSE(editor->isVisible());

  editor = Open(QString());
  Drag(editor.get(), {{100, 150}, {140, 150}});
  m_boxes.answer = 1;
  Click(editor.get(), CGraffitiEdit::kCancel);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(m_owner.paths.isEmpty());
}

TEST_F(GraffitiEditTest, DoneSendsAnUnchangedPictureItself) {
  const QString picture = WritePicture(QStringLiteral("recvpic/p.png"), QSize(50, 40), Qt::blue);
  auto editor = Open(picture);
  Click(editor.get(), CGraffitiEdit::kDone);
  ASSERT_TRUE(DrainPostedMessages());
  // The very path that was opened comes back, not a new file in the screenpicture folder.
  EXPECT_EQ(m_owner.paths, QStringList{picture});
  EXPECT_FALSE(editor->isVisible());

  // Opened over the input of a conversation window docked in another window: the
  // conversation window is handed the file.
  DrawingReceiver<CDialog> docked(&m_owner, Qt::Widget);
  // Declared after docked, so it is destroyed first and docked does not delete it as a child. The
  // editor's parent is this widget, and the message has to reach the conversation window above it.
  QWidget input(&docked);
  editor = std::make_unique<CGraffitiEdit>(&input);
  editor->SetSourceFile(picture);
  editor->Create();
  ShowActive(editor.get());
  Click(editor.get(), CGraffitiEdit::kDone);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(docked.paths, QStringList{picture});
  // The count from the first half is unchanged: the outer window did not get the file as well.
  EXPECT_EQ(m_owner.paths.size(), 1);
  // The editor was declared before input and would outlive it. Input would then delete it as a
  // child, and the unique_ptr would delete it a second time.
  editor.reset();  // before its parent goes
}

TEST_F(GraffitiEditTest, DoneRendersADrawnStillPictureToPngAndTheClipboard) {
  const QString picture = WritePicture(QStringLiteral("recvpic/p.png"), QSize(100, 60), Qt::blue);
  auto editor = Open(picture);
  const QRect frame = editor->Tracker().m_rect;
  // The picture reaches 50 pixels to the right of its centre and the stroke 80, so 30 pixels of it
  // lie outside.
  Drag(editor.get(), {frame.center(), frame.center() + QPoint(80, 0)});  // past the picture
  Click(editor.get(), CGraffitiEdit::kDone);
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(m_owner.paths.size(), 1);
  const QString sent = m_owner.paths[0];
  EXPECT_TRUE(sent.startsWith(m_userFolder + QStringLiteral("/screenpicture/Graffiti_")));
  EXPECT_TRUE(sent.endsWith(QStringLiteral(".png")));
  EXPECT_EQ(QImageReader(sent).format(), "png");
  const QImage result(sent);
  // The frame grown to the stroke, plus 4.
  EXPECT_EQ(editor->SaveRect(), EdgeRect(frame.x() - 4, frame.y() - 4, frame.center().x() + 80 + 4,
                                         BottomEdge(frame) + 4));
  ASSERT_EQ(result.size(), editor->SaveRect().size());
  // The result starts 4 pixels outside the picture, so (8, 8) is 4 pixels inside it and away from
  // the stroke.
  EXPECT_EQ(result.pixel(8, 8), qRgb(0, 0, 255));
  // Subtracting the saved rectangle's corner turns window coordinates into those of the result. 40
  // is half way along the stroke.
  const QPoint strokeAt = frame.center() + QPoint(40, 0) - editor->SaveRect().topLeft();
  EXPECT_EQ(result.pixel(strokeAt), qRgb(255, 0, 0));
  // Images of different formats can compare unequal even when they look the same, so both are
  // brought to one format.
  EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            result.convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(editor->isVisible());
  // Two results never share a name.
  auto second = Open(picture);
  // The frame measured in the first editor holds here too, because the same picture is fitted into
  // the same area.
  Drag(second.get(), {frame.center(), frame.center() + QPoint(10, 10)});
  Click(second.get(), CGraffitiEdit::kDone);
  ASSERT_TRUE(DrainPostedMessages());
  ASSERT_EQ(m_owner.paths.size(), 2);
  EXPECT_NE(m_owner.paths[1], sent);
}

TEST_F(GraffitiEditTest, DoneWithoutAnyResultReportsItAndStaysOpen) {
  auto editor = Open(WritePicture(QStringLiteral("recvpic/gone.png"), QSize(50, 40), Qt::blue));
  // The editor has already loaded the picture, but without a change the result would be the source
  // file itself, and that is now gone.
  QFile::remove(editor->SourceFile());
  Click(editor.get(), CGraffitiEdit::kDone);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(m_owner.paths.isEmpty());
  EXPECT_EQ(m_boxes.texts, QStringList{QStringLiteral("涂鸦图片生成失败！")});
  EXPECT_TRUE(editor->isVisible());
}

TEST_F(GraffitiEditTest, SaveEncodesByTheChosenExtension) {
  auto editor = Open(WritePicture(QStringLiteral("recvpic/p.png"), QSize(50, 40), Qt::blue));
  Drag(editor.get(), {{150, 200}, {250, 200}});
  const struct {
    const char* name;
    QByteArray format;
  } cases[] = {{"a.png", "png"}, {"b.jpg", "jpeg"}, {"c.jpeg", "jpeg"}, {"d.bmp", "bmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = UserFile(QStringLiteral("saved/") + QString::fromLatin1(c.name));
    // The folder has to exist before saving; a save into a missing one fails, as
    // AFailedExportLeavesTheEditorUsable shows.
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_dialogs.saveAnswers = {path};
    Click(editor.get(), CGraffitiEdit::kSave);
    // Read back from the written file, so a picture encoded in one format under another's
    // extension is noticed. Both jpg and jpeg are reported as jpeg.
    EXPECT_EQ(QImageReader(path).format(), c.format);
    // What is saved is the frame together with the stroke, not the 50 x 40 source.
    EXPECT_EQ(QImage(path).size(), editor->SaveRect().size());
  }
  ASSERT_FALSE(m_dialogs.asked.empty());
  EXPECT_TRUE(m_dialogs.asked[0].filter.startsWith(QStringLiteral("(*.bmp);;bmp文件(*.bmp)")));
  EXPECT_EQ(m_dialogs.asked[0].suffix, QStringLiteral("bmp"));
  EXPECT_TRUE(m_dialogs.asked[0].proposed.contains(QStringLiteral("涂鸦")));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(m_owner.paths.isEmpty());
}

TEST_F(GraffitiEditTest, AFailedExportLeavesTheEditorUsable) {
  auto editor = Open(WriteAnimation(QStringLiteral("recvpic/anim.gif"), QSize(60, 40), 3));
  ASSERT_EQ(editor->FrameCount(), 3);
  Drag(editor.get(), {{150, 200}, {250, 200}});
  // The folder is not created, so the animation's file cannot be opened for writing.
  m_dialogs.saveAnswers = {UserFile(QStringLiteral("no/such/folder/x.gif"))};
  Click(editor.get(), CGraffitiEdit::kSave);
  ASSERT_TRUE(WaitUntil([&] { return !editor->Busy(); }));
  // The worker's reports arrive as posted messages; the progress bar and the message box are
  // checked after these are delivered.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_FALSE(editor->Progress().m_bVisible);
  EXPECT_EQ(m_boxes.texts, QStringList{QStringLiteral("涂鸦图片生成失败！")});
  // Presses reach the drawing again.
  Drag(editor.get(), {{150, 250}, {250, 250}});
  EXPECT_EQ(editor->Strokes().Strokes().size(), 2u);
}

TEST_F(GraffitiEditTest, AnAnimatedPictureRunsThroughItsFramesAndOpenKeepsTheStrokes) {
  auto editor = Open(WriteAnimation(QStringLiteral("recvpic/anim.gif"), QSize(60, 40), 3));
  ASSERT_EQ(editor->FrameCount(), 3);
  const QPoint middle = editor->Tracker().m_rect.center();
  // Must be looked at right after opening: the first frame stays for just 100 ms before the next
  // one takes its place.
  EXPECT_EQ(Grab(editor.get()).pixel(middle), QColor(Qt::blue).rgb());
  ASSERT_TRUE(WaitUntil([&] { return editor->CurrentFrame() == 1; }));
  EXPECT_EQ(Grab(editor.get()).pixel(middle), QColor(Qt::green).rgb());
  ASSERT_TRUE(WaitUntil([&] { return editor->CurrentFrame() == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return editor->CurrentFrame() == 0; }));  // after the last, the first

  Drag(editor.get(), {{40, 100}, {80, 100}});
  const QString still = WritePicture(QStringLiteral("pics/still.png"), QSize(30, 20), Qt::red);
  // A list of answers, each of them a list of files, hence the double braces.
  m_dialogs.openAnswers = {{still}};
  Click(editor.get(), CGraffitiEdit::kOpen);
  ASSERT_EQ(m_dialogs.asked.size(), 1u);
  EXPECT_EQ(m_dialogs.asked[0].filter,
            QStringLiteral("所有支持的图像文件 (*.png *.jpg *.bmp *.gif)"));
  EXPECT_EQ(editor->SourceFile(), still);
  EXPECT_EQ(editor->FrameCount(), 1);
  EXPECT_EQ(editor->Tracker().m_rect.size(), QSize(30, 20));
  // Opening replaces the picture, its frames and its place, but not what was drawn.
  EXPECT_EQ(editor->Strokes().Strokes().size(), 1u);
  // A file that cannot be read leaves the drawing area empty.
  m_dialogs.openAnswers = {{UserFile(QStringLiteral("pics/none.png"))}};
  Click(editor.get(), CGraffitiEdit::kOpen);
  EXPECT_EQ(editor->FrameCount(), 0);
  // After a failed open the old path remains although no frame is loaded, so SourceFile alone does
  // not tell whether a picture is shown.
  EXPECT_EQ(editor->SourceFile(), still);
}

namespace {

// The two lists run in step: delays[i] belongs to frames[i].
struct DecodedGif {
  std::vector<QImage> frames;
  std::vector<int> delays;  // milliseconds
};

DecodedGif DecodeGif(const QString& path) {
  DecodedGif gif;
  QImageReader reader(path);
  // The extension is ignored, so another format saved under a .gif name fails the check below.
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), "gif");
  while (reader.canRead()) {
    const QImage frame = reader.read();  // its delay is known once it is read
    const int delay = reader.nextImageDelay();
    // canRead may still be true when no further frame can be decoded. Leaving before either push
    // keeps the lists the same length.
    if (frame.isNull()) break;
    gif.frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
    gif.delays.push_back(delay);
  }
  return gif;
}

}  // namespace

TEST_F(GraffitiEditTest, DoneWritesADrawnAnimationAsAGifOfEveryFrameAndSendsIt) {
  auto editor = Open(WriteAnimation(QStringLiteral("recvpic/anim.gif"), QSize(60, 40), 3));
  ASSERT_EQ(editor->FrameCount(), 3);
  const QRect frame = editor->Tracker().m_rect;
  Drag(editor.get(), {frame.center() - QPoint(20, 0), frame.center() + QPoint(20, 0)});
  // "完成" starts the worker; its reports are posted, so nothing ends it before the events
  // below are delivered.
  ASSERT_TRUE(editor->FinishAndSend());
  // FinishAndSend was called directly because Click drains posted messages, and the worker's end
  // might be handled before this line.
  ASSERT_TRUE(editor->Busy());
  EXPECT_TRUE(editor->Progress().m_bVisible);
  SaveScreenshot(Grab(editor.get()), QStringLiteral("graffiti_edit_exporting"));
  // Presses are swallowed while the worker runs.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const QPoint at(60, 100);
    // Built by hand and passed to sendEvent, which delivers at once without running the event
    // loop, so the worker's reports stay queued meanwhile. A release names no button as still
    // held.
    QMouseEvent event(type, QPointF(at), QPointF(editor->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &event);
  }
  // The pen keeps a stroke of a single press, so a press that got through would make this 2.
  EXPECT_EQ(editor->Strokes().Strokes().size(), 1u);
  ASSERT_TRUE(WaitUntil([&] {
    ProcessEvents();
    return !m_owner.paths.isEmpty();
  }));
  EXPECT_FALSE(editor->Busy());
  EXPECT_FALSE(editor->isVisible());
  const QString sent = m_owner.paths[0];
  EXPECT_TRUE(sent.startsWith(m_userFolder + QStringLiteral("/screenpicture/Graffiti_")));
  EXPECT_TRUE(sent.endsWith(QStringLiteral(".gif")));
  const DecodedGif gif = DecodeGif(sent);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.delays, (std::vector<int>{100, 200, 300}));
  const QColor colours[] = {Qt::blue, Qt::green, Qt::yellow};
  // The stroke runs 20 pixels to either side of the frame's centre, so the centre lies on it.
  const QPoint strokeAt = frame.center() - editor->SaveRect().topLeft();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gif.frames[i].size(), editor->SaveRect().size());
    EXPECT_EQ(gif.frames[i].pixel(strokeAt), qRgb(255, 0, 0));  // the stroke on every frame
    // 12 pixels below the stroke is beyond the pen's width of 3 but still inside the picture,
    // which reaches 20 below its centre. Each frame must show its own colour there.
    EXPECT_EQ(gif.frames[i].pixel(strokeAt + QPoint(0, 12)), colours[i].rgb());
  }
}

TEST_F(GraffitiEditTest, SaveWritesADrawnAnimationAsAGifAndStaysOpen) {
  auto editor = Open(WriteAnimation(QStringLiteral("recvpic/anim.gif"), QSize(60, 40), 4));
  Drag(editor.get(), {{150, 200}, {250, 200}});
  const QString path = UserFile(QStringLiteral("saved/anim.gif"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  m_dialogs.saveAnswers = {path};
  Click(editor.get(), CGraffitiEdit::kSave);
  ASSERT_EQ(m_dialogs.asked.size(), 1u);
  // For an animation gif is offered first; for a still picture it is bmp, as
  // SaveEncodesByTheChosenExtension checks.
  EXPECT_TRUE(m_dialogs.asked[0].filter.startsWith(QStringLiteral("(*.gif);;bmp文件(*.bmp)")));
  EXPECT_EQ(m_dialogs.asked[0].suffix, QStringLiteral("gif"));
  // Click returns while the worker may still be writing; the file is read once the editor is no
  // longer busy.
  ASSERT_TRUE(WaitUntil([&] {
    ProcessEvents();
    return !editor->Busy();
  }));
  EXPECT_EQ(editor->ResultFile(), path);
  const DecodedGif gif = DecodeGif(path);
  EXPECT_EQ(gif.frames.size(), 4u);
  EXPECT_EQ(gif.delays, (std::vector<int>{100, 200, 300, 400}));
  EXPECT_TRUE(editor->isVisible());
  // Saving, unlike finishing, hands nothing to the owner.
  EXPECT_TRUE(m_owner.paths.isEmpty());
  EXPECT_FALSE(editor->Progress().m_bVisible);
}
