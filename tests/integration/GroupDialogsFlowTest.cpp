// The public-group windows of the in-process client (alice) against the stand-in service,
// with bob on a raw session: alice creates a group in the creation dialog and is shown the
// prompt, edits its data in the data window, bob asks to join, alice approves him from the
// verification list and the service admits him; bob invites alice, she accepts from the
// verification list and its row settles; and alice joins bob's group through the join
// window. Names with quotes, CJK and emoji reach the service byte for byte, and the service
// refuses the same edit from bob.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <set>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ExEdit.h"
#include "GroupCheckListHolder.h"
#include "GroupCommands.h"
#include "GroupRequests.h"
#include "PublicGroupCommands.h"
#include "RawSession.h"
#include "RecordingPaneDialogs.h"
#include "RecvThread.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UpwardCallsRelay.h"
#include "UserFolderFixture.h"
#include "contactviews/bridges/GroupWindowMap.h"
#include "contactviews/bridges/GroupWindows.h"
#include "contactviews/dialogs/ApplyForGroupDlg.h"
#include "contactviews/dialogs/CreateGroupDlg.h"
#include "contactviews/dialogs/EditGroupDlg.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/dialogs/GroupInvitePromptDlg.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

// The service knows the two accounts by these ids. Bob's also appears as text in "1002" and
// "P1002" below, which must change along with it.
constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;

ContactInfo Person(std::int32_t id, std::int32_t state) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = QStringLiteral("P%1").arg(id);
  info.m_nState = state;
  return info;
}

// Finds the first visible top-level window of the given type, or nullptr. Hidden windows are
// passed over, so a window that was closed but not yet deleted counts as gone. The caller does not
// own the result.
template <typename Window>
Window* TopLevel() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<Window*>(widget); window != nullptr && window->isVisible())
      return window;
  return nullptr;
}

// Sends the press and release to the dialog itself, at the centre of the element's rectangle, so
// the element is hit by position and must already be laid out. The dialog has to survive the
// press, since the release goes to the same reference. Events posted by the click are run before
// returning.
void Click(CExDialog& dialog, CExControl& element) {
  const QPoint at = element.ClientRect().center();
  QMouseEvent press(QEvent::MouseButtonPress, at, dialog.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, dialog.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &release);
  QCoreApplication::processEvents();
}

// Member order matters: m_checkList is built from the records of m_windows, so m_windows has to be
// declared before it and is destroyed after it.
class GroupDialogsFlow : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    m_store.OwnRecord() = Person(kAlice, 2);
    m_store.PutCached(Person(kBob, 2));
    m_windows.Register();
  }
  // Plays the main window's part for one group packet: waits up to ten seconds for the recorded
  // copy of the command, then handles it. Returns false on a timeout. Recorded messages are not
  // cleared here, so a test calls Clear() itself where an earlier copy must not count.
  bool Apply(WPARAM command) {
    const auto copy = m_main->window().WaitFor(kMsgGroupPacket, command, 10000);
    if (!copy) return false;
    HandleGroupPacket(command, PacketCopy{copy->bytes}, 0);
    return true;
  }
  // The group's name and synopsis as the service keeps them (bob searches by number).
  std::pair<std::string, std::string> ServerCopy(RawSession& session, std::uint32_t sid) {
    BodyBytes find;
    find.U32(1).U32(sid).U16(0).Zeros(62);
    session.Send(CMDG_GROUP_FIND, find.Get());
    const auto answer = session.Receive(CMDG_GROUP_FIND_ANSWER);
    // Exactly one group must be found, and 16 bytes are the least that hold the name's length at
    // offset 12. Otherwise the pair is empty and the caller's comparison fails.
    if (!answer || answer->BodySize() < 16 || LoadU32BE(answer->Body() + 4) != 1) return {};
    const std::uint8_t* at = answer->Body() + 12;
    const std::uint32_t nameLength = LoadU32BE(at);
    std::string name(reinterpret_cast<const char*>(at + 4), nameLength);
    // The synopsis length follows the name directly, without padding: a 5-byte name starts at
    // offset 16, so the next length is read at 12 + 4 + 5 = 21.
    at += 4 + nameLength;
    const std::uint32_t synopsisLength = LoadU32BE(at);
    return {name, std::string(reinterpret_cast<const char*>(at + 4), synopsisLength)};
  }

  UpwardCallsRelay m_upward;
  GroupWindows m_windows;
  GroupCheckListHolder m_checkList{m_windows.Records()};
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
};

}  // namespace

