// The search box in the main window: a click in the search strip opens it, typing fills and
// places the drop list (a recording one), a pick becomes an entry and opens a chat window, the
// chat button opens the last entry's chat, deleting the typed word closes the list, leaving the
// empty box puts the hint back; keys the window keeps from its children (the table of keys).

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "AutomatchRichEdit.h"
#include "BroadcastWindowCalls.h"
#include "FakeChatDlgs.h"
#include "FakeMainWindowPanes.h"
#include "FakeSearchSource.h"
#include "InputMessage.h"
#include "KnownContacts.h"
#include "MainCommandIds.h"
#include "MainInputFilter.h"
#include "MainPanelFixture.h"
#include "TestSupport.h"
#include "Wnd.h"

namespace {

// Takes the place of the drop list: it registers itself as the receiver of the list calls for as
// long as it lives and keeps what it is told, so a test can compare it later. It must not be
// copied, because the registration is the object's own address and the destructor of a copy would
// clear it for the original.
class RecordingQuickSearchList final : public QuickSearchListCalls {
 public:
  RecordingQuickSearchList() { Register(this); }
  ~RecordingQuickSearchList() override { Register(nullptr); }
  RecordingQuickSearchList(const RecordingQuickSearchList&) = delete;
  RecordingQuickSearchList& operator=(const RecordingQuickSearchList&) = delete;

  // Results are appended, not replaced: back() is the newest fill, and the size tells whether a
  // step caused another one.
  void FillResults(const QuickSearchResults& results) override { filled.push_back(results); }
  void ShowAt(const QRect& screenRect) override {
    shownAt = screenRect;
    hidden = false;
  }
  void HideList() override { hidden = true; }
  bool IsHidden() const override { return hidden; }
  // A real window handle is needed because keys reach the list as posted messages, which arrive in
  // ListWindow::WindowProc.
  HWND ListHandle() const override { return m_window.GetSafeHwnd(); }

  std::vector<QuickSearchResults> filled;
  std::vector<WPARAM> keys;  // the keys posted to the list's window
  QRect shownAt;
  bool hidden = true;

 private:
  class ListWindow final : public CWnd {
   public:
    explicit ListWindow(std::vector<WPARAM>& keys) : m_keys(keys) {}

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Only key presses with an lParam of 1 are kept. Every other message is dropped and answered
      // with 0, without the base class seeing it.
      if (message == WM_KEYDOWN && lParam == 1) m_keys.push_back(wParam);
      return 0;
    }

   private:
    std::vector<WPARAM>& m_keys;
  };
  // Binds to keys by reference, so keys has to stay declared above it: it is then built before
  // this window and destroyed after it.
  ListWindow m_window{keys};
};

TEST(MainInputFilterTest, TheWindowKeepsF1AndTheSpaceBarOutsideTheSearchBox) {
  struct Case {
    UINT message;
    int key;
    bool inSearchBox;
    MainKeyAction action;
  };
  // F1 opens help wherever the focus is, while the space bar is swallowed only outside the search
  // box. Keys without a rule, such as Return, pass.
  const Case cases[] = {
      {WM_KEYDOWN, Qt::Key_F1, false, MainKeyAction::OpenHelp},
      {WM_KEYDOWN, Qt::Key_F1, true, MainKeyAction::OpenHelp},
      {WM_KEYDOWN, Qt::Key_Space, false, MainKeyAction::Swallow},
      {WM_KEYDOWN, Qt::Key_Space, true, MainKeyAction::Pass},
      {WM_KEYDOWN, Qt::Key_A, false, MainKeyAction::Pass},
      {WM_KEYDOWN, Qt::Key_Return, false, MainKeyAction::Pass},
      {WM_KEYDOWN, Qt::Key_F2, false, MainKeyAction::Pass},
      // With Alt held the keys are system keys and go on.
      {WM_SYSKEYDOWN, Qt::Key_F1, false, MainKeyAction::Pass},
      {WM_SYSKEYDOWN, Qt::Key_Space, false, MainKeyAction::Pass},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyMainWindowKey(c.message, c.key, c.inSearchBox), c.action)
        << c.message << " " << c.key << " " << c.inSearchBox;
  }
}

