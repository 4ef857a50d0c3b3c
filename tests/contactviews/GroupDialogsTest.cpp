// The public-group windows offscreen over a signed-in account: the creation dialog and its
// prompt, the group data window, the join window and the verification list. Each drives the
// window with events, checks what it keeps, asks and queues, and writes a screenshot of each
// face to build/screenshots/.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

#include "ByteOrder.h"
#include "ContactDirectory.h"
#include "ContactPaneCalls.h"
#include "ContactStatements.h"
#include "ContactViewsTestSupport.h"
#include "ExEdit.h"
#include "GroupCheckListDlg.h"
#include "GroupCheckRecords.h"
#include "GroupListTestSupport.h"
#include "PaneTestSupport.h"
#include "ProfileIni.h"
#include "ReadMarkTestSupport.h"
#include "RecordingPaneDialogs.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "contactviews/bridges/GroupWindowMap.h"
#include "contactviews/dialogs/ApplyForGroupDlg.h"
#include "contactviews/dialogs/CreateGroupDlg.h"
#include "contactviews/dialogs/EditGroupDlg.h"
#include "contactviews/dialogs/GroupInvitePromptDlg.h"
#include "contactviews/dialogs/GroupPromptLayout.h"
#include "contactviews/panes/PublicGroupList.h"

namespace {

// Drives an element through the dialog's own mouse handling. Elements are not widgets, so the
// events go to the dialog at the element's centre, with a move first so that hover state precedes
// the press. Queued work is finished before the caller checks anything.
void Click(CExDialog& dialog, CExControl& element) {
  const QPoint at = element.ClientRect().center();
  MoveMouse(&dialog, at);
  PressMouse(&dialog, at);
  ReleaseMouse(&dialog, at);
  ProcessEvents();
}

void Shoot(QWidget& window, const QString& name) {
  ProcessEvents();
  const QImage shot = Grab(&window);
  // A fatal assertion in a helper only returns from the helper; the calling test goes on and is
  // marked failed.
  ASSERT_FALSE(shot.isNull());
  SaveScreenshot(shot, QStringLiteral("groupdialogs-") + name);
}

// Waits until the window that deleted itself (deleteLater) is gone.
template <typename Window>
bool Gone(const QPointer<Window>& window) {
  // Deferred deletes are sent explicitly, because outside a running event loop plain event
  // processing does not deliver them and the wait would run out. The QPointer turns null when the
  // window's destructor runs.
  return WaitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
  });
}

// Runs the modal dialog, driving it once it is shown and active.
INT_PTR RunModal(CExDialog& dialog, const std::function<void()>& drive) {
  // DoModal blocks, so the drive is queued beforehand and runs inside the dialog's own loop. The
  // captured references stay valid because this frame is still waiting there. The drive has to end
  // by closing the dialog, or DoModal does not return.
  QTimer::singleShot(0, &dialog, [&] {
    ShowActive(&dialog);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
    ProcessEvents();
    drive();
  });
  return dialog.DoModal();
}

// The text of a fixed UTF-8 field of a queued request body.
QString FieldText(const PacketBytes& packet, std::size_t offset, std::size_t size) {
  // The body begins after a 12-byte header, and the offset counts from there. The length is
  // bounded by the field size, so a text that fills its field without a terminating zero is not
  // read past its end.
  const char* start = reinterpret_cast<const char*>(packet.data() + 12 + offset);
  return QString::fromUtf8(start, static_cast<qsizetype>(strnlen(start, size)));
}

// Four people with distinct presence, which the ordering checks rely on: 1003 has state 2, 1004
// has state 1 and 1002 has state 0, offline. The shared send queue is emptied before and after, so
// a test counts only its own packets.
class GroupDialogs : public PaneFixture {
 protected:
  GroupDialogs() {
    SendQueue.Clear();
    AddContact({.id = kOwnId, .nickname = QStringLiteral("我自己"), .avatar = 3});
    AddContact({.id = 1002, .nickname = QStringLiteral("王小明"), .avatar = 5});
    AddContact({.id = 1003, .nickname = QStringLiteral("Anna Müller"), .avatar = 12});
    AddContact({.id = 1004, .nickname = QStringLiteral("李娜"), .avatar = 8});
    RebuildStore();
    m_store.ApplyPresence(1002, 0, 0);
    m_store.ApplyPresence(1003, 2, 0);
    m_store.ApplyPresence(1004, 1, 0);
  }
  ~GroupDialogs() override { SendQueue.Clear(); }

  // Returns the local row id, which is what the data window takes, and not the sid that goes into
  // requests. The name holds double quotes and the synopsis an emoji, so every window showing the
  // group also has to cope with them. A failed insert is reported but does not stop the test.
  std::int32_t InsertGroup(std::uint32_t sid, std::uint32_t master, const QString& admin,
                           std::uint16_t validate = 1) {
    PublicGroupInfo group;
    group.sid = sid;
    group.master = master;
    group.name = QStringLiteral("研发部 \"核心\" 群");
    group.synopsis = QStringLiteral("负责产品研发与测试。Weekly sync on Mondays 🚀，欢迎加入！");
    group.admin = admin;
    group.member = QStringLiteral("1001,1002,1003,1004");
    group.is_del = 1;
    group.validate_type = validate;
    group.update_time = 1;
    const std::int32_t id = InsertPublicGroup(group);
    EXPECT_GT(id, 0);
    return id;
  }

