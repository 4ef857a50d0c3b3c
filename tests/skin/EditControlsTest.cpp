// The subclassed edits: click reports of the combo's edit, the hover band of the framed
// edit, and the multi-line edit that never scrolls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "EditEn.h"
#include "ExEdit.h"
#include "RecordingHolder.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WordEdit.h"

// What a press posts depends on the button and on m_bReportClicks: with it on, a left press posts
// WM_CLOSE_POPUPS with 1 and a right press nothing; with it off, the right press posts it with 0
// and the left nothing.
TEST(EditEn, ReportsClicksToItsHolder) {
  struct Case {
    bool report;
    Qt::MouseButton button;
    std::vector<CRecordingHolder::Posted> posted;
  };
  const Case cases[] = {
      {true, Qt::LeftButton, {{WM_CLOSE_POPUPS, 1, 0}}},
      {true, Qt::RightButton, {}},
      {false, Qt::LeftButton, {}},
      {false, Qt::RightButton, {{WM_CLOSE_POPUPS, 0, 0}}},
  };
  for (const Case& c : cases) {
    CRecordingHolder holder;
    auto* edit = new CEditEn(&holder);
    edit->m_bReportClicks = c.report;
    edit->setGeometry(10, 10, 120, 20);
    ShowActive(&holder);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)),
                      c.button, c.button, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    ProcessEvents();
    EXPECT_EQ(holder.m_posted, c.posted) << c.report << " " << c.button;
  }
}

TEST(EditEn, ShowsItsSelectionOnlyWithTheFocus) {
  CRecordingHolder holder;
  auto* edit = new CEditEn(&holder);
  auto* other = new QLineEdit(&holder);
  edit->setGeometry(10, 10, 120, 20);
  other->setGeometry(10, 40, 120, 20);
  edit->setText(QStringLiteral("chosen entry"));
  ShowActive(&holder);
  const QColor highlight = QApplication::palette(edit).color(QPalette::Active, QPalette::Highlight);
  // Looks for one pixel of exactly the active highlight colour in a fresh grab of the edit, which
  // a visible selection fills behind its text.
  const auto highlighted = [&] {
    const QImage shot = edit->grab().toImage();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) == highlight) return true;
    return false;
  };
  other->setFocus();
  edit->selectAll();
  ProcessEvents();
  EXPECT_FALSE(highlighted());
  edit->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
  edit->selectAll();
  EXPECT_TRUE(highlighted());
  other->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return !edit->hasFocus(); }));
  edit->selectAll();  // as choosing an entry of a closed box does
  EXPECT_FALSE(highlighted());
}

namespace {

// Adds up the regions its own paintEvent is asked to draw, so a test can see which part of an
// ancestor was repainted. The sum grows until the test resets it.
class PaintRegions : public QWidget {
 public:
  QRegion m_painted;

 protected:
  void paintEvent(QPaintEvent* event) override { m_painted += event->region(); }
};

}  // namespace

TEST(ExEdit, HoverRepaintsTheBandOfTheChosenAncestor) {
  PaintRegions top;
  top.resize(300, 200);
  auto* panel = new QWidget(&top);
  panel->setGeometry(20, 30, 260, 120);
  auto* edit = new CExEdit(panel);
  edit->setGeometry(40, 50, 100, 22);
  // Counts ancestors upwards from the edit: 1 is panel, 2 is top.
  edit->m_nParentLevel = 2;
  edit->m_nExtraTop = 3;
  ShowActive(&top);
  // In top's coordinates the edit starts at (60, 80). The band adds 5 pixels left, right and below
  // and m_nExtraTop above, which gives x 55, y 77, width 110 and height 30.
  const QRect band(20 + 40 - 5, 30 + 50 - 3, 100 + 10, 22 + 3 + 5);
  EXPECT_EQ(edit->HoverBand(), band);

  // Showing the window has already painted top, so without this reset the band would count as
  // repainted before the hover.
  top.m_painted = QRegion();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(edit, &enter);
  ProcessEvents();
  EXPECT_TRUE(edit->m_bHover);
  EXPECT_TRUE(edit->m_bHoverNotice);
  EXPECT_TRUE(top.m_painted.contains(band));

  top.m_painted = QRegion();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(edit, &leave);
  ProcessEvents();
  EXPECT_FALSE(edit->m_bHover || edit->m_bTracking || edit->m_bHoverNotice);
  EXPECT_TRUE(top.m_painted.contains(band));

  edit->m_nParentLevel = 3;  // above the top window: nobody repaints
  EXPECT_EQ(edit->HoverAncestor(), nullptr);
  EXPECT_TRUE(edit->HoverBand().isEmpty());
}

