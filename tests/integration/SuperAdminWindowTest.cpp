// The group administration window of the super administrator (alice) against the stand-in
// service: the service hands her every group of the organisation, the window finds a group
// whose name holds an apostrophe, lists a group's members and hands the group to another
// member, which the service confirms; a hand-over on a member list the service no longer
// holds is refused by the service and the local row is put back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "GroupRequests.h"
#include "PublicGroupCommands.h"
#include "RawSession.h"
#include "RecvThread.h"
#include "UserFolderFixture.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/dialogs/SuperAdminDlg.h"

namespace {

constexpr std::uint32_t kAlice = 1001;
constexpr std::uint32_t kBob = 1002;
constexpr std::uint32_t kErin = 1005;
constexpr std::uint32_t kPlatformTeam = 10002;  // master carol; bob and erin members

class YesPrompts : public PanePrompts {
 public:
  YesPrompts() { Register(this); }
  ~YesPrompts() override { Register(nullptr); }
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    return true;
  }
  std::optional<QString> EnterName(QWidget*, int, const QString&, bool, std::int32_t) override {
    return std::nullopt;
  }
  QStringList shown;
};

void Click(QWidget* widget, QPoint point) {
  QCursor::setPos(widget->mapToGlobal(point));
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

class SuperAdminWindow : public UserFolderFixture {
 protected:
  void SetUp() override {
    UserFolderFixture::SetUp();
    ContactInfo own;
    own.m_nId = kAlice;
    own.m_nType = 2;
    own.m_strName = QStringLiteral("alice");
    own.m_nState = 2;
    m_store.OwnRecord() = own;
  }
  // Waits for the relayed copy of a group command and applies it as the main window does;
  // the copy's bytes.
  std::optional<std::vector<std::uint8_t>> Apply(WPARAM command) {
    const auto copy = m_main->window().WaitFor(kMsgGroupPacket, command, 10000);
    if (!copy) return std::nullopt;
    HandleGroupPacket(command, PacketCopy{copy->bytes}, 0);
    return copy->bytes;
  }
  static int RowOf(CSuperAdminDlg& window, std::uint32_t sid) {
    for (int row = 0; row < window.List().GetItemCount(); ++row) {
      if (window.List().GetItemText(row, 0) == QString::number(sid)) return row;
    }
    return -1;
  }
  // Opens the hand-over window of the group and hands it to the member of the id.
  void HandOver(CSuperAdminDlg& window, std::uint32_t sid, std::uint32_t memberId) {
    window.m_childStarted = [&](CSuperAdminDlg& child) {
      for (int row = 0; row < child.List().GetItemCount(); ++row) {
        const auto item = static_cast<std::size_t>(child.List().GetItemData(row));
        if (child.Model().RowIds()[item] != static_cast<std::int32_t>(memberId)) continue;
        Click(child.List().viewport(),
              child.List().visualRect(child.List().Model().index(row, 1)).center());
      }
      const CExControl& button = child.ElementAt(CSuperAdminDlg::kHandOver);
      EXPECT_TRUE(button.m_bEnabled);
      Click(&child, QPoint(button.m_nX + button.m_nWidth / 2, button.m_nY + button.m_nHeight / 2));
      child.CloseOrHide();
    };
    window.ClickLink(RowOf(window, sid), 6);
  }

  CContactStore m_store;
  YesPrompts m_prompts;
};

TEST_F(SuperAdminWindow, SearchesListsAndHandsOverAgainstTheService) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RawSession bob(m_service->LoginPort(), "bob@demo.pelquardo");
  ASSERT_TRUE(bob.SignedIn());
  bob.Send(CMDG_GROUP_CREATE, CreateGroupBody(1, 0, QStringLiteral("Bob's team"), {}));
  ASSERT_TRUE(bob.Receive(CMDG_GROUP_CREATE_ANSWER, 10000));

  // The super administrator gets every group of the organisation, her own or not.
  m_main->window().Clear();
  RequestPublicGroups({}, 0);
  ASSERT_TRUE(Apply(CMDG_PUBLIC_GROUPS));
  auto* window = new CSuperAdminDlg(nullptr, CSuperAdminModel::kGroups, m_store,
                                    {[] { return 0; }, [](std::int32_t) {}, [] {}});
  window->Create();
  EXPECT_EQ(window->List().GetItemCount(), 3);

  window->NameBox().setText(QStringLiteral("Bob's"));
  window->Model().SearchGroups(window->NameBox().text(), {}, {});
  ASSERT_EQ(window->Model().RowCount(), 1);
  EXPECT_EQ(window->Model().Cell(0, 1), QStringLiteral("Bob's team"));
  window->ReloadGroups();
  ASSERT_GE(RowOf(*window, kPlatformTeam), 0);

  // The members of the platform team, master first.
  QStringList members;
  window->m_childStarted = [&](CSuperAdminDlg& child) {
    for (const std::int32_t id : child.Model().RowIds())
      members << QString::number(id);
    child.CloseOrHide();
  };
  window->ClickLink(RowOf(*window, kPlatformTeam), 4);
  EXPECT_EQ(members, QStringList({"1003", "1002", "1005"}));

  // Bob is handed the group: the service confirms and tells him.
  m_main->window().Clear();
  HandOver(*window, kPlatformTeam, kBob);
  const auto answer = Apply(CMDG_GROUP_SET_LEVEL_ANSWER);
  ASSERT_TRUE(answer);
  ASSERT_GE(answer->size(), 22u);
  EXPECT_EQ(LoadU16BE(answer->data() + 20), 0);  // accepted
  PublicGroupInfo row;
  ASSERT_TRUE(GetPublicGroupBySid(kPlatformTeam, row));
  EXPECT_EQ(row.master, kBob);
  EXPECT_NE(row.update_time, 0u);  // confirmed by the answer
  const auto promoted = bob.Receive(CMDG_GROUP_LEVEL_CHANGED, 10000);
  ASSERT_TRUE(promoted);
  EXPECT_EQ(LoadU32BE(promoted->Data() + 20), kBob);
  EXPECT_EQ(LoadU16BE(promoted->Data() + 24), 1);

  // Bob takes erin out; alice's copy still lists her. The service refuses to make her the
  // master and the local row is put back.
  std::vector<std::uint8_t> remove(16, 0);
  StoreU32BE(remove.data() + 4, kPlatformTeam);
  StoreU32BE(remove.data() + 8, 1);
  StoreU32BE(remove.data() + 12, kErin);
  bob.Send(CMDG_GROUP_REMOVE, remove);
  ASSERT_TRUE(bob.Receive(CMDG_GROUP_REMOVE_ANSWER, 10000));
  m_main->window().Clear();
  HandOver(*window, kPlatformTeam, kErin);
  const auto refusal = Apply(CMDG_GROUP_SET_LEVEL_ANSWER);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(LoadU16BE(refusal->data() + 20), 2);  // not a member
  ASSERT_TRUE(GetPublicGroupBySid(kPlatformTeam, row));
  EXPECT_EQ(row.master, kBob);
  EXPECT_EQ(row.is_del, 1);  // the whole row put back, still listed
  window->ReloadGroups();
  EXPECT_GE(RowOf(*window, kPlatformTeam), 0);

  window->CloseOrHide();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
