/*
 * Turns what a contact pane does into plain text that a test can compare. The host appends a line
 * to calls for a request made of the main window, the prompts append what was asked and answer
 * from queues the test fills, and the fixture supplies the signed-in account, the contact table,
 * the store and the panes. A test adds its rows first, then calls RebuildStore, which reads the
 * table, and then MakePane, which fills its list from that store.
 */
#include "PaneTestSupport.h"

#include <algorithm>

#include "SignInValues.h"
#include "SkinFiles.h"
#include "SkinTestSupport.h"
#include "contactviews/trees/TreeItems.h"

namespace {

// Keeps the caller's order and any duplicates, so a test sees exactly what the pane passed: {5, 3}
// gives "5,3", and an empty list gives an empty string.
QString Ids(const std::vector<std::int32_t>& ids) {
  QStringList parts;
  for (std::int32_t id : ids)
    parts << QString::number(id);
  return parts.join(QLatin1Char(','));
}

}  // namespace

bool RecordingPaneHost::OpenContactConversation(const ContactInfo& contact) {
  calls << QStringLiteral("conversation %1").arg(contact.m_nId);
  // A fixed answer set by the test; it is not derived from unread.
  return oneUnreadConversation;
}

void RecordingPaneHost::OpenChatWindow(std::int32_t contactId, bool chooseFiles) {
  calls << QStringLiteral("chat %1%2").arg(contactId).arg(chooseFiles ? " files" : "");
}

HWND RecordingPaneHost::StartMultiChat(bool chooseFiles, const std::vector<std::int32_t>& ids) {
  calls << QStringLiteral("multi chat %1%2").arg(Ids(ids)).arg(chooseFiles ? " files" : "");
  // No window exists behind this call, so the caller gets a null handle.
  return HWND{};
}

void RecordingPaneHost::BroadcastTo(const std::vector<std::int32_t>& ids,
                                    const std::vector<ContactInfo>& receivers) {
  QStringList names;
  for (const ContactInfo& receiver : receivers)
    names << receiver.m_strName;
  // Both values go in with one arg call, so a contact name that contains "%1" is not taken for a
  // marker.
  calls << QStringLiteral("broadcast %1 to %2").arg(Ids(ids), names.join(QLatin1Char(',')));
}

void RecordingPaneHost::MailToContacts(const std::vector<std::int32_t>& ids) {
  calls << QStringLiteral("mail %1").arg(Ids(ids));
}

void RecordingPaneHost::OpenSystemSetup(int page) {
  calls << QStringLiteral("system setup %1").arg(page);
}

void RecordingPaneHost::OpenHistoryFor(std::int32_t id, bool group) {
  calls << QStringLiteral("history %1%2").arg(id).arg(group ? " group" : "");
}

void RecordingPaneHost::ShowContactCard(std::int32_t id) {
  calls << QStringLiteral("card %1").arg(id);
}

void RecordingPaneHost::PostMainWindowCommand(UINT id) {
  calls << QStringLiteral("main window %1").arg(id);
}

void RecordingPaneHost::TransferVisitor(int mode, std::int32_t visitorId) {
  // The visitor comes first in the text although it is the second parameter: mode 2 for visitor 7
  // reads "transfer 7 mode 2".
  calls << QStringLiteral("transfer %1 mode %2").arg(visitorId).arg(mode);
}

void RecordingPaneHost::SetVisitorRemark(std::int32_t visitorId, const QString& remark) {
  calls << QStringLiteral("remark %1 %2").arg(visitorId).arg(remark);
}

bool RecordingPaneHost::HasUnreadMessages(std::int32_t contactId) {
  return std::find(unread.begin(), unread.end(), contactId) != unread.end();
}

void RecordingPaneHost::SendFilesToContacts(std::int32_t groupId,
                                            const std::vector<std::int32_t>& ids,
                                            const std::vector<QString>& files,
                                            const std::vector<QString>& folders) {
  // Files and folders are recorded as counts, without their paths: two files and one folder for 5
  // and 6 in group 3 read "files 2+1 to 5,6 group 3".
  calls << QStringLiteral("files %1+%2 to %3 group %4")
               .arg(files.size())
               .arg(folders.size())
               .arg(Ids(ids))
               .arg(groupId);
}

void RecordingPaneHost::OpenRegistrationPage(bool findOrganisation) {
  calls << (findOrganisation ? QStringLiteral("find organisation")
                             : QStringLiteral("create organisation"));
}

void ScriptedPrompts::Notify(QWidget*, const QString& text, int) {
  asked << QStringLiteral("notice: ") + text;
}