  RecordingPaneDialogs m_paneDialogs;
  // Built from the store and the dialogs, so it must be declared after m_paneDialogs.
  CPublicGroupList m_groups{m_store, m_paneDialogs};
};

}  // namespace

// Each case fills a new dialog, finishes it in its own way and compares the modal result. Blanks
// around both texts go while quotes and emoji inside stay: "  Team " would come back as "Team".
TEST_F(GroupDialogs, CreationReturnsTrimmedTextsAndTheChosenValidation) {
  struct Case {
    const char* name;
    QString typedName;
    QString typedSynopsis;
    std::function<void(CCreateGroupDlg&)> finish;
    INT_PTR result;
    QString expectName;
    QString expectSynopsis;
    // Like the expected texts, this is compared only when the dialog ends with IDOK; in the
    // cancelled cases it is a filler.
    std::uint16_t type;
    QStringList asked;
  };
  const QString emoji = QString::fromUtf8("😀");
  const std::vector<Case> cases = {
      {"Enter in the name creates with the default type",
       u"  研发\"群\""_qs + emoji + u"  "_qs,
       {},
       [](CCreateGroupDlg& d) { PressKey(&d, Qt::Key_Return); },
       IDOK,
       u"研发\"群\""_qs + emoji,
       {},
       1,
       {}},
      {"a radio and the create button",
       u"Team"_qs,
       u" 简介 "_qs,
       [](CCreateGroupDlg& d) {
         // Choosing this radio turns the default type 1 into 2, the value the join window later
         // treats as refusing everyone.
         Click(d, d.ElementAt(CCreateGroupDlg::kNobody));
         Click(d, d.ElementAt(CCreateGroupDlg::kCreate));
       },
       IDOK,
       u"Team"_qs,
       u"简介"_qs,
       2,
       {}},
      {"a name of blanks is told and the form stays; Escape cancels",
       u"   "_qs,
       {},
       [](CCreateGroupDlg& d) {
         // The blank name is caught after trimming, so three spaces count as empty. The message
         // does not end the modal loop, which is why Escape is still needed and the result is
         // IDCANCEL.
         Click(d, d.ElementAt(CCreateGroupDlg::kCreate));
         EXPECT_TRUE(d.isVisible());
         PressKey(&d, Qt::Key_Escape);
       },
       IDCANCEL,
       {},
       {},
       1,
       {u"question: 群名称不能为空！"_qs}},
      {"the close button cancels",
       u"x"_qs,
       {},
       [](CCreateGroupDlg& d) { Click(d, d.ElementAt(CCreateGroupDlg::kClose)); },
       IDCANCEL,
       {},
       {},
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded prompts belong to the fixture and would otherwise carry over into the next
    // case.
    m_prompts.asked.clear();
    CCreateGroupDlg dialog(nullptr, QString());
    const INT_PTR result = RunModal(dialog, [&] {
      dialog.NameEdit()->setText(c.typedName);
      dialog.SynopsisEdit()->setPlainText(c.typedSynopsis);
      // The focus decides what Enter does: in the name it creates the group, in the synopsis it
      // starts a new line. It is set last so that the first case really tests the name field.
      dialog.NameEdit()->setFocus();
      ProcessEvents();
      c.finish(dialog);
    });
    EXPECT_EQ(result, c.result);
    if (result == IDOK) {
      EXPECT_EQ(dialog.Name(), c.expectName);
      EXPECT_EQ(dialog.Synopsis(), c.expectSynopsis);
      EXPECT_EQ(dialog.ValidationType(), c.type);
    }
    EXPECT_EQ(m_prompts.asked, c.asked);
  }
}

// The limits count UTF-16 units, as QString::size does, and hold for typed text as well as for
// text set by code. The checks run inside the modal loop, and the final click on the create button
// ends it.
TEST_F(GroupDialogs, CreationLimitsTheTextsAndKeepsNewLinesInTheSynopsis) {
  CCreateGroupDlg dialog(nullptr, QString());
  RunModal(dialog, [&] {
    EXPECT_EQ(dialog.ElementAt(CCreateGroupDlg::kVerify).m_nCheck, 1);
    dialog.NameEdit()->setFocus();
    TypeText(u"一二三四五六七八九十一二三四五六七八九十多出"_qs);
    // Of the 22 characters typed, the last two are dropped.
    EXPECT_EQ(dialog.NameEdit()->text().size(), 20);
    // Nineteen letters plus an emoji, which takes two units, make 21. A plain cut at 20 would
    // leave half of the surrogate pair, so the whole emoji goes and 19 remain.
    dialog.NameEdit()->setText(u"abcdefghijklmnopqrs"_qs + QString::fromUtf8("😀"));
    EXPECT_EQ(dialog.NameEdit()->text(), u"abcdefghijklmnopqrs"_qs);  // no half character
    dialog.NameEdit()->setText(u"产品讨论组"_qs);
    dialog.SynopsisEdit()->setFocus();
    TypeText(u"第一行"_qs);
    PressKey(&dialog, Qt::Key_Return);
    TypeText(u"second line"_qs);
    // Enter went to the synopsis and did not trigger the create button.
    EXPECT_TRUE(dialog.isVisible());
    dialog.SynopsisEdit()->setPlainText(u"群"_qs.repeated(300));
    // The setter is given 300 characters, so the limit cannot rest on key handling alone.
    EXPECT_EQ(dialog.SynopsisEdit()->toPlainText().size(), 256);
    dialog.SynopsisEdit()->setPlainText(u"第一行\nsecond line: 产品讨论与需求评审"_qs);
    Shoot(dialog, u"create"_qs);
    const QImage shot = Grab(&dialog);
    // The title and the buttons' texts are drawn.
    EXPECT_TRUE(HasInk(shot, QRect(20, 10, 80, 25), ColorFromRef(g_skinColors.qcolor[5]),
                       shot.pixelColor(14, 22)));
    Click(dialog, dialog.ElementAt(CCreateGroupDlg::kCreate));
  });
  // Trimming touches only the ends; the line break inside the text survives.
  EXPECT_EQ(dialog.Synopsis(), u"第一行\nsecond line: 产品讨论与需求评审"_qs);
}

TEST_F(GroupDialogs, ThePromptWrapsTheNameAndAddsMembersOnEnter) {
  std::vector<std::int32_t> added;
  auto* prompt =
      new CGroupInvitePromptDlg(7, u"研发部"_qs, [&](std::int32_t id) { added.push_back(id); });
  // The prompt deletes itself after closing, so the raw pointer must not be used after the key
  // press. The QPointer is what tells that it has gone.
  QPointer<CGroupInvitePromptDlg> watched(prompt);
  prompt->Create();
  ShowActive(prompt);
  EXPECT_EQ(prompt->windowTitle(), u"群 研发部 创建成功！"_qs);
  ASSERT_EQ(prompt->Lines().size(), 1u);
  Shoot(*prompt, u"created-prompt"_qs);
  PressKey(prompt, Qt::Key_Return);
  EXPECT_TRUE(Gone(watched));
  // Enter calls back with the group id given to the constructor, exactly once.
  EXPECT_EQ(added, std::vector<std::int32_t>{7});

  // A name that needs five lines: four are drawn, the fourth cut short with an ellipsis.
  auto* longPrompt = new CGroupInvitePromptDlg(8, u"很长的群名称"_qs.repeated(20),
                                               [&](std::int32_t id) { added.push_back(id); });
  watched = longPrompt;
  longPrompt->Create();
  ShowActive(longPrompt);
  EXPECT_GE(longPrompt->Lines().size(), 5u);
  // Five lines are asked for at width 370 and four rectangles come back. QRect::right() is left
  // plus width minus one, hence the extra 1: the first line ends at 334 + 20 = 354 and the fourth
  // at 334, which makes it the shorter one.
  const std::vector<QRect> rects = PromptLineRects(5, 370);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[3].right(), 370 - 35 - 1);
  EXPECT_EQ(rects[0].right(), 370 - 15 - 1);
  Shoot(*longPrompt, u"created-prompt-long"_qs);
  PressKey(longPrompt, Qt::Key_Escape);
  EXPECT_TRUE(Gone(watched));
  EXPECT_EQ(added, std::vector<std::int32_t>{7});  // Escape adds nobody
}