// Each stage builds on the one before: the service's number for the created group is used for the
// edit, the join request and the final check of what bob is sent.
TEST_F(GroupDialogsFlow, AGroupIsCreatedEditedJoinedAndItsNewMemberAdmitted) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  CPublicGroupList groups(m_store, m_dialogs);
  groups.Build();

  // Created in the creation dialog.
  const QString name = QStringLiteral("研发\"核心\"群🚀");
  // CreatePublicGroup returns only with the dialog's outcome, so the input has to be queued before
  // the call and runs from the event loop while the dialog is open. A failed ASSERT in here leaves
  // just the lambda, not the test.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitUntil([] { return TopLevel<CCreateGroupDlg>() != nullptr; }));
    CCreateGroupDlg& dialog = *TopLevel<CCreateGroupDlg>();
    dialog.NameEdit()->setText(name);
    dialog.SynopsisEdit()->setPlainText(QStringLiteral("第一行\n'second' line"));
    Click(dialog, dialog.ElementAt(CCreateGroupDlg::kCreate));
  });
  QStringList told;
  GroupCommands commands([&](const QString& text) { told << text; });
  m_main->window().Clear();
  const std::optional<PublicGroupInfo> created =
      commands.CreatePublicGroup(nullptr, static_cast<std::int32_t>(kAlice), true, true);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->validate_type, 1);
  ASSERT_TRUE(Apply(CMDG_GROUP_CREATE_ANSWER));
  PublicGroupInfo row;
  // The local id finds the row. Its sid, the number the service knows the group by, is read after
  // the create answer has been applied.
  ASSERT_TRUE(GetPublicGroupById(created->id, row));
  const std::uint32_t sid = row.sid;
  ASSERT_GE(sid, 10000u);
  EXPECT_EQ(row.is_del, 1);  // shown by every list built from the table
  // Asking through bob's session compares what the service stored, not alice's local copy.
  EXPECT_EQ(ServerCopy(bob, sid),
            (std::pair<std::string, std::string>{name.toStdString(), "第一行\n'second' line"}));

  // The prompt names the group; "完成" closes it.
  CGroupInvitePromptDlg* prompt = TopLevel<CGroupInvitePromptDlg>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->Message(), QStringLiteral("群 %1 创建成功！").arg(name));
  Click(*prompt, prompt->ElementAt(CGroupInvitePromptDlg::kDone));
  // The window is looked up afresh because the prompt pointer may no longer be valid after the
  // click.
  EXPECT_TRUE(WaitUntil([] { return TopLevel<CGroupInvitePromptDlg>() == nullptr; }));

  // Bob may not edit it; alice edits it in the data window.
  BodyBytes forged;
  forged.U32(9).U32(sid).U16(0);
  forged.Bytes(std::vector<std::uint8_t>(61 + 769, 0));
  bob.Send(CMDG_GROUP_MODIFY, forged.Get());
  const auto refused = bob.Receive(CMDG_GROUP_MODIFY_ANSWER);
  ASSERT_TRUE(refused);
  EXPECT_NE(LoadU16BE(refused->Body() + 8), 0);  // no right

  // The list was last built before the group existed, so it is rebuilt before the data window is
  // given a pointer to it.
  groups.Build();
  ASSERT_TRUE(GetPublicGroupById(created->id, row));
  OpenGroupDataWindow({&m_store, &groups, nullptr}, row, static_cast<std::int32_t>(kAlice));
  auto* data = dynamic_cast<CEditGroupDlg*>(GroupWindowMap::DataWindows().Live(sid));
  ASSERT_NE(data, nullptr);
  Click(*data, data->ElementAt(CEditGroupDlg::kModify));
  ASSERT_TRUE(data->InModifyMode());
  const QString edited = QStringLiteral("產品 'QA' 群 😀");
  // The two leading spaces must not reach the service: the comparison below expects the name
  // without them.
  data->NameEdit()->setText(QStringLiteral("  ") + edited);
  data->SynopsisEdit()->setPlainText(QStringLiteral("新的简介 \"quoted\""));
  Click(*data, data->ElementAt(CEditGroupDlg::kVerify));
  Click(*data, data->ElementAt(CEditGroupDlg::kSave));
  // Waiting for the answer first ensures that the service has dealt with the edit before bob looks
  // the group up.
  ASSERT_TRUE(Apply(CMDG_GROUP_MODIFY_ANSWER));
  EXPECT_EQ(ServerCopy(bob, sid),
            (std::pair<std::string, std::string>{edited.toStdString(), "新的简介 \"quoted\""}));
  Click(*data, data->ElementAt(CEditGroupDlg::kClose));

  // Bob asks to join; alice finds the request in the verification list and approves it.
  m_main->window().Clear();
  BodyBytes join;
  join.U32(5).U32(sid);
  const std::string text = "我是 bob \"B\" 👋";
  join.Bytes(std::vector<std::uint8_t>(text.begin(), text.end()));
  // Pads the text to its 193-byte field and adds three more zero bytes. The size counts UTF-8
  // bytes, not characters: this text has 19, so 177 zeros follow and the two parts always make
  // 196. The text must not exceed 193 bytes.
  join.Zeros(193 - text.size() + 3);
  bob.Send(CMDG_GROUP_JOIN, join.Get());
  const auto pending = bob.Receive(CMDG_GROUP_JOIN_ANSWER);
  ASSERT_TRUE(pending);
  EXPECT_EQ(LoadU16BE(pending->Body() + 12), 6);  // waits for an administrator
  ASSERT_TRUE(Apply(CMDG_GROUP_JOIN_REQUEST));
  ASSERT_EQ(m_windows.Records().Records().size(), 1u);
  EXPECT_EQ(m_windows.Records().Records().front().remark, QString::fromStdString(text));
  EXPECT_EQ(m_windows.Records().UnreadCount(), 1);

  m_windows.OpenGroupCheckList();
  CGroupCheckListDlg* list = m_checkList.Window();
  ASSERT_NE(list, nullptr);
  // Opening the list marks its records as read, taking the count from 1 to 0.
  EXPECT_EQ(m_windows.Records().UnreadCount(), 0);
  ASSERT_EQ(list->List().Model().Count(), 1);
  // "同意" on the request's row.
  const QPoint accept =
      CMsgBoxListEx::LeftButton(list->List().visualRect(list->List().Model().index(0))).center();
  PressMouse(list->List().viewport(), accept);
  ReleaseMouse(list->List().viewport(), accept);
  ASSERT_TRUE(Apply(CMDG_GROUP_VERIFY_REPLY_ANSWER));
  // The answer changes the record in place: the same row 0 now has the type of an approved
  // request. The member list is updated by a separate packet, applied next.
  EXPECT_EQ(std::get<VerifyMessage>(list->List().Model().Row(0)).type, 38);
  ASSERT_TRUE(Apply(CMDG_GROUP_MEMBERS_ADDED));
  ASSERT_TRUE(GetPublicGroupById(created->id, row));
  EXPECT_TRUE(row.member.contains(QStringLiteral("1002")));
  const auto admitted = bob.Receive(CMDG_PUBLIC_GROUPS);
  ASSERT_TRUE(admitted);
  // The admitted member is sent the group's entry.
  std::uint8_t sidBytes[4];
  StoreU32BE(sidBytes, sid);
  // Looks for the number's four big-endian bytes anywhere in the body, so the entry's layout need
  // not be known; 10000, for instance, would be 00 00 27 10. A result equal to the end means they
  // are absent.
  EXPECT_NE(std::search(admitted->Body(), admitted->Body() + admitted->BodySize(), sidBytes,
                        sidBytes + 4),
            admitted->Body() + admitted->BodySize());
}