bool ScriptedPrompts::Ask(QWidget*, const QString& text, int) {
  asked << QStringLiteral("question: ") + text;
  // A question beyond the script counts as declined, so a test has to queue true for each step it
  // wants to go through.
  if (answers.empty()) return false;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<QString> ScriptedPrompts::EnterName(QWidget*, int mode, const QString& initial, bool,
                                                  std::int32_t) {
  asked << QStringLiteral("name %1: %2").arg(mode).arg(initial);
  // A used-up queue and a queued nullopt look the same to the pane: no name was entered.
  if (names.empty()) return std::nullopt;
  std::optional<QString> name = names.front();
  names.pop_front();
  return name;
}

PaneFixture::PaneFixture() {
  // A constructor cannot use the ASSERT macros, which return from the function, so a failure here
  // is recorded and the test body still runs.
  EXPECT_TRUE(m_account.Ready());
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  AccountIsMailAddress = true;
}

PaneFixture::~PaneFixture() {
  // The flag is shared by the whole process; putting it back keeps a test's change from reaching
  // the tests after it.
  AccountIsMailAddress = true;
}

void PaneFixture::Exec(const QString& sql, const std::vector<SqlValue>& params) {
  CSqlite db;
  // Open and Execute report success as 0. A failed ASSERT leaves this helper but not the test that
  // called it, so the test goes on without the row.
  ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
  ASSERT_EQ(db.Execute(sql, params), 0) << sql.toStdString();
}

void PaneFixture::AddContact(const PaneContactRow& row) {
  // The values are bound by position and have to follow the column list. The nickname fills both
  // nickname and name, and the account is built from the id so that contacts differ in it.
  Exec(QStringLiteral("INSERT INTO contact (id,parent_id,type,account,nickname,name,avatar,"
                      "domain_name,description,update_time) VALUES (?,?,?,?,?,?,?,?,?,1)"),
       {row.id, row.parentId, row.type, QStringLiteral("p%1@demo.pelquardo").arg(row.id),
        row.nickname, row.nickname, row.avatar, QStringLiteral("demo.pelquardo"), row.description});
}

void PaneFixture::RebuildStore() {
  m_store.SetBuiltInAvatarCount(71);
  ASSERT_TRUE(m_store.Rebuild());
  m_store.LoadOwnContact(kOwnId);
  // Set after the load, so that loading the own record cannot replace it.
  m_store.OwnRecord().m_nState = 2;
}

// The pane is given the addresses of the fixture's store and host, so it must be destroyed before
// the fixture is.
std::unique_ptr<CUserListDlg> PaneFixture::MakePane(int listType, int showType, bool visible,
                                                    bool numericAccount) {
  ContactPaneSetup setup;
  setup.listType = listType;
  setup.orgDisplayMode = showType;
  auto pane = std::make_unique<CUserListDlg>(
      setup, CUserListDlg::Context{&m_store, &m_host, numericAccount}, nullptr);
  EXPECT_TRUE(pane->CreatePane());
  pane->resize(280, 420);
  if (visible) pane->show();
  pane->RefreshList();
  // Runs the events that creating, showing and filling the pane have queued, so the test sees the
  // settled state.
  ProcessEvents();
  return pane;
}

HTREEITEM PaneFixture::ItemOf(const CUserListDlg& pane, std::int32_t id) {
  // One person can have several rows; the first one found stands for them.
  const std::vector<HTREEITEM> items = pane.List().ItemsOfPerson(id);
  return items.empty() ? HTREEITEM{} : items.front();
}

QStringList PaneFixture::ShownRows(const CUserListDlg& pane) {
  QStringList rows;
  const CTreeItems& items = pane.List().Items();
  for (int row = 0; row < items.RowCount(); ++row) {
    const HTREEITEM item = items.RowItem(row);
    rows << QString(2 * items.Depth(item), QLatin1Char(' ')) + items.Text(item);
  }
  return rows;
}

void PaneFixture::ExpandAll(CUserListDlg& pane) {
  std::vector<HTREEITEM> pending = pane.List().Items().Children(HTREEITEM{});
  while (!pending.empty()) {
    const HTREEITEM item = pending.back();
    // The children are read after their parent is expanded, so any that the expansion itself adds
    // are visited too.
    pending.pop_back();
    pane.List().Expand(item, true);
    for (HTREEITEM child : pane.List().Items().Children(item))
      pending.push_back(child);
  }
}

ContactInfo PaneFixture::Visitor(std::int32_t id, std::int32_t group, const QString& name,
                                 std::uint32_t time, bool open) {
  ContactInfo visitor;
  visitor.m_nId = id;
  visitor.m_nType = 2;
  visitor.m_bIsVisitor = 1;
  visitor.m_nParentId = group;
  // The time of the latest message is carried in m_pReserved, and the source group in m_nParentId.
  visitor.m_pReserved = time;
  visitor.m_bVisitorSessionOpen = open ? 1 : 0;
  visitor.m_strName = name;
  return visitor;
}