TEST_F(GroupDialogs, TheDataWindowShowsThePeopleAndSavesOnlyForItsAdministrators) {
  // The signed-in user is the master, which opens modify mode. Type 3 is chosen because the window
  // has no radio of its own for it.
  const std::int32_t id = InsertGroup(10001, kOwnId, u"1002,1003,1004"_qs, 3);
  auto* window = new CEditGroupDlg(m_store, &m_groups, &m_host);
  QPointer<CEditGroupDlg> watched(window);
  window->SetGroup(id, 0, 0, {}, {});
  window->Create();
  ShowActive(window);
  EXPECT_EQ(window->windowTitle(), u"群资料"_qs);
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kIdValue).GetText(), u"10001"_qs);
  // The master, then the administrators online first.
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kFirstName).GetText(), u"我自己"_qs);
  // Anna has state 2 and comes first among the administrators although the stored list starts with
  // 1002. 1002 is offline and therefore takes the last place, index 3.
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kFirstName + 1).GetText(), u"Anna Müller"_qs);
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kFirstName + 3).GetText(), u"王小明"_qs);
  // One master and three administrators fill four slots; the unused ones are hidden.
  EXPECT_FALSE(window->ElementAt(CEditGroupDlg::kFirstName + 4).m_bVisible);
  EXPECT_TRUE(window->ElementAt(CEditGroupDlg::kAdminLabel).m_bVisible);
  Shoot(*window, u"data-view"_qs);

  Click(*window, window->ElementAt(CEditGroupDlg::kModify));
  ASSERT_TRUE(window->InModifyMode());
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kModify).GetText(), u"退出修改"_qs);
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kVerify).m_nCheck, 1);  // type 3 shows as 1
  Shoot(*window, u"data-modify"_qs);

  window->NameEdit()->setText(u"  "_qs);
  Click(*window, window->ElementAt(CEditGroupDlg::kSave));
  EXPECT_EQ(m_prompts.asked, QStringList{u"question: 群名称不能为空！"_qs});
  EXPECT_TRUE(window->InModifyMode());
  // The blank name is refused before anything is queued, and the window stays in modify mode so
  // the user can correct it.
  EXPECT_TRUE(TakeQueuedPackets().empty());

  m_groups.Build();
  window->NameEdit()->setText(u" 新名字 \"测试\" 🚀 "_qs);
  Click(*window, window->ElementAt(CEditGroupDlg::kAnyone));
  Click(*window, window->ElementAt(CEditGroupDlg::kSave));
  EXPECT_FALSE(window->InModifyMode());
  // The view face shows the trimmed new name at once, without waiting for an answer from the
  // server.
  EXPECT_EQ(window->ElementAt(CEditGroupDlg::kNameValue).GetText(), u"新名字 \"测试\" 🚀"_qs);
  const std::vector<PacketBytes> sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_MODIFY);
  // After the header, the body carries the group's sid at 4, the validation type in two bytes at 8
  // and the name in a 61-byte field at 10. Numbers are big-endian. The sid is 10001, not the local
  // row id given to SetGroup.
  EXPECT_EQ(LoadU32BE(sent[0].data() + 12 + 4), 10001u);
  // The click on kAnyone chose type 0, replacing the type 3 the group was stored with.
  EXPECT_EQ(LoadU16BE(sent[0].data() + 12 + 8), 0);
  EXPECT_EQ(FieldText(sent[0], 10, 61), u"新名字 \"测试\" 🚀"_qs);
  Click(*window, window->ElementAt(CEditGroupDlg::kClose));
  EXPECT_TRUE(Gone(watched));
}

