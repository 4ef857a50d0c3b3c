// The incoming-file pop-up as the program runs it over bob's conversation window: its links
// answer the offer through the window's own file card (receiving starts the transfer and asks
// bob's side to send, refusing tells him and takes the offer's notice out of the message box),
// and the pop-up goes when the window answers the offer it shows first.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatWindows.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"
#include "ContactStore.h"
#include "FileControl.h"
#include "GeneratedSkin.h"
#include "KivDlg.h"
#include "MainWindowEvents.h"
#include "MainWindowMessages.h"
#include "NewMailTipDlg.h"
#include "PostedPayload.h"
#include "QueuedRequests.h"
#include "RcvFileTipDlg.h"
#include "RecordingEngine.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TipsForMainWindow.h"
#include "TransferList.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

constexpr std::int32_t kAlice = 1001;
constexpr std::int32_t kBob = 1002;

class OfferPopupAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_account.Ready());
    SendQueue.Clear();
    GetFileTransferList().Clear();
    ContactModelCalls::Current().OwnRecord().m_nId = kAlice;
    ContactInfo bob;
    bob.m_nId = kBob;
    bob.m_strName = QStringLiteral("bob");
    bob.m_nState = 2;
    m_contacts.Model().Store().PutCached(bob);
    m_main.OpenChatWindows().OpenChatWindow(kBob, false);
    m_entry = m_main.OpenChatWindows().FindSingleChatWindow(kBob);
    ASSERT_NE(m_entry, nullptr);
    m_window = m_chatWindows.Window(m_entry->window);
    ASSERT_NE(m_window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return m_window->isVisible(); }));
  }
  void TearDown() override {
    SendQueue.Clear();
    GetFileTransferList().Clear();
  }

  // Bob offers the file: the transfer waits, the window's list shows the card, the message box
  // keeps its notice and the pop-up shows it.
  FileTipOffer Offer(std::uint32_t fileId) {
    auto task = std::make_shared<FileTransferTask>();
    task->ownId = kAlice;
    task->peerId = kBob;
    task->fileId = fileId;
    task->size = 4096;
    task->direction = 0;
    GetFileTransferList().Add(task);
    const QString path = m_dir.path() + QStringLiteral("/plan%1.txt").arg(fileId);
    m_window->Files().FileCards().AddIncomingFileItem(fileId, path, 4096, kBob, kAlice, false,
                                                      false);
    MsgBoxEntry fresh;
    fresh.type = 1;
    fresh.peerId = kBob;
    const MsgBoxEntry& entry = m_events.Events().Store().RaiseOrAddEntry(fresh, 100);
    MsgBoxItem notice;
    notice.entryId = entry.id;
    notice.itemType = 2;
    notice.fileId = static_cast<std::int32_t>(fileId);
    m_events.Events().Store().AppendItem(notice);
    FileTipOffer offer;
    offer.fileId = fileId;
    offer.path = path;
    offer.size = 4096;
    offer.senderId = kBob;
    offer.receiverId = kAlice;
    m_tips.ShowFileOffer(m_entry->key, FileTipTarget{1, kBob}, offer);
    return offer;
  }
  FileTransferItem* Card(std::uint32_t fileId) const {
    for (HTREEITEM item : m_window->Files().FilePage().FileList()->ItemsInOrder()) {
      FileTransferItem* record = m_window->Files().FilePage().FileList()->Record(item);
      if (record->fileId == fileId) return record;
    }
    return nullptr;
  }
  bool NoticeKept(std::uint32_t fileId) {
    for (const MsgBoxItem& item : m_events.Events().Store().Items())
      if (item.fileId == static_cast<std::int32_t>(fileId)) return true;
    return false;
  }
  void Click(int link) {
    CRcvFileTipDlg& tip = m_tips.OfferTip();
    const QPoint at = tip.ElementAt(link).ClientRect().center();
    MoveMouse(&tip, at);
    PressMouse(&tip, at);
    ReleaseMouse(&tip, at);
    ProcessEvents();
  }
  static std::vector<std::uint16_t> SentCommands() {
    std::vector<std::uint16_t> commands;
    for (const QueuedRequest& request : TakeQueuedRequests())
      commands.push_back(request.command);
    return commands;
  }

  SignedInAccount m_account;
  GeneratedSkin m_skin;
  RecordingEngine m_engine;
  QTemporaryDir m_dir;
  ChatWindowsForMainWindow m_chatWindows;
  MainWindowContacts m_contacts;
  MainWindowEvents m_events{m_contacts};
  CKivDlg m_main;
  TipsForMainWindow m_tips;
  const ChatWindowEntry* m_entry = nullptr;
  CChatDlg* m_window = nullptr;
};