TEST(WordEditRules, VisualLinesAndHeights) {
  // Builds layout data by hand: character i is in row lines[i] and its top is at y = 4 + row * h.
  // lines needs one entry for each character, line breaks included.
  const auto chars = [](const char* text, std::vector<int> lines, int h) {
    std::vector<VisualChar> out;
    const QString s = QString::fromUtf8(text);
    for (int i = 0; i < s.size(); ++i)
      out.push_back(
          {s[i], lines[static_cast<std::size_t>(i)], 4 + lines[static_cast<std::size_t>(i)] * h});
    return out;
  };
  struct Case {
    std::vector<VisualChar> chars;
    QStringList lines;
    int height;
  };
  // The height is the distance between the tops of two rows, such as 19 - 4 = 15, so a single row
  // gives 0. Carriage returns and line feeds belong to a row but are left out of its text.
  const Case cases[] = {
      {chars("abcd", {0, 0, 1, 1}, 15), {"ab", "cd"}, 15},
      {chars("ab\ncd", {0, 0, 0, 1, 1}, 16), {"ab", "cd"}, 16},
      {chars("abc\r\nd", {0, 0, 1, 1, 1, 2}, 14), {"ab", "c", "d"}, 14},
      {chars("abc", {0, 0, 0}, 14), {"abc"}, 0},
      {{}, {}, 0},
  };
  for (const Case& c : cases) {
    // The list starts non-empty to show that SplitVisualLines appends and does not clear it.
    QStringList lines{QStringLiteral("kept")};
    const QString joined = SplitVisualLines(c.chars, lines);
    EXPECT_EQ(lines, QStringList{"kept"} + c.lines);
    EXPECT_EQ(joined, c.lines.isEmpty() ? QString() : c.lines.join("\r\n") + "\r\n");
    EXPECT_EQ(VisualLineHeight(c.chars), c.height);
  }
  // Three lines of 15 (from y 4) fit a client 49 high; a fourth does not.
  const std::vector<VisualChar> four = chars("abcd", {0, 1, 2, 3}, 15);
  // The row tops are 4, 19, 34 and 49, so the third row ends at exactly 49 and still fits. The
  // fourth ends at 64, which is why a client of 64 holds all four.
  EXPECT_EQ(LastFittingChar(four, 15, 49), 2);
  EXPECT_FALSE(TextFits(four, 15, 49));
  EXPECT_TRUE(TextFits(four, 15, 64));
  EXPECT_TRUE(CanMoveCaretDown(19, 15, 49));
  EXPECT_FALSE(CanMoveCaretDown(34, 15, 49));
  EXPECT_TRUE(CanMoveCaretRight(1, 2, 34, 15, 49));
  EXPECT_FALSE(CanMoveCaretRight(2, 2, 34, 15, 49));
}

namespace {

// The event carries no text, so this suits command keys such as Backspace or Home; characters go
// through TypeText.
void Key(QWidget* edit, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
}

// A word edit exactly three lines high (between the document's top and bottom margins).
class WordEditTest : public ::testing::Test {
 protected:
  WordEditTest() {
    m_edit.setFrameShape(QFrame::NoFrame);
    m_edit.resize(120, 60);
    ShowActive(&m_edit);
    m_edit.setFocus();
    // Line height is measured between two rows and a single row would give 0, so two short lines
    // are put in and removed again after measuring.
    m_edit.setPlainText(QStringLiteral("x\nx"));
    m_h = m_edit.GetLineHeight();
    m_edit.clear();
    const int margin = static_cast<int>(m_edit.document()->documentMargin());
    // With no frame the whole height goes to the text: a margin of 4 and rows of 15 would give 2 *
    // 4 + 3 * 15 = 53.
    m_edit.resize(120, 2 * margin + 3 * m_h);
    ProcessEvents();
  }
  int Lines() const {
    QStringList lines;
    m_edit.GetVisualLines(lines);
    return static_cast<int>(lines.size());
  }