// The group belongs to 1002 and has an empty administrator list, so only the master's slot is
// filled. The member restriction is set before Create, and the modify button must already be
// disabled when the window appears.
TEST_F(GroupDialogs, AMemberCannotReachModifyModeAndAGroupWithoutAdministratorsHidesTheLabel) {
  const std::int32_t id = InsertGroup(10002, 1002, QString());
  auto* window = new CEditGroupDlg(m_store, &m_groups, &m_host);
  window->SetGroup(id, 0, 0, {}, {});
  window->SetMemberOnly(true);
  window->Create();
  ShowActive(window);
  EXPECT_FALSE(window->ElementAt(CEditGroupDlg::kModify).m_bEnabled);
  // The click goes through the normal mouse path, so it proves that a disabled element also
  // ignores input and is not merely drawn grey.
  Click(*window, window->ElementAt(CEditGroupDlg::kModify));
  EXPECT_FALSE(window->InModifyMode());
  EXPECT_FALSE(window->ElementAt(CEditGroupDlg::kAdminLabel).m_bVisible);
  EXPECT_FALSE(window->ElementAt(CEditGroupDlg::kFirstName + 1).m_bVisible);
  Shoot(*window, u"data-member"_qs);
  // The group's picture and the owner's avatar are round: their corners show what lies
  // behind them (the title band, the people's panel), not the pictures' white or a block.
  const QImage shot = Grab(window);
  const QRect picture = window->ElementAt(CEditGroupDlg::kPicture).ClientRect();
  const QRect avatar = window->ElementAt(CEditGroupDlg::kFirstAvatar).ClientRect();
  // Compares a pixel just inside the picture's corner with one three pixels above its top edge.
  // Equal colours mean the band shows through the rounded corner.
  EXPECT_EQ(shot.pixelColor(picture.topLeft() + QPoint(2, 2)),
            shot.pixelColor(picture.topLeft() + QPoint(2, -3)));
  EXPECT_EQ(shot.pixelColor(avatar.topLeft() + QPoint(1, 1)), QColor(244, 244, 244));
  // Guards the corner check: had the avatar not been drawn at all, the corner would show the panel
  // colour too.
  EXPECT_NE(shot.pixelColor(avatar.center()), QColor(244, 244, 244));
  Click(*window, window->ElementAt(CEditGroupDlg::kFirstName));
  EXPECT_TRUE(m_host.calls.contains(u"card 1002"_qs)) << m_host.calls.join(u'|').toStdString();
  // This window was never closed, so it has not deleted itself and the test must do it.
  delete window;
}

// The validation type decides what the join button does: 0 sends at once, 2 refuses with a
// message, and 1 first asks for a text. The same info is reused with only the type changed, so the
// differences come from that value.
TEST_F(GroupDialogs, JoiningFollowsTheGroupsValidation) {
  GroupApplyInfo info{10010, u"开放群 Open"_qs, u"任何人都可以加入。Anyone may join."_qs, 0,
                      1002,  u"王小明"_qs};
  const GroupDialogContext context{&m_store, &m_groups, &m_host};
  // Anyone may join: an empty text at once, and the window closes.
  auto* open = new CApplyForGroupDlg(context, false);
  QPointer<CApplyForGroupDlg> watched(open);
  open->SetGroupInfo(info);
  open->Create();
  ShowActive(open);
  EXPECT_EQ(open->windowTitle(), u"查看群"_qs);
  Shoot(*open, u"join-view"_qs);
  Click(*open, open->ElementAt(CApplyForGroupDlg::kJoin));
  EXPECT_TRUE(Gone(watched));
  std::vector<PacketBytes> sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_JOIN);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 12 + 4), 10010u);
  // The request has the group's sid at body offset 4 and the applicant's text at 8, in a field of
  // 193 bytes. Without verification the text is empty.
  EXPECT_EQ(FieldText(sent[0], 8, 193), QString());

  // Nobody may join: told, nothing sent, the window stays.
  info.validateType = 2;
  CApplyForGroupDlg closed(context, false);
  // The dialog lives on the stack, so Qt must not delete it when it closes.
  closed.setAttribute(Qt::WA_DeleteOnClose, false);
  closed.SetGroupInfo(info);
  closed.Create();
  Click(closed, closed.ElementAt(CApplyForGroupDlg::kJoin));
  EXPECT_EQ(m_prompts.asked, QStringList{u"question: 该群拒绝任何人的加入。"_qs});
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_TRUE(closed.isVisible());

  // Verification: the first click turns to the join face, the second sends the trimmed text.
  info.validateType = 1;
  auto* verify = new CApplyForGroupDlg(context, false);
  watched = verify;
  verify->SetGroupInfo(info);
  verify->Create();
  ShowActive(verify);
  Click(*verify, verify->ElementAt(CApplyForGroupDlg::kJoin));
  ASSERT_TRUE(verify->JoinFace());
  EXPECT_TRUE(TakeQueuedPackets().empty());
  EXPECT_EQ(verify->windowTitle(), u"加入群"_qs);
  // Turning to the join face resizes the window and moves the button. The second click must
  // therefore ask the element for its rectangle again; the old position would miss it.
  EXPECT_EQ(verify->size(), QSize(430, 340));
  EXPECT_EQ(verify->ElementAt(CApplyForGroupDlg::kJoin).ClientRect().topLeft(), QPoint(336, 298));
  verify->TextEdit()->setPlainText(u"  我是研发部的\"小王\" 🙂  "_qs);
  Shoot(*verify, u"join-form"_qs);
  Click(*verify, verify->ElementAt(CApplyForGroupDlg::kJoin));
  EXPECT_TRUE(Gone(watched));
  sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  // Only the outer blanks are trimmed; the quotes and the emoji reach the packet as UTF-8.
  EXPECT_EQ(FieldText(sent[0], 8, 193), u"我是研发部的\"小王\" 🙂"_qs);
}

