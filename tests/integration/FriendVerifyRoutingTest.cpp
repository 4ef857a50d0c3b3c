// Friend verification between the in-process client (alice) and a second client (bob, a raw
// session) through the stand-in service, as the main window routes it: bob's request is filed
// among the verification records; alice's answers come back as results that open the friend
// dialog as a tray pop-up; and the verification windows tell alice's other device (her phone)
// which verification messages she has read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactPaneCalls.h"
#include "FriendAnswers.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "FriendRoutines.h"
#include "ProfileIni.h"
#include "RawSession.h"
#include "ReadMarkTestSupport.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "UpwardCallsRelay.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "Utf8Fields.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/dialogs/ContactDlg.h"
#include "GroupCheckListDlg.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

// The friend dialogs the main window opens, as the contact panes open them.
class FriendDialogs : public ContactPaneCalls {
 public:
  FriendDialogs() { Register(this); }
  ~FriendDialogs() override { Register(nullptr); }
  void OpenFriendDialog(std::int32_t friendId, int type, std::uint32_t requestId,
                        const QString& text, int style) override {
    OpenContactDialog(friendId, type, requestId, text, style, nullptr, nullptr);
  }
};

// The friend dialogs that exist, with their type and style.
std::vector<std::pair<int, int>> OpenDialogs() {
  std::vector<std::pair<int, int>> open;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<CContactDlg*>(widget))
      open.emplace_back(dialog->Model().Type(), dialog->Model().Style());
  return open;
}

void CloseDialogs() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<CContactDlg*>(widget)) delete dialog;
}

class FriendVerifyRouting : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    FriendPendingState::Instance() = FriendPendingState();
    m_groupWindows.Register();
  }
  void TearDown() override {
    CloseDialogs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserFolderFixture::TearDown();
  }
  // Bob asks alice; the request reaches alice's main window.
  void BobAsks(const QByteArray& text) {
    BodyBytes request;
    request.U32(9).U32(kAlice).U32(0).Bytes(AsBytes(Fitted(text, 193))).Zeros(3);
    m_bob->Send(CMDG_FRIEND_REQUEST, request.Get());
    ASSERT_TRUE(m_bob->Receive(CMDG_FRIEND_REQUEST_ANSWER));
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_NOTICE));
  }
  // The read items of the next read report alice's phone receives; empty when none comes.
  ReadItems PhoneReadItems(RawSession& phone) {
    const auto packet = phone.Receive(CMDG_READ_MARKS, 10000);
    if (!packet) return {};
    return ReadItemsOf({packet->Body(), packet->Body() + packet->BodySize()});
  }

  UpwardCallsRelay m_mainWindowCalls;
  FriendDialogs m_dialogs;
  GroupWindows m_groupWindows;
  std::unique_ptr<RawSession> m_bob;
};

}  // namespace

TEST_F(FriendVerifyRouting, ARequestIsFiledAndTheAnswersResultsOpenAsTrayPopups) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  m_bob = std::make_unique<RawSession>(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(m_bob->SignedIn());
  const QByteArray text = QStringLiteral("鲍勃 \"Bob\" 'B' 🙂").toUtf8();

  struct Case {
    std::uint16_t answer;  // alice's answer: 0 accept and add, 2 refuse
    int resultType;        // the result the main window shows
  };
  const Case cases[] = {{2, 23}, {0, 14}};
  int filed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    BobAsks(text);
    // The request is filed, counted unread and kept in friend_request.db; no dialog opens.
    ++filed;
    const auto& records = m_groupWindows.Records().Records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(filed));
    const VerifyMessage& request = records.front();
    EXPECT_EQ(request.type, 30);
    EXPECT_EQ(request.partner, static_cast<std::int32_t>(kBob));
    EXPECT_EQ(request.remark.toUtf8(), text);
    EXPECT_EQ(m_groupWindows.Records().UnreadCount(), filed);
    EXPECT_EQ(ProfileIni::GetString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"CheckMsg"_qs,
                                    u"Num"_qs, {}),
              QString::number(filed));
    EXPECT_TRUE(OpenDialogs().empty());

    // Alice answers; the service's result opens the friend dialog of the result as a tray
    // pop-up.
    AnswerFriendRequest(kBob, static_cast<std::uint32_t>(request.groupsid), 0, c.answer, QString());
    ASSERT_TRUE(m_bob->Receive(CMDG_FRIEND_REPLY_NOTICE, 10000));
    ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REPLY_ANSWER));
    EXPECT_EQ(OpenDialogs(),
              (std::vector<std::pair<int, int>>{{c.resultType, CContactDlgModel::kTrayPopup}}));
    CloseDialogs();
  }
  // Alice asks for bob, who is her friend now: the refusal opens as a tray pop-up too.
  SendFriendRequest(kBob, 0, QString());
  ASSERT_TRUE(ApplyFriendAnswer(*m_main, CMDG_FRIEND_REQUEST_ANSWER));
  EXPECT_EQ(OpenDialogs(), (std::vector<std::pair<int, int>>{{12, CContactDlgModel::kTrayPopup}}));
}

TEST_F(FriendVerifyRouting, TheVerificationWindowsReportWhatWasReadToTheOtherDevice) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession phone(m_service->LoginPort(), "alice@demo.pelquardo", "demo1234",
                   RawSession::Terminal::kPhone);
  ASSERT_TRUE(phone.SignedIn());
  constexpr std::int64_t kFriendStamp = 0x0000000100000002;
  StampList stamps({{11, {kFriendStamp, 9}}, {17, {0, 0x0000000300000004, 5}}});

  // The friend dialog, on opening: the first friend verification stamp.
  auto* dialog = new CContactDlg(static_cast<std::int32_t>(kBob), 30, 4,
                                 CContactDlgModel::kModeless, u"hi"_qs, nullptr);
  dialog->Create();
  EXPECT_EQ(PhoneReadItems(phone), (ReadItems{{11, kFriendStamp}}));
  EXPECT_TRUE(phone.Silent(CMDG_READ_MARKS));  // once
  delete dialog;

  // The verification list: every group verification stamp that is set.
  auto list = std::make_unique<CGroupCheckListDlg>(m_groupWindows.Records());
  list->Create();
  EXPECT_EQ(PhoneReadItems(phone), (ReadItems{{17, 0x0000000300000004}, {17, 5}}));
}
