// The people-collecting search box: the segment typed at the caret between entries, entries as
// text labels replacing the segment, the ids of the entries still present, the keys passed on
// to the drop list, the input method's notice, and copy and paste of entries.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTimer>

#include "AutomatchRichEdit.h"
#include "GeneratedSkin.h"
#include "InputMessage.h"
#include "PostQueue.h"
#include "SearchBoxLines.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "WcagContrast.h"
#include "Wnd.h"

namespace {

// A window that keeps what is posted to it.
class PostedTo final : public CWnd {
 public:
  // Kept as (message, wParam, lParam) in order of arrival. Tests compare whole tuples, so a wrong
  // parameter or a second message fails too.
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;

 protected:
  // Records the message and stops it there: nothing is passed on to CWnd, and the answer is 0.
  // Posted messages get here while the queue is drained, so a test drains it before looking at
  // posted.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    posted.emplace_back(message, wParam, lParam);
    return 0;
  }
};

// The character an entry occupies in the raw text. An entry is one position wide whatever its
// label says, so "Zhang;" at the start covers position 0 to 1.
const QChar kEntry = QChar::ObjectReplacementCharacter;

class AutomatchRichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_edit.resize(260, 22);
    // Ids below 100 count as known people. The paste test relies on this, with 7, 8 and 12 on one
    // side and 500 on the other.
    m_edit.isKnownContact = [](std::int32_t id) { return id < 100; };
    ShowActive(&m_edit);
    // TypeText is given no widget, so the box has to hold the focus before a test types.
    m_edit.setFocus();
  }
  // textCursor() returns a copy, so the move has no effect until setTextCursor puts the cursor
  // back. An entry counts as one position.
  void MoveCaret(int position) {
    QTextCursor cursor = m_edit.textCursor();
    cursor.setPosition(position);
    m_edit.setTextCursor(cursor);
  }
  QString Segment() {
    int start = 0;
    int end = 0;
    return m_edit.GetCurrentSegment(start, end);
  }
  // Shows the stored characters, an entry as kEntry, where Text() spells out its label.
  QString Raw() { return m_edit.document()->toRawText(); }

  CAutomatchRichEdit m_edit;
};

TEST_F(AutomatchRichEditTest, AnEntryReplacesTheWholeSegmentAroundTheCaret) {
  TypeText(QStringLiteral("zha"));
  EXPECT_EQ(Segment(), QStringLiteral("zha"));
  m_edit.InsertEntry(11, QStringLiteral("Zhang;"));
  EXPECT_EQ(Raw(), QString(kEntry));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;"));
  EXPECT_TRUE(Segment().isEmpty());
  TypeText(QStringLiteral("li"));
  m_edit.InsertEntry(22, QStringLiteral("Li;"));
  // Text typed between the entries, the caret in its middle: the whole run goes.
  MoveCaret(1);
  // Entry 11 covers position 0 to 1, so "wang" lands on 1 to 5 and pushes entry 22 behind it.
  TypeText(QStringLiteral("wang"));
  MoveCaret(3);
  int start = 0;
  int end = 0;
  EXPECT_EQ(m_edit.GetCurrentSegment(start, end), QStringLiteral("wang"));
  // The range is half open: 1 is the position after the first entry, 5 the position before the
  // second. The caret at 3 splits the word but not the segment.
  EXPECT_EQ(std::pair(start, end), std::pair(1, 5));
  m_edit.InsertEntry(33, QStringLiteral("Wang;"));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("Zhang;Wang;Li;"));
  // Ids come in document order, not in order of insertion: 33 went in last and stands in the
  // middle.
  EXPECT_EQ(m_edit.GetMatchedIds(), (std::vector<std::int32_t>{11, 33, 22}));
  EXPECT_EQ(m_edit.m_nItemCounter, 3);
  // The labels are drawn; typed text stays black.
  const QImage shown = Grab(&m_edit);
  EXPECT_TRUE(HasInk(shown, shown.rect(), QColor(222, 236, 252)));
  SaveScreenshot(shown, QStringLiteral("skin-search-entries"));
}

TEST_F(AutomatchRichEditTest, DeletedAndRepeatedEntriesAreEachReportedOnce) {
  m_edit.InsertEntry(11, QStringLiteral("Zhang;"), true);
  m_edit.InsertEntry(22, QStringLiteral("Li;"), true);
  m_edit.InsertEntry(11, QStringLiteral("Zhang;"), true);
  EXPECT_EQ(m_edit.GetMatchedIds(), (std::vector<std::int32_t>{11, 22}));
  // The box holds 11, 22, 11. The first Backspace takes the last 11 and the second takes 22, a
  // whole label at a time. Id 11 is still reported because its first entry remains.
  PressKey(&m_edit, Qt::Key_Backspace);
  PressKey(&m_edit, Qt::Key_Backspace);
  EXPECT_EQ(m_edit.GetMatchedIds(), std::vector<std::int32_t>{11});
  m_edit.clear();
  EXPECT_TRUE(m_edit.GetMatchedIds().empty());
  // The records stay for the life of the box.
  EXPECT_EQ(m_edit.m_vecEntries.size(), 3u);
  // An empty text is refused with false and leaves no record behind, so the count stays at 3.
  EXPECT_FALSE(m_edit.InsertTextItem(QString()));
  EXPECT_EQ(m_edit.m_vecEntries.size(), 3u);
}