// Membership decides which window opens: 10020 is in the built group list and gets the data
// window, 10021 is not and gets the view window. Each kind is tracked in its own map by sid, which
// is how a second request finds the open window.
TEST_F(GroupDialogs, AFoundGroupOpensItsDataViewOrJoinWindowOnce) {
  InsertGroup(10020, 1002, {});  // the user is a member
  // The list has to be built after the insert, or it would not know the group and both cases would
  // look like strangers' groups.
  m_groups.Build();
  const GroupDialogContext context{&m_store, &m_groups, &m_host};
  struct Case {
    std::uint32_t sid;
    bool dataWindow;  // else the view window
  };
  const Case cases[] = {{10020, true}, {10021, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sid);
    const GroupApplyInfo info{c.sid, u"群"_qs, {}, 1, 1002, u"王小明"_qs};
    CApplyForGroupDlg::OpenFoundGroup(context, info);
    GroupWindowMap& opened =
        c.dataWindow ? GroupWindowMap::DataWindows() : GroupWindowMap::ViewWindows();
    QPointer<QWidget> window = opened.Live(c.sid);
    ASSERT_FALSE(window.isNull());
    // The window must be entered in one map only, or a later lookup could raise the wrong kind.
    EXPECT_EQ(
        (c.dataWindow ? GroupWindowMap::ViewWindows() : GroupWindowMap::DataWindows()).Live(c.sid),
        nullptr);
    // A second look raises the same window.
    CApplyForGroupDlg::OpenFoundGroup(context, info);
    // Comparing pointers shows that the window was reused, not closed and replaced by a similar
    // one.
    EXPECT_EQ(opened.Live(c.sid), window.data());
    delete window.data();
  }

  // Validation 1: the join face, shown, not entered among the view windows.
  const GroupApplyInfo verified{10022, u"验证群"_qs, {}, 1, 1002, u"王小明"_qs};
  QPointer<CApplyForGroupDlg> join = CApplyForGroupDlg::OpenJoinWindow(context, verified);
  ASSERT_FALSE(join.isNull());
  EXPECT_TRUE(join->JoinFace());
  EXPECT_TRUE(join->isVisible());
  EXPECT_EQ(GroupWindowMap::ViewWindows().Live(10022), nullptr);
  delete join.data();
}

// The state is changed directly in the store and the dialog is not told. The button has to follow
// by itself in both directions, so the checks wait for it instead of reading it at once.
TEST_F(GroupDialogs, TheJoinFaceWaitsForSignInBeforeItsButtonWorks) {
  const GroupApplyInfo info{10011, u"验证群"_qs, {}, 1, 1002, u"王小明"_qs};
  CApplyForGroupDlg dialog({&m_store, &m_groups, &m_host}, true);
  dialog.setAttribute(Qt::WA_DeleteOnClose, false);
  dialog.SetGroupInfo(info);
  m_store.OwnRecord().m_nState = 0;
  dialog.Create();
  EXPECT_FALSE(dialog.ElementAt(CApplyForGroupDlg::kJoin).m_bEnabled);
  m_store.OwnRecord().m_nState = 2;
  EXPECT_TRUE(WaitUntil([&] { return dialog.ElementAt(CApplyForGroupDlg::kJoin).m_bEnabled; }));
  m_store.OwnRecord().m_nState = 0;
  EXPECT_TRUE(WaitUntil([&] { return !dialog.ElementAt(CApplyForGroupDlg::kJoin).m_bEnabled; }));
  Shoot(dialog, u"join-form-offline"_qs);
}