// The reverse direction: bob owns the group and alice answers. Her record goes from type 31, the
// invitation, to 36 once the service has confirmed her answer.
TEST_F(GroupDialogsFlow, AliceAcceptsBobsInvitationAndItsRowSettles) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  bob.Send(CMDG_GROUP_CREATE, CreateGroupBody(3, 1, QStringLiteral("Bob's 团队"), {}));
  const auto created = bob.Receive(CMDG_GROUP_CREATE_ANSWER);
  ASSERT_TRUE(created);
  const std::uint32_t sid = LoadU32BE(created->Body() + 4);
  ASSERT_GE(sid, 10000u);
  BodyBytes invite;
  invite.U32(4).U32(sid).U32(1).U32(kAlice);
  bob.Send(CMDG_GROUP_INVITE, invite.Get());
  const auto invited = bob.Receive(CMDG_GROUP_INVITE_ANSWER);
  ASSERT_TRUE(invited);
  EXPECT_EQ(LoadU16BE(invited->Body() + 12), 0);

  ASSERT_TRUE(Apply(CMDG_GROUP_INVITATION));
  ASSERT_EQ(m_windows.Records().Records().size(), 1u);
  EXPECT_EQ(m_windows.Records().Records().front().type, 31);
  EXPECT_EQ(m_windows.Records().Records().front().groupsid, static_cast<std::int32_t>(sid));

  m_windows.OpenGroupCheckList();
  CGroupCheckListDlg* list = m_checkList.Window();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->List().Model().Count(), 1);
  QWidget* viewport = list->List().viewport();
  // Taken while the row still has its buttons, so that the same area can be compared after they
  // are gone.
  const QRect accept =
      CMsgBoxListEx::LeftButton(list->List().visualRect(list->List().Model().index(0)));
  // The colours drawn where "同意" stands: one once the row has no buttons.
  const auto coloursAtAccept = [&] {
    QCoreApplication::processEvents();
    const QImage shot = list->grab().toImage();
    const QRect area = accept.translated(viewport->mapTo(list, QPoint(0, 0)));
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        colours.insert(shot.pixel(x, y));
    return colours.size();
  };
  // Shows that the button is really drawn there; without this, the later check for a single colour
  // could pass on an area that had always been blank.
  EXPECT_GT(coloursAtAccept(), 1u);
  PressMouse(viewport, accept.center());
  ReleaseMouse(viewport, accept.center());

  // The service admits alice and answers with the group's id; the row shows "已加入".
  ASSERT_TRUE(Apply(CMDG_GROUP_VERIFY_REPLY_ANSWER));
  EXPECT_EQ(std::get<VerifyMessage>(list->List().Model().Row(0)).type, 36);
  EXPECT_EQ(coloursAtAccept(), 1u);
  EXPECT_TRUE(bob.Receive(CMDG_GROUP_MEMBERS_ADDED));
}