// "接收" on the pop-up receives the file as the card's word does: the transfer runs and bob is
// asked to send (29); the pop-up stays. "拒绝" refuses the next offer: bob is told (27), the
// card reads refused, the notice leaves the message box and the pop-up goes.
TEST_F(OfferPopupAnswerTest, ThePopupsLinksAnswerTheOfferThroughTheWindow) {
  Offer(7);
  CRcvFileTipDlg& tip = m_tips.OfferTip();
  ASSERT_TRUE(tip.isVisible());
  SaveScreenshot(Grab(&tip), QStringLiteral("offer_popup_before_answer"));
  SentCommands();
  Click(CRcvFileTipDlg::kAccept);
  EXPECT_EQ(SentCommands(), std::vector<std::uint16_t>{29});
  ASSERT_NE(Card(7), nullptr);
  EXPECT_EQ(Card(7)->state, FileItemState::kRunning);
  ASSERT_EQ(m_engine.files.size(), 1u);
  EXPECT_EQ(m_engine.files[0]->fileId, 7u);
  EXPECT_TRUE(tip.isVisible());

  Offer(8);
  ASSERT_TRUE(NoticeKept(8));
  SentCommands();
  Click(CRcvFileTipDlg::kRefuse);
  EXPECT_EQ(SentCommands(), std::vector<std::uint16_t>{27});
  ASSERT_NE(Card(8), nullptr);
  EXPECT_EQ(Card(8)->state, FileItemState::kRefusedByUser);
  EXPECT_TRUE(GetFileTransferList().Find(0, kBob, 8, kAlice)->cancel.IsSet());
  EXPECT_FALSE(NoticeKept(8));
  EXPECT_TRUE(NoticeKept(7));
  EXPECT_FALSE(tip.isVisible());
}

// The window's own card answers first: the pop-up of that offer goes, whether the card
// receives or refuses it; the pop-up of another offer stays.
TEST_F(OfferPopupAnswerTest, ThePopupGoesWhenTheWindowAnswersItsOfferFirst) {
  CRcvFileTipDlg& tip = m_tips.OfferTip();
  struct Case {
    const char* what;
    int word;
  };
  const Case cases[] = {{"received", FileButton::kAccept}, {"refused", FileButton::kRefuse}};
  std::uint32_t fileId = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t other = ++fileId;
    Offer(other);
    Offer(++fileId);
    ASSERT_TRUE(tip.isVisible());
    const auto select = [&](std::uint32_t id) {
      for (HTREEITEM item : m_window->Files().FilePage().FileList()->ItemsInOrder())
        if (m_window->Files().FilePage().FileList()->Record(item)->fileId == id)
          m_window->Files().FilePage().FileList()->SelectItem(item);
    };
    // Another offer answered in the window leaves the pop-up.
    select(other);
    m_window->Files().FileCards().RunFileButton(FileButton::kRefuse);
    EXPECT_EQ(Card(other)->state, FileItemState::kRefusedByUser);
    EXPECT_TRUE(tip.isVisible());
    select(fileId);
    m_window->Files().FileCards().RunFileButton(c.word);
    EXPECT_NE(Card(fileId)->state, FileItemState::kOffered);
    EXPECT_FALSE(tip.isVisible());
  }
}

// "拒绝" on a voice invitation takes its grey notice, the inviter's at the invitation's time,
// out of the message box; a notice of another time stays.
TEST_F(OfferPopupAnswerTest, ARefusedInvitationTakesItsNoticeOutOfTheBox) {
  const QString line = QStringLiteral("对方向您发送语音邀请，请打开会话窗口进行操作。\r\n");
  CMessageBoxStore& store = m_events.Events().Store();
  for (const std::int64_t time : {1700000000, 1700000100})
    store.AddNoticeToMessageBox(line, kBob, {}, time, 1, 0, {});
  const auto kept = [&] {
    std::vector<std::int64_t> times;
    for (const MsgBoxItem& item : store.Items())
      if (item.senderId == kBob) times.push_back(item.time);
    return times;
  };
  ASSERT_EQ(kept(), (std::vector<std::int64_t>{1700000000, 1700000100}));
  m_tips.ShowInvitation(1, kBob, m_entry->key, 77, 1700000100);
  ASSERT_TRUE(m_tips.OfferTip().isVisible());
  Click(CRcvFileTipDlg::kRefuse);
  EXPECT_EQ(kept(), std::vector<std::int64_t>{1700000000});
  EXPECT_FALSE(m_tips.OfferTip().isVisible());
}

// The program's route of a new-mail notice (3126 one mail, 3127 several) ends at the new-mail
// tip, which shows the notice's account line at the corner.
TEST_F(OfferPopupAnswerTest, ANewMailNoticeShowsTheNewMailTip) {
  const QString text =
      QStringLiteral("alice@demo.pelquardo\r您有\r2\r封新邮件\r主题：周报\r发件人bob");
  PostedPayload payload(std::make_unique<QString>(text));
  ASSERT_TRUE(MainWindowRoutes().Deliver(kMsgNewMail2, 0, reinterpret_cast<LPARAM>(&payload)));
  CNewMailTipDlg* tip = m_tips.NewMailTip();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return tip->isVisible(); }));
  EXPECT_EQ(tip->Queue().Current().kind, 9);
  EXPECT_EQ(tip->Queue().Current().text, text);
  EXPECT_TRUE(tip->ElementAt(CNewMailTipDlg::kViewAll).m_bVisible);
  const QImage shown = Grab(tip);
  SaveScreenshot(shown, QStringLiteral("new_mail_tip_from_route"));
  EXPECT_TRUE(HasInk(shown, QRect(20, 15, 240, 18), QColor(65, 65, 65)));
}

}  // namespace