TEST_F(GroupDialogs, TheVerificationListClearsTheCountAndAnswersARequestByItsKey) {
  CGroupCheckRecords records;
  GroupVerifyFields request;
  request.groupSid = 10001;
  request.operatorId = 1002;
  request.requestId = 4321;
  request.operatorName = u"王小明"_qs;
  request.groupName = u"研发部 \"核心\" 群"_qs;
  request.text = u"我是新来的同事，请通过 🙂"_qs;
  records.File(CGroupCheckRecords::kJoinRequest, request, 1700000000);
  GroupVerifyFields older = request;
  older.operatorId = 1003;
  older.operatorName = u"Anna Müller"_qs;
  older.requestId = 4320;
  older.text = QString();
  // Filed second but with an earlier time, so it must end up below the first: the order comes from
  // the time, not from the filing.
  records.File(CGroupCheckRecords::kJoinRequest, older, 1699990000);
  // This settles request 4320, which leaves 4321 as the row still waiting for an answer.
  records.HandleCheckResult(0, 4320, 1, 0);  // refused already

  auto* list = new CGroupCheckListDlg(records);
  QPointer<CGroupCheckListDlg> watched(list);
  // The records outlive the list, which deletes itself on closing. The QPointer is checked on each
  // change so that a late notification does not reach a dead window.
  records.SetChanged([&] {
    if (watched) watched->RefreshCheckMessages();
  });
  list->Create();
  ShowActive(list);
  // Opening the window counts as having looked: the count falls to zero in memory and is also
  // written to the user's ini file, so both places are checked.
  EXPECT_EQ(records.UnreadCount(), 0);
  EXPECT_EQ(ProfileIni::GetString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"CheckMsg"_qs,
                                  u"Num"_qs, {}),
            u"0"_qs);
  const auto record = [&](int row) {
    return std::get<VerifyMessage>(list->List().Model().Row(row));
  };
  ASSERT_EQ(list->List().Model().Count(), 2);
  EXPECT_EQ(record(0).reqid, 4321);  // newest first
  Shoot(*list, u"check-list"_qs);

  // A click on "同意" of the first row answers its request key, once.
  const QRect row = list->List().visualRect(list->List().Model().index(0));
  const QRect accept = CMsgBoxListEx::LeftButton(row);
  QWidget* viewport = list->List().viewport();
  // The answered row waits for the server's result, so its button can be hit again. The second
  // click must not queue a second reply.
  for (int click = 0; click < 2; ++click) {
    PressMouse(viewport, accept.center());
    ReleaseMouse(viewport, accept.center());
    ProcessEvents();
  }
  const std::vector<PacketBytes> sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_VERIFY_REPLY);
  // For a join request the reply carries the request id at body offset 4. The two bytes at 8 hold
  // the answer, 0 for accepting.
  EXPECT_EQ(LoadU32BE(sent[0].data() + 12 + 4), 4321u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 12 + 8), 0);
  EXPECT_FALSE(list->AnswerRecord(record(0), 0));  // answered once only

  // The server's result settles the row.
  EXPECT_TRUE(records.ApplyAnswerResult(0, 4321, 0));
  EXPECT_EQ(record(0).type, CGroupCheckRecords::kJoinApproved);
  Shoot(*list, u"check-list-answered"_qs);
  Click(*list, list->ElementAt(CGroupCheckListDlg::kClose));
  EXPECT_TRUE(Gone(watched));
}

// Invitations are keyed by their group's id, join requests by their request id. The two ids differ
// here, 10001 and 4321, so using the wrong one is noticed both in the reply and when the result is
// matched.
TEST_F(GroupDialogs, AnAcceptedInvitationIsAnsweredByItsGroupAndItsRowSettles) {
  CGroupCheckRecords records;
  GroupVerifyFields invitation;
  invitation.groupSid = 10001;
  invitation.partnerId = 1001;
  invitation.operatorId = 1002;
  invitation.requestId = 4321;
  invitation.operatorName = u"王小明"_qs;
  invitation.groupName = u"研发部 \"核心\" 群"_qs;
  records.File(CGroupCheckRecords::kInvitation, invitation, 1700000000);

  auto* list = new CGroupCheckListDlg(records);
  QPointer<CGroupCheckListDlg> watched(list);
  records.SetChanged([&] {
    if (watched) watched->RefreshCheckMessages();
  });
  list->Create();
  ShowActive(list);
  const auto type = [&] { return std::get<VerifyMessage>(list->List().Model().Row(0)).type; };
  QWidget* viewport = list->List().viewport();
  // Taken once, while the buttons are there, so that the same spot can be inspected and clicked
  // after they have gone.
  const QRect accept =
      CMsgBoxListEx::LeftButton(list->List().visualRect(list->List().Model().index(0)));
  // The colours drawn where the row's "同意" button stands: one once the row has no buttons.
  const auto coloursAtAccept = [&] {
    ProcessEvents();
    const QImage shot = Grab(list);
    // Row rectangles are in the viewport's coordinates but the picture is of the whole window, so
    // the area is shifted first. bottom() and right() name the last pixel inside, which is why the
    // loops below include them.
    const QRect area = accept.translated(viewport->mapTo(list, QPoint(0, 0)));
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        colours.insert(shot.pixel(x, y));
    return colours.size();
  };
  const auto clickAccept = [&] {
    PressMouse(viewport, accept.center());
    ReleaseMouse(viewport, accept.center());
    ProcessEvents();
  };
  EXPECT_GT(coloursAtAccept(), 1u);

  // "同意" answers the invitation with the group's id, once.
  clickAccept();
  // The row is still an unsettled invitation after the first click, so this one tests that the
  // answer is remembered.
  clickAccept();
  const std::vector<PacketBytes> sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_VERIFY_REPLY);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 12 + 4), 10001u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 12 + 8), 0);

  // A result for an id no answer went out with (the invitation's request key, another group)
  // changes nothing.
  for (const std::uint32_t unknown : {4321u, 10002u}) {
    // A result is matched against the answers that went out. Neither id was sent as an
    // invitation's answer, so both are refused and the row keeps its type.
    EXPECT_FALSE(records.ApplyAnswerResult(1, unknown, 0));
    EXPECT_EQ(type(), CGroupCheckRecords::kInvitation);
  }
  EXPECT_GT(coloursAtAccept(), 1u);

  // The service's result for the group: the user is a member, the row says so and has no
  // buttons, and a click where "同意" stood sends nothing.
  EXPECT_TRUE(records.ApplyAnswerResult(1, 10001, 0));
  EXPECT_EQ(type(), CGroupCheckRecords::kInvitationSettled);
  // One single colour means that only the background is left there; neither a button nor a text is
  // drawn.
  EXPECT_EQ(coloursAtAccept(), 1u);
  Shoot(*list, u"check-list-invitation-joined"_qs);
  clickAccept();
  EXPECT_TRUE(TakeQueuedPackets().empty());
  Click(*list, list->ElementAt(CGroupCheckListDlg::kClose));
  EXPECT_TRUE(Gone(watched));
}