// Here alice's window does the sending and bob's raw session receives the request as the group's
// owner, so no packet is applied on alice's side.
TEST_F(GroupDialogsFlow, AliceJoinsAGroupThatVerifiesThroughTheJoinWindow) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  bob.Send(CMDG_GROUP_CREATE, CreateGroupBody(3, 1, QStringLiteral("Bob's 团队"), {}));
  const auto created = bob.Receive(CMDG_GROUP_CREATE_ANSWER);
  ASSERT_TRUE(created);
  const std::uint32_t sid = LoadU32BE(created->Body() + 4);
  ASSERT_GE(sid, 10000u);

  auto* window = new CApplyForGroupDlg({&m_store, nullptr, nullptr}, false);
  window->SetGroupInfo({sid, QStringLiteral("Bob's 团队"), {}, 1, kBob, QStringLiteral("P1002")});
  window->Create();
  // The same button is used twice: the first click turns the window to its join face, where the
  // text is entered, and the second sends the request.
  Click(*window, window->ElementAt(CApplyForGroupDlg::kJoin));
  ASSERT_TRUE(window->JoinFace());
  const QString text = QStringLiteral("alice 'A' 来了 🎉");
  // The surrounding spaces are there to be trimmed: bob must receive the text without them.
  window->TextEdit()->setPlainText(QStringLiteral(" ") + text + QStringLiteral(" "));
  Click(*window, window->ElementAt(CApplyForGroupDlg::kJoin));
  const auto request = bob.Receive(CMDG_GROUP_JOIN_REQUEST, 10000);
  ASSERT_TRUE(request);
  EXPECT_EQ(LoadU32BE(request->Body() + 8), kAlice);
  // This offset counts from the start of the whole packet, unlike the one above, which counts from
  // the body. strnlen stops at the field's 193 bytes even if no zero byte ends the text.
  const char* sent = reinterpret_cast<const char*>(request->Data() + 289);
  EXPECT_EQ(QString::fromUtf8(sent, static_cast<qsizetype>(strnlen(sent, 193))), text);
}