  CWordEdit m_edit;
  int m_h = 0;
};

}  // namespace

TEST_F(WordEditTest, RefusesTypingOnceThreeLinesAreFullAndBackspaceStillWorks) {
  m_edit.m_bLimitToView = true;
  m_edit.m_bBlockWhenFull = true;
  int typed = 0;
  // The character that opens the fourth row is still accepted, because typing is refused only once
  // the text no longer fits. The cap of 500 ends the loop should a fourth row never appear.
  while (Lines() < 4 && typed < 500) {
    TypeText(QStringLiteral("w"));
    ++typed;
  }
  ASSERT_EQ(Lines(), 4);
  EXPECT_FALSE(m_edit.TextFits());
  const QString full = m_edit.toPlainText();
  TypeText(QStringLiteral("abc"));
  Key(&m_edit, Qt::Key_Return);
  EXPECT_EQ(m_edit.toPlainText(), full);
  EXPECT_EQ(m_edit.verticalScrollBar()->value(), 0);
  EXPECT_FALSE(m_edit.CanMoveDown());
  EXPECT_FALSE(m_edit.CanMoveRight());
  SaveScreenshot(Grab(&m_edit), QStringLiteral("word_edit_full"));

  Key(&m_edit, Qt::Key_Backspace);
  EXPECT_TRUE(m_edit.m_bDeletePressed);
  EXPECT_EQ(m_edit.toPlainText().size(), full.size() - 1);
  // Moves still work while full.
  const int before = m_edit.textCursor().position();
  Key(&m_edit, Qt::Key_Home);
  EXPECT_LT(m_edit.textCursor().position(), before);
}

TEST_F(WordEditTest, VisualLinesFollowTheWrapAndTheBreaks) {
  // As many characters as the first row holds and two more wrap once.
  m_edit.setPlainText(QString(80, u'm'));
  QStringList rows;
  m_edit.GetVisualLines(rows);
  // The first row of the 80-character text is full, so its length is what one row holds; two more
  // characters wrap exactly once.
  const qsizetype wrapped = rows.first().size() + 2;
  m_edit.setPlainText(QString(wrapped, u'm') + QStringLiteral("\nend"));
  QStringList lines;
  const QString text = m_edit.GetVisualLines(lines);
  ASSERT_EQ(lines.size(), 3) << text.toStdString();
  EXPECT_EQ(lines[0] + lines[1], QString(wrapped, u'm'));
  EXPECT_EQ(lines[2], QStringLiteral("end"));
  EXPECT_EQ(text, lines.join("\r\n") + "\r\n");
  EXPECT_EQ(m_edit.GetLineHeight(), m_h);
}

TEST_F(WordEditTest, NeverScrollsByWheel) {
  m_edit.setPlainText(QString(400, u'm'));
  m_edit.moveCursor(QTextCursor::Start);
  m_edit.verticalScrollBar()->setValue(0);
  // An angle delta of -240 is two notches downwards. It is sent to the viewport, where a scroll
  // area receives its wheel events.
  QWheelEvent wheel(QPointF(5, 5), m_edit.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m_edit.viewport(), &wheel);
  EXPECT_EQ(m_edit.verticalScrollBar()->value(), 0);

  // Without the view limit the keys scroll as usual; with it the view returns to the top.
  m_edit.moveCursor(QTextCursor::End);
  EXPECT_GT(m_edit.verticalScrollBar()->value(), 0);
  m_edit.m_bLimitToView = true;
  // With the limit on, a key press moves the caret and also puts the scroll bar back to 0; the
  // caret has to end up inside the visible rows as well.
  Key(&m_edit, Qt::Key_Left);
  EXPECT_EQ(m_edit.verticalScrollBar()->value(), 0);
  EXPECT_LE(m_edit.cursorRect().bottom(), m_edit.viewport()->height());
}