TEST_F(AutomatchRichEditTest, NavigationKeysGoToTheDropList) {
  PostedTo list;
  m_edit.m_hCandidateWnd = list.GetSafeHwnd();
  struct Case {
    int key;
    bool typesOrMoves;  // the box handles it too
  };
  TypeText(QStringLiteral("ab"));
  for (const Case c :
       {Case{Qt::Key_Up, true}, Case{Qt::Key_Down, true}, Case{Qt::Key_Return, false},
        Case{Qt::Key_Space, false}, Case{Qt::Key_Escape, false}}) {
    // Emptied for each key, so a size of 1 means that this key was posted exactly once.
    list.posted.clear();
    PressKey(&m_edit, c.key);
    ASSERT_TRUE(DrainPostedMessages());
    ASSERT_EQ(list.posted.size(), 1u) << c.key;
    // wParam carries the Qt key code unchanged, not a Windows virtual key, so the receiver has to
    // compare it with Qt::Key values.
    EXPECT_EQ(list.posted[0], std::make_tuple(WM_KEYDOWN, WPARAM(c.key), LPARAM(1)));
  }
  // Space and Escape are never typed; Enter makes no second line.
  EXPECT_EQ(m_edit.Text(), QStringLiteral("ab"));
  // Without a list the keys are still swallowed.
  m_edit.m_hCandidateWnd = HWND{};
  PressKey(&m_edit, Qt::Key_Space);
  EXPECT_EQ(m_edit.Text(), QStringLiteral("ab"));
}

TEST_F(AutomatchRichEditTest, AnInputMethodCommitHidesTheDropList) {
  PostedTo main;
  // The handle is program-wide state. It goes back to null below, before the local window dies, or
  // a later notice could be posted to a window that is gone.
  SetMainWindowHandle(main.GetSafeHwnd());
  QInputMethodEvent preedit(QStringLiteral("zh"), {});
  QApplication::sendEvent(&m_edit, &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("张"));
  QApplication::sendEvent(&m_edit, &commit);
  ASSERT_TRUE(DrainPostedMessages());
  SetMainWindowHandle(HWND{});
  // Preedit and commit together give one notice, not one per event.
  EXPECT_EQ(main.posted, (std::vector<std::tuple<UINT, WPARAM, LPARAM>>{
                             {kMsgSearchBoxNotice, kSearchBoxHideList, 0}}));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("张"));
}