// Request ids run from 1 to 4 with times 100 to 103, so newest first reads 4, 3, 2, 1. The
// sequence is compared whole, which catches duplicates and leftovers as well as a wrong order.
TEST_F(GroupDialogs, TheVerificationListShowsExactlyTheRecordsNewestFirst) {
  CGroupCheckRecords records;
  GroupVerifyFields request;
  request.groupSid = 10001;
  request.operatorName = u"用户"_qs;
  request.groupName = u"研发群"_qs;
  for (std::uint32_t i = 0; i < 4; ++i) {
    request.operatorId = 1002 + i;
    request.requestId = 1 + i;
    records.File(CGroupCheckRecords::kJoinRequest, request, 100 + i);
  }
  CGroupCheckListDlg list(records);
  // Watches the model's signals and indexes through every change and aborts on an inconsistency,
  // such as rows removed without the matching begin and end calls.
  QAbstractItemModelTester tester(&list.List().Model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The list is captured by reference without a guard and is destroyed before the records, so the
  // callback is removed at the end of the test.
  records.SetChanged([&] { list.RefreshCheckMessages(); });
  list.Create();
  const auto keys = [&] {
    std::vector<std::int32_t> shown;
    for (int row = 0; row < list.List().Model().Count(); ++row)
      shown.push_back(std::get<VerifyMessage>(list.List().Model().Row(row)).reqid);
    return shown;
  };
  EXPECT_EQ(keys(), (std::vector<std::int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(list.List().Model().data(list.List().Model().index(0), Qt::DisplayRole).toString(),
            u"用户申请加入您所在的群 研发群"_qs);
  // Two records go: the list shows exactly the others, still newest first.
  for (std::int32_t key : {4, 2})
    for (const VerifyMessage& kept : records.Records())
      if (kept.reqid == key) {
        // The loop is left right after the dismissal, so it does not go on over records that have
        // just changed.
        records.Dismiss(kept);
        break;
      }
  // Dismissing notifies the list through the callback; nothing here refreshes it by hand.
  EXPECT_EQ(keys(), (std::vector<std::int32_t>{3, 1}));
  records.SetChanged({});
}

// Accepting and ignoring start from two invitations to one group that differ in key and time only.
// Key 72 is the later one and takes row 0, leaving 71 for row 1. The group's id, not either key,
// must appear in the reply.
TEST_F(GroupDialogs, AnInvitationIsAcceptedByItsGroupOrIgnoredWithoutAWordToTheServer) {
  CGroupCheckRecords records;
  GroupVerifyFields invitation;
  invitation.groupSid = 10007;
  invitation.partnerId = kOwnId;
  invitation.operatorId = 1002;
  invitation.operatorName = u"王小明"_qs;
  invitation.groupName = u"测试群"_qs;
  for (std::uint32_t key : {71u, 72u}) {
    invitation.requestId = key;
    records.File(CGroupCheckRecords::kInvitation, invitation, 1700000000 + key);
  }
  CGroupCheckListDlg list(records);
  records.SetChanged([&] { list.RefreshCheckMessages(); });
  list.Create();
  ShowActive(&list);
  ASSERT_EQ(list.List().Model().Count(), 2);
  const auto row = [&](int at) { return list.List().visualRect(list.List().Model().index(at)); };
  const auto press = [&](const QRect& button) {
    PressMouse(list.List().viewport(), button.center());
    ReleaseMouse(list.List().viewport(), button.center());
    ProcessEvents();
  };
  // Whatever was queued while the window opened is dropped, so the counts below cover the button
  // presses alone.
  SendQueue.Clear();
  // "同意" on the newest invitation answers with its group's id.
  press(CMsgBoxListEx::LeftButton(row(0)));
  std::vector<PacketBytes> sent = TakeQueuedPackets();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 2), CMDG_GROUP_VERIFY_REPLY);
  EXPECT_EQ(LoadU32BE(sent[0].data() + 12 + 4), 10007u);
  EXPECT_EQ(LoadU16BE(sent[0].data() + 12 + 8), 0);

  // "忽略" on the other: nothing sent, the record and its row become "已忽略" (35).
  const QRect ignored = row(1);
  const QImage before = list.List().viewport()->grab().toImage();
  press(CMsgBoxListEx::RightButton(ignored));
  EXPECT_TRUE(TakeQueuedPackets().empty());
  const VerifyMessage shown = std::get<VerifyMessage>(list.List().Model().Row(1));
  EXPECT_EQ(shown.type, 35);
  EXPECT_EQ(shown.reqid, 71);
  // Read from the table by the record's id, independently of the model, to show that the new state
  // was stored and not just displayed.
  EXPECT_EQ(SignedInAccount::QueryInt(UserFolders::MainDbPath(),
                                      u"select type from friendlog where id=?"_qs, {shown.id}),
            35);
  // The buttons give way to the status, drawn right of x 450.
  const QImage after = list.List().viewport()->grab().toImage();
  EXPECT_NE(before.copy(CMsgBoxListEx::LeftButton(ignored)),
            after.copy(CMsgBoxListEx::LeftButton(ignored)));
  // The area runs from x 450 to 20 pixels before the row's right edge, since 450 plus the width
  // less 470 is the width less 20.
  EXPECT_TRUE(HasInk(after, QRect(450, ignored.top() + 35, ignored.width() - 470, 40),
                     ColorFromRef(0x333333), ColorFromRef(list.List().m_background)));
  Shoot(list, u"check-list-ignored"_qs);
  records.SetChanged({});
}

// Opening the list and bringing it forward must each report the read stamps and repaint the recent
// pane once. The repaint is expected even when there is no stamp to report, because the count is
// reset all the same.
TEST_F(GroupDialogs, TheVerificationListReportsEveryGroupVerificationStampReadWhenLookedAt) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> groupStamps;  // kind 17, in the list's order
    ReadItems sent;
  };
  const Case cases[] = {
      {"every stamp that is set",
       {0x7FFFFFFF00000001, 0, 42},
       {{17, 0x7FFFFFFF00000001}, {17, 42}}},
      {"no stamp set: no report", {0, 0}, {}},
      {"no stamp of the kind: no report", {}, {}},
  };
  // The recent pane's verification entry shows the count: it repaints at each reset.
  struct RecentPane : ContactPaneCalls {
    int repaints = 0;
    void RepaintRecentList() override { ++repaints; }
  } recent;
  // Registration keeps a plain pointer to a local object, so it has to be withdrawn before the
  // test returns.
  ContactPaneCalls::Register(&recent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recent.repaints = 0;
    // Friend verification stamps never go with the list's report.
    StampList stamps({{17, c.groupStamps}, {11, {555}}});
    CGroupCheckRecords records;
    auto list = std::make_unique<CGroupCheckListDlg>(records);
    list->Create();
    EXPECT_EQ(ReadItemsSent(), c.sent) << "opened";
    EXPECT_EQ(recent.repaints, 1);
    // Brought forward again, the list reports once more.
    list->ResetCheckMessageCount();
    // The same items are expected again, not twice as many, so each reading covers only what was
    // sent since the one before.
    EXPECT_EQ(ReadItemsSent(), c.sent) << "brought forward";
    EXPECT_EQ(recent.repaints, 2);
  }
  ContactPaneCalls::Register(nullptr);
}