TEST(MainInputFilterTest, TheSearchStripSpansTheWindowUnderTheHeader) {
  // For a width of 309 the points pin the strip's edges to the pixel: columns 1 to 307 and rows
  // 129 to 157 are inside, while columns 0 and 308 and rows 128 and 158 are just outside.
  const QRect strip = SearchStripRect(309);
  EXPECT_TRUE(strip.contains(QPoint(1, 129)));
  EXPECT_TRUE(strip.contains(QPoint(307, 157)));
  EXPECT_FALSE(strip.contains(QPoint(0, 140)));
  EXPECT_FALSE(strip.contains(QPoint(308, 140)));
  EXPECT_FALSE(strip.contains(QPoint(100, 128)));
  EXPECT_FALSE(strip.contains(QPoint(100, 158)));
}

// The account is derived from the id, so person 1 gets "u1" and is listed as "Zhang Wei(u1)".
ContactInfo Person(std::int32_t id, const QString& name) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_strAccount = QStringLiteral("u%1").arg(id);
  return info;
}

class KivDlgSearchTest : public MainPanelFixture {
 protected:
  // All four people are also made known contacts. Ids outside 1 to 4, such as 77 and 99 below,
  // therefore stand for strangers.
  void SetUp() override {
    MainPanelFixture::SetUp();
    m_source.people = {Person(1, QStringLiteral("Zhang Wei")), Person(2, QStringLiteral("Zhao Li")),
                       Person(3, QStringLiteral("Wang Zhang")), Person(4, QStringLiteral("Li Na"))};
    for (const ContactInfo& person : m_source.people)
      m_known.Add(person.m_nId);
  }
  // Dereferences the box pointer unchecked, so Open() has to come first.
  CAutomatchRichEdit& Box() { return *m_window.Search().Box(); }
  // A click in the search strip, away from the buttons.
  void OpenBox() {
    const QPoint strip(60, 140);
    PressMouse(&m_window, strip);
    ReleaseMouse(&m_window, strip);
    ProcessEvents();
  }
  // The peers of the chat windows opened, in order.
  std::vector<std::int32_t> OpenedChats() {
    std::vector<std::int32_t> peers;
    // Probes the window handles 1 to 19 and skips those the fake has no facts for. The order is
    // that of the handles, and a chat with a handle of 20 or more would be missed.
    for (std::uintptr_t window = 1; window < 20; ++window) {
      if (const auto facts = m_chats.DescribeChatDlg(static_cast<HWND>(window)))
        peers.push_back(facts->peerId);
    }
    return peers;
  }

  FakeMainWindowPanes m_panes;
  FakeSearchSource m_source{true};
  RecordingQuickSearchList m_list;
  KnownContacts m_known;
  FakeChatDlgs m_chats;
};

TEST_F(KivDlgSearchTest, TheEmptyBoxIsHiddenBehindItsPaintedHint) {
  Open();
  ASSERT_NE(m_window.Search().Box(), nullptr);
  EXPECT_FALSE(Box().isVisible());
  // The hidden box really holds the hint as its text, so the text alone does not tell a query from
  // the hint; InSearchMode() does.
  EXPECT_EQ(Box().Text(), QString::fromUtf16(CMainSearchBox::kSearchHint));
  EXPECT_FALSE(m_window.Search().InSearchMode());
  // Its buttons wait for the box: a shown chat button would keep pulling the focus away.
  for (int id : {21, 22, 23})
    EXPECT_FALSE(m_window.Element(id).m_bVisible) << id;
  EXPECT_EQ(Box().geometry(), QRect(29, 134, 309 - 114, 18));
}