TEST_F(AutomatchRichEditTest, CopyAndPasteCarryEntries) {
  m_edit.InsertEntry(1, QStringLiteral("A;"), true);
  TypeText(QStringLiteral("xy"));
  m_edit.InsertEntry(2, QStringLiteral("B;"), true);
  m_edit.selectAll();
  PressKey(&m_edit, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  // The plain text drops the closing semicolon of an entry and puts each piece on a line of its
  // own. The id is found only in the second format, which lets a paste rebuild the entries.
  EXPECT_EQ(copied->text(), QStringLiteral("A\nxy\nB\n"));
  EXPECT_EQ(QString::fromUtf8(copied->data(kSearchBoxEntriesMime)),
            QStringLiteral("<id>1<txt>A;\nxy\n<id>2<txt>B;\n"));
  // Cut empties the selection after filling the clipboard.
  PressKey(&m_edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(m_edit.Text().isEmpty());
  EXPECT_EQ(
      QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(kSearchBoxEntriesMime)),
      QStringLiteral("<id>1<txt>A;\nxy\n<id>2<txt>B;\n"));
  // Entries go in first, then the first plain line, so "A;", "xy", "B;" comes back as "A;B;xy".
  PressKey(&m_edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(m_edit.GetMatchedIds(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(m_edit.Text(), QStringLiteral("A;B;xy"));
  // Plain text alone is the ordinary copy.
  m_edit.clear();
  TypeText(QStringLiteral("plain"));
  m_edit.selectAll();
  m_edit.OnCopy();
  // A selection without entries leaves the private format off the clipboard.
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(kSearchBoxEntriesMime));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("plain"));
}

TEST_F(AutomatchRichEditTest, PastedLinesBecomeEntriesOfKnownPeopleOnly) {
  struct Case {
    const char* name;
    QString clipboard;
    QString shown;
    std::vector<std::int32_t> ids;
  };
  // A missing closing semicolon is added to an entry, so "Bob" shows as "Bob;". Id 500 reads well
  // but fails isKnownContact, so the tags go and the bare name stays. "1x" cannot be read as an
  // id, so the line is kept whole, tags included.
  const std::vector<Case> cases = {
      {"an entry line", QStringLiteral("<id>12<txt>Bob"), QStringLiteral("Bob;"), {12}},
      {"two plain lines: the first only", QStringLiteral("one\ntwo\n"), QStringLiteral("one"), {}},
      {"entries first, then the first plain line",
       QStringLiteral("x\r\n<id>7<txt>Ann;\r\n<id>8<txt>Bo;"),
       QStringLiteral("Ann;Bo;x"),
       {7, 8}},
      {"a person the program does not know stays text",
       QStringLiteral("<id>500<txt>Eve"),
       QStringLiteral("Eve"),
       {}},
      {"an id that is no number stays text",
       QStringLiteral("<id>1x<txt>Eve\n"),
       QStringLiteral("<id>1x<txt>Eve"),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_edit.clear();
    // setText offers plain text alone, so these cases show that OnPaste recognises entry lines
    // without the private format.
    QGuiApplication::clipboard()->setText(c.clipboard);
    m_edit.OnPaste();
    EXPECT_EQ(m_edit.Text(), c.shown);
    EXPECT_EQ(m_edit.GetMatchedIds(), c.ids);
  }
}

TEST_F(AutomatchRichEditTest, TypedTextIsNeverGrey) {
  m_edit.ShowHint(QStringLiteral("hint"));
  EXPECT_EQ(m_edit.textCursor().position(), 4);
  m_edit.clear();
  TypeText(QStringLiteral("ab"));
  QTextCursor cursor(m_edit.document());
  // charFormat() describes the character before the cursor, so position 1 reads the "a".
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
  int changes = 0;
  m_edit.onChange = [&] { ++changes; };
  TypeText(QStringLiteral("cd"));
  EXPECT_EQ(changes, 2);
}

TEST_F(AutomatchRichEditTest, TheContextMenuOffersTheClipboardCommands) {
  GeneratedSkin skin;
  // With an empty clipboard and no selection, cut, copy and paste have nothing to work on; "ab"
  // leaves something to select.
  QGuiApplication::clipboard()->clear();
  TypeText(QStringLiteral("ab"));
  QStringList texts;
  std::vector<bool> enabled;
  // Queued before the click is sent, because the menu holds sendEvent until it closes.
  QTimer::singleShot(0, [&] {
    QMenu* menu = WaitForOpenMenu();
    ASSERT_TRUE(menu);
    texts = MenuTexts(*menu);
    for (const QAction* action : menu->actions())
      enabled.push_back(action->isEnabled());
    const QImage shot = menu->grab().toImage();
    SaveScreenshot(shot, QStringLiteral("skin-search-menu"));
    // The skin's menu: dark text on a light row ("全选", the one enabled command).
    const QRect lastRow = menu->actionGeometry(menu->actions().last());
    const TextColours text = MeasureText(shot, lastRow.adjusted(31, 0, 0, 0));
    EXPECT_GT(text.paper.lightness(), 200);
    // 4.5 to 1 is the usual WCAG minimum for text of normal size.
    EXPECT_GE(text.Contrast(), 4.5);
    menu->close();
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                          m_edit.viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(m_edit.viewport(), &click);
  EXPECT_EQ(texts,
            QStringList({QStringLiteral("剪切(&X)  Ctrl+X"), QStringLiteral("复制(&C)  Ctrl+C"),
                         QStringLiteral("粘贴(&V)  Ctrl+V"), QStringLiteral("全选(&A)  Ctrl+A")}));
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true}));
  m_edit.OnCommand(CAutomatchRichEdit::kCmdSelectAll);
  EXPECT_EQ(m_edit.textCursor().selectedText(), QStringLiteral("ab"));
}

TEST(SearchBoxLinesTest, LinesOfASelection) {
  // The last label holds a line break, which would cut its record in two if it were written out as
  // it is.
  const std::vector<SearchBoxPiece> pieces = {
      {true, 1, "A;"}, {false, 0, " x;y "}, {true, 2, "B\nC;"}};
  EXPECT_EQ(SearchBoxPlainLines(pieces), QStringLiteral("A\nx\ny\nB\nC\n"));
  // The break inside the label becomes a space, so one entry stays one line. The plain piece is
  // trimmed and split at its semicolon into "x" and "y".
  EXPECT_EQ(SearchBoxEntryLines(pieces), QStringLiteral("<id>1<txt>A;\nx\ny\n<id>2<txt>B C;\n"));
  // Reading back is not an exact inverse: the single plain piece returns as two.
  EXPECT_EQ(ReadSearchBoxLines(SearchBoxEntryLines(pieces)),
            (std::vector<SearchBoxPiece>{
                {true, 1, "A;"}, {false, 0, "x"}, {false, 0, "y"}, {true, 2, "B C;"}}));
  // An id must be digits from 1 to 2147483647. Zero, one past the 32-bit limit, no digits and a
  // plus sign each turn the line into plain text with its tags kept.
  EXPECT_EQ(ReadSearchBoxLines(QStringLiteral("<id>0<txt>z\n<id>2147483648<txt>z\n<id><txt>z\n"
                                              "<id>+5<txt>z\n  rest  ")),
            (std::vector<SearchBoxPiece>{{false, 0, "<id>0<txt>z"},
                                         {false, 0, "<id>2147483648<txt>z"},
                                         {false, 0, "<id><txt>z"},
                                         {false, 0, "<id>+5<txt>z"},
                                         {false, 0, "rest"}}));
}

}  // namespace