// Friend events and group requests share one list, ordered by time across both sorts. The group
// request is filed first but has the earliest time, so it takes the last row.
TEST_F(GroupDialogs, TheVerificationListShowsFriendMessagesAsTheFriendDialogWordsThem) {
  m_store.PutCached(Person(1002, u"王小明"_qs, 2));
  // The friend events carry only a contact id. The name in their rows has to be looked up, so the
  // person is cached and the store registered before anything is filed, and unregistered before
  // the store goes away.
  ContactDirectory::Register(&m_store);
  CGroupCheckRecords records;
  records.File(
      CGroupCheckRecords::kJoinRequest,
      [] {
        GroupVerifyFields request;
        request.groupSid = 10001;
        request.operatorId = 1003;
        request.requestId = 4321;
        request.operatorName = u"Anna Müller"_qs;
        request.groupName = u"研发部"_qs;
        return request;
      }(),
      1699990000);
  FriendVerifyEvent asked;
  asked.contactId = 1002;
  asked.type = 30;
  asked.requestId = 41;
  asked.time = 1700000000;
  asked.text = u"我是新来的同事 \"小王\" 🙂"_qs;
  ASSERT_TRUE(records.FileFriendMessage(asked));
  // Copies the request's contact and id but has another type, 16 instead of 30. It is kept as a
  // record of its own, which makes three rows, and the later time puts it on top.
  FriendVerifyEvent accepted = asked;
  accepted.type = 16;
  accepted.time = 1700000100;
  accepted.text.clear();
  ASSERT_TRUE(records.FileFriendMessage(accepted));

  auto list = std::make_unique<CGroupCheckListDlg>(records);
  list->Create();
  ShowActive(list.get());
  ASSERT_EQ(list->List().Model().Count(), 3);
  const auto text = [&](int row) {
    return list->List().Model().data(list->List().Model().index(row), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(text(0), u"王小明 接受了您的添加请求并添加您为好友"_qs);
  EXPECT_EQ(text(1), u"王小明 请求添加您为好友"_qs);
  EXPECT_EQ(text(2), u"Anna Müller申请加入您所在的群 研发部"_qs);
  Shoot(*list, u"check-list-friends"_qs);
  ContactDirectory::Register(nullptr);
}