TEST_F(KivDlgSearchTest, TypingNarrowsAndDropsTheListUnderTheBox) {
  Open();
  OpenBox();
  ASSERT_TRUE(Box().isVisible());
  ASSERT_TRUE(Box().hasFocus());
  EXPECT_TRUE(m_window.Search().InSearchMode());
  // Opening takes the hint out, otherwise typing would add to it.
  EXPECT_TRUE(Box().Text().isEmpty());
  EXPECT_TRUE(m_window.Element(21).m_bVisible);
  EXPECT_TRUE(m_window.Element(23).m_bVisible);
  // Button 22 clears the box, so it stays away until there is text to clear.
  EXPECT_FALSE(m_window.Element(22).m_bVisible);

  TypeText(QStringLiteral("Zh"));
  ASSERT_FALSE(m_list.filled.empty());
  // "Zh" also finds person 3, "Wang Zhang", by the second word of the name; "Li Na" has no match.
  EXPECT_EQ(m_list.filled.back().staffIds, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(m_list.filled.back().staffTexts.front(), QStringLiteral("Zhang Wei(u1)"));
  EXPECT_EQ(m_source.scans, 1);
  const QPoint box = m_window.mapToGlobal(QPoint(29, 134));
  // The list spans the window rather than the box: going back 29 pixels reaches the window's left
  // edge, and 18 for the box's height plus a gap of 6 gives row 134 + 24 = 158, the first one
  // below the search strip.
  EXPECT_EQ(m_list.shownAt, QRect(box.x() - 29, box.y() + 18 + 6, 309, 124));
  EXPECT_FALSE(m_list.hidden);
  EXPECT_TRUE(m_window.Element(22).m_bVisible);

  TypeText(QStringLiteral("an"));
  EXPECT_EQ(m_source.scans, 1);  // narrowed, not scanned
  // "Zhan" drops person 2, "Zhao Li", from the earlier result.
  EXPECT_EQ(m_list.filled.back().staffIds, (std::vector<std::int32_t>{1, 3}));
  SaveScreenshot(Grab(&m_window), QStringLiteral("mainwindow-search-typing"));
}

TEST_F(KivDlgSearchTest, APickBecomesAnEntryAndOpensAChatWindow) {
  Open();
  OpenBox();
  TypeText(QStringLiteral("Zhang W"));
  // The second argument decides whether a chat opens along with the entry; the tests that pass
  // false get the entry alone.
  m_window.Search().OpenChatForContact(1, true);
  // The pick replaces the typed "Zhang W" with the full name and a closing semicolon, and what is
  // typed next counts as a new word.
  EXPECT_EQ(Box().Text(), QStringLiteral("Zhang Wei;"));
  EXPECT_EQ(Box().GetMatchedIds(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(m_list.hidden);
  // The finished word must not linger as the previous query, or the next word would be compared
  // with it.
  EXPECT_TRUE(m_window.Search().QuickSearch().PreviousText().isEmpty());
  EXPECT_EQ(OpenedChats(), std::vector<std::int32_t>{1});
  EXPECT_EQ(m_source.selectedInPanes, std::vector<std::int32_t>{1});
  // An unknown id changes nothing.
  m_window.Search().OpenChatForContact(77, true);
  EXPECT_EQ(Box().Text(), QStringLiteral("Zhang Wei;"));
  SaveScreenshot(Grab(&m_window), QStringLiteral("mainwindow-search-entry"));
}

TEST_F(KivDlgSearchTest, TheChatButtonOpensTheLastEntryOnly) {
  Open();
  OpenBox();
  ClickElement(21);  // no entry: nothing
  EXPECT_TRUE(OpenedChats().empty());
  TypeText(QStringLiteral("Zhang"));
  m_window.Search().OpenChatForContact(1, false);
  TypeText(QStringLiteral("Li N"));
  m_window.Search().OpenChatForContact(4, false);
  EXPECT_EQ(Box().GetMatchedIds(), (std::vector<std::int32_t>{1, 4}));
  EXPECT_TRUE(OpenedChats().empty());
  ClickElement(21);
  EXPECT_EQ(OpenedChats(), std::vector<std::int32_t>{4});
}

// The commands of the send menu act on the people entered in the box: a message or a file
// goes to the last one, a broadcast to all of them.
TEST_F(KivDlgSearchTest, TheSendMenuCommandsReachThePeopleEntered) {
  struct RecordingBroadcasts final : BroadcastWindowCalls {
    RecordingBroadcasts() { Register(this); }
    ~RecordingBroadcasts() override { Register(nullptr); }
    // Keeps just the recipients' ids, one inner list per broadcast window, so the number of
    // windows can be checked too.
    void CreateBroadcastWindow(const QString&, std::int32_t,
                               const std::vector<ContactInfo>& recipients) override {
      std::vector<std::int32_t> ids;
      for (const ContactInfo& contact : recipients)
        ids.push_back(contact.m_nId);
      created.push_back(ids);
    }
    std::vector<std::vector<std::int32_t>> created;
  } broadcasts;
  Open();
  OpenBox();
  // Posts the command as a menu would and drains the queue, so its effects are there when the call
  // returns. The assertion inside leaves only this lambda; the test itself runs on after a
  // failure.
  const auto run = [&](UINT command) {
    PostMessage(m_window.GetSafeHwnd(), WM_COMMAND, command, 0);
    ASSERT_TRUE(DrainPostedMessages());
  };
  // Nobody entered: nothing opens.
  for (const UINT command : {MainCommand::kChatWithEntered, MainCommand::kSendFileToEntered,
                             MainCommand::kBroadcastToEntered})
    run(command);
  EXPECT_TRUE(OpenedChats().empty());
  EXPECT_TRUE(broadcasts.created.empty());

  TypeText(QStringLiteral("Zhang"));
  m_window.Search().OpenChatForContact(1, false);
  TypeText(QStringLiteral("Li N"));
  m_window.Search().OpenChatForContact(4, false);
  run(MainCommand::kChatWithEntered);
  EXPECT_EQ(OpenedChats(), std::vector<std::int32_t>{4});
  // Checked before the file command runs, to show that the "files 1" call comes from that command
  // and not from opening the chat.
  EXPECT_FALSE(m_chats.calls.contains(QStringLiteral("files 1")));
  run(MainCommand::kSendFileToEntered);
  EXPECT_TRUE(m_chats.calls.contains(QStringLiteral("files 1")));
  run(MainCommand::kBroadcastToEntered);
  // One window for both people, in the order they were entered.
  EXPECT_EQ(broadcasts.created, (std::vector<std::vector<std::int32_t>>{{1, 4}}));
}

TEST_F(KivDlgSearchTest, DeletingTheTypedWordClosesTheListAndKeepsTheEntry) {
  Open();
  OpenBox();
  TypeText(QStringLiteral("Zhang"));
  m_window.Search().OpenChatForContact(1, false);
  TypeText(QStringLiteral("Li"));
  ASSERT_FALSE(m_list.hidden);
  // Two presses remove exactly "Li". The text "Zhang Wei;" remains, which is why the clear button
  // is still shown afterwards.
  PressKey(&m_window, Qt::Key_Backspace);
  PressKey(&m_window, Qt::Key_Backspace);
  EXPECT_TRUE(m_list.hidden);
  EXPECT_EQ(Box().GetMatchedIds(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(m_window.Element(22).m_bVisible);
  EXPECT_TRUE(m_window.Search().QuickSearch().PreviousText().isEmpty());
}

TEST_F(KivDlgSearchTest, LeavingTheEmptyBoxPutsTheHintBack) {
  Open();
  OpenBox();
  TypeText(QStringLiteral("Zh"));
  PressKey(&m_window, Qt::Key_Backspace);
  PressKey(&m_window, Qt::Key_Backspace);
  // Counted after the word is deleted, so that a fill caused by the hint's return would show up as
  // a difference.
  const int fills = static_cast<int>(m_list.filled.size());
  // A click on the face outside the strip.
  PressMouse(&m_window, QPoint(200, 125));
  ReleaseMouse(&m_window, QPoint(200, 125));
  ProcessEvents();
  EXPECT_FALSE(Box().hasFocus());
  EXPECT_FALSE(Box().isVisible());
  EXPECT_EQ(Box().Text(), QString::fromUtf16(CMainSearchBox::kSearchHint));
  EXPECT_FALSE(m_window.Search().InSearchMode());
  EXPECT_FALSE(m_window.Element(21).m_bVisible);
  EXPECT_FALSE(m_window.Element(23).m_bVisible);
  // The hint put back is no query.
  EXPECT_EQ(static_cast<int>(m_list.filled.size()), fills);
  EXPECT_TRUE(m_list.hidden);
}

TEST_F(KivDlgSearchTest, TheClearButtonEmptiesTheBox) {
  Open();
  OpenBox();
  TypeText(QStringLiteral("Wang"));
  ASSERT_TRUE(m_window.Element(22).m_bVisible);
  ClickElement(22);
  EXPECT_TRUE(Box().Text().isEmpty());
  // The focus stays in the box after clearing, so it remains open and empty instead of going back
  // to the hint.
  EXPECT_TRUE(Box().hasFocus());
  EXPECT_FALSE(m_window.Element(22).m_bVisible);
  EXPECT_TRUE(m_list.hidden);
}

TEST_F(KivDlgSearchTest, TheSpaceBarGoesToTheListFromTheBoxAndIsSwallowedInAPane) {
  Open();
  m_panes.Pane(6).setFocus();
  ProcessEvents();
  PressKey(&m_window, Qt::Key_Space);
  PressKey(&m_window, Qt::Key_B);
  // The space bar pressed first never reached the pane; B did, which shows that the pane had the
  // focus and was receiving keys.
  EXPECT_EQ(m_panes.Pane(6).keys, std::vector<int>{Qt::Key_B});
  OpenBox();
  TypeText(QStringLiteral("a"));
  PressKey(&m_window, Qt::Key_Space);
  TypeText(QStringLiteral("b"));
  // The space is missing from the text because the box hands the key to the list instead of typing
  // it.
  EXPECT_EQ(Box().Text(), QStringLiteral("ab"));
  // The key is posted to the list's window, so it is recorded only once the queue has been
  // drained.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_list.keys, (std::vector<WPARAM>{Qt::Key_Space}));
}

// The box of the own signature types the space bar too; once it is gone, the key is swallowed
// again.
TEST_F(KivDlgSearchTest, TheSpaceBarTypesASpaceInTheSignatureBox) {
  Open();
  auto* box = new QLineEdit(&m_window);
  box->show();
  m_window.SetSignatureBox(box);
  box->setFocus();
  ProcessEvents();
  ASSERT_TRUE(box->hasFocus());
  // The space bar as the keyboard sends it: its key with its text.
  const auto pressSpace = [box] {
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(box, &space);
  };
  TypeText(QStringLiteral("a"));
  pressSpace();
  TypeText(QStringLiteral("b"));
  EXPECT_EQ(box->text(), QStringLiteral("a b"));
  // The window has to let go of the box before it is deleted below. The same key press then leaves
  // the text at "a b".
  m_window.SetSignatureBox(nullptr);
  pressSpace();
  EXPECT_EQ(box->text(), QStringLiteral("a b"));
  delete box;
}

TEST_F(KivDlgSearchTest, TheBoxPassesNavigationKeysToTheListAndTheInputMethodHidesIt) {
  Open();
  OpenBox();
  TypeText(QStringLiteral("Zh"));
  ASSERT_FALSE(m_list.hidden);
  // Sent straight to the box, since it is the box that forwards these keys; the list must get all
  // four in the order pressed.
  for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape})
    PressKey(&Box(), key);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(m_list.keys,
            (std::vector<WPARAM>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape}));
  PostMessage(m_window.GetSafeHwnd(), kMsgSearchBoxNotice, kSearchBoxHideList, 0);
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_TRUE(m_list.hidden);
}

TEST_F(KivDlgSearchTest, PastedEntriesNameKnownPeopleOnly) {
  Open();
  OpenBox();
  // Each pasted entry carries an id and a name. Id 4 is known and becomes a matched entry; 99 is
  // not, so "Eve;" stays as mere text. The line breaks between the entries do not end up in the
  // box.
  QGuiApplication::clipboard()->setText(QStringLiteral("<id>4<txt>Li Na;\n<id>99<txt>Eve;\n"));
  PressKey(&Box(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Box().GetMatchedIds(), std::vector<std::int32_t>{4});
  EXPECT_EQ(Box().Text(), QStringLiteral("Li Na;Eve;"));
}

}  // namespace
