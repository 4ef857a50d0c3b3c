/*
 * Backs three views chosen by the mode: all public groups, handing a group to a new owner, and the
 * members of one group. Group rows live in m_groups and m_masters, member rows in m_members,
 * m_rowIds and m_owned; the vectors of one view run in parallel and must change together. m_order
 * holds row indexes in display order, so sorting leaves the rows in place. For the member views
 * SetGroup comes first, then LoadMembers; TransferOwner needs a row picked through
 * SelectMemberRow. After each change of the rows FillOrder rebuilds the order.
 */
#include "SuperAdminModel.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "ContactGroupStore.h"
#include "ContactListFunctions.h"
#include "ContactModelState.h"
#include "ContactSearch.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "GroupChatWindowCalls.h"
#include "GroupRequests.h"
#include "PublicGroupCommands.h"
#include "PublicGroupPaneCalls.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TextLists.h"

namespace {

std::vector<std::int32_t> Ids(const QString& list) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, list);
  return ids;
}

// The own names of departments that the store does not hold, each read from the contact table
// once, on one connection opened at the first need.
class DepartmentNames {
 public:
  // Names are remembered even when empty, so a department that the table lacks is not queried
  // again. A failed open is not retried either: m_opened stays set and later lookups give empty
  // names.
  QString Get(std::int32_t departmentId) {
    const auto known = m_names.find(departmentId);
    if (known != m_names.end()) return known->second;
    QString name;
    if (!m_opened) {
      m_opened = true;
      m_open = m_db.Open(MainDatabasePath()) == 0;
    }
    if (m_open &&
        m_db.ExecuteQuery(QStringLiteral("SELECT name FROM contact where type=1 and id=?;"),
                          {departmentId}) == 0 &&
        m_db.NextRow() == 0)
      name = m_db.GetTextAt(0);
    // Ends the statement before the next call prepares another on the same connection; it runs
    // whether or not a row was found.
    m_db.Finalize();
    m_names.emplace(departmentId, name);
    return name;
  }

 private:
  std::unordered_map<std::int32_t, QString> m_names;
  CSqlite m_db;
  bool m_opened = false;
  bool m_open = false;
};

// Relies on the row order LoadMembers builds: owner in row 0, then the administrators. With 2
// administrators rows 1 and 2 are theirs and row 3 is an ordinary member.
QString RoleText(int row, int adminCount) {
  if (row == 0) return QStringLiteral("群主");
  return row <= adminCount ? QStringLiteral("管理员") : QStringLiteral("普通成员");
}

}  // namespace

CSuperAdminModel::CSuperAdminModel(CContactStore& store, int mode) : m_store(store), m_mode(mode) {}

QString CSuperAdminModel::TitleOf(int mode) {
  switch (mode) {
    case kGroups:
      return QStringLiteral("群管理");
    case kHandOver:
      return QStringLiteral("移交群主权限");
    case kMembers:
      return QStringLiteral("查看群成员");
    default:
      return {};
  }
}

// The position of an entry is the column number that Cell switches on, so both must be changed
// together. Modes 1 and 2 share the member columns.
const std::vector<SuperAdminColumn>& CSuperAdminModel::Columns(int mode) {
  static const std::vector<SuperAdminColumn> groups = {
      {u"群号", 80, SuperAdminSort::Number},       {u"群名称", 120, SuperAdminSort::Text},
      {u"群主", 100, SuperAdminSort::Text},        {u"群内人数", 80, SuperAdminSort::Number},
      {u"成员列表", 70, SuperAdminSort::None},     {u"解散群", 70, SuperAdminSort::None},
      {u"移交群主权限", 100, SuperAdminSort::None}};
  static const std::vector<SuperAdminColumn> members = {
      {u"角色", 120, SuperAdminSort::Text},    {u"群成员", 80, SuperAdminSort::Text},
      {u"帐号", 100, SuperAdminSort::Text},    {u"所在部门", 100, SuperAdminSort::None},
      {u"建群权限", 60, SuperAdminSort::None}, {u"拥有群个数", 80, SuperAdminSort::None}};
  return mode == kGroups ? groups : members;
}

// An empty result means the action may go on. The account status is tested before the sign-in
// state, so a deleted or disabled account gets its own message even while signed out.
QString CSuperAdminModel::AccountRefusal(int accountStatus) const {
  if (accountStatus == 2) return QStringLiteral("您的帐号已被删除，如有疑问，请联系管理员。");
  if (accountStatus == 3) return QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。");
  if (m_store.OwnRecord().m_nState == 0) return QStringLiteral("您还未登录！");
  return {};
}

// ---- Mode 0 ---------------------------------------------------------------------------------

void CSuperAdminModel::LookUpMasters(bool useTable) {
  // Rebuilt in the order of m_groups, so that m_masters[i] always belongs to m_groups[i].
  m_masters.clear();
  m_masters.reserve(m_groups.size());
  for (const PublicGroupInfo& group : m_groups) {
    ContactInfo master;
    m_store.GetContactInfo(static_cast<std::int32_t>(group.master), master, useTable);
    m_masters.push_back(std::move(master));
  }
}

void CSuperAdminModel::ReloadGroups() {
  m_groups.clear();
  GetPublicGroups(PublicGroupFilter{}, m_groups);
  LookUpMasters(true);
  FillOrder();
}

// Does nothing while the full list is already shown, which spares reading the table and every
// owner again.
void CSuperAdminModel::ResetSearch() {
  if (m_showingAll) return;
  ReloadGroups();
  m_showingAll = true;
}

void CSuperAdminModel::SearchGroups(const QString& name, const QString& number,
                                    const QString& master) {
  const QString nameText = name.trimmed();
  const QString numberText = number.trimmed();
  const QString masterText = master.trimmed();
  if (nameText.isEmpty() && numberText.isEmpty() && masterText.isEmpty()) {
    ResetSearch();
    m_showingAll = false;  // the caller of an empty search clears it again at once
    return;
  }
  m_showingAll = false;
  PublicGroupFilter filter;
  filter.nameContains = nameText;
  filter.sidContains = numberText;
  // Tells "no owner matched" apart from "no owner asked for". Both leave masterIn empty, and an
  // empty filter is what ReloadGroups passes to get every group, so the query is skipped when
  // nobody matched.
  bool noMaster = false;
  if (!masterText.isEmpty()) {
    std::vector<SearchResultRecord> found;
    SearchContacts(m_store, QString(), masterText, found);
    for (const SearchResultRecord& person : found)
      filter.masterIn.push_back(static_cast<std::uint32_t>(person.nId));
    const ContactInfo& own = m_store.OwnRecord();
    if (own.m_strName.contains(masterText))  // the own name: case counts
      filter.masterIn.push_back(static_cast<std::uint32_t>(own.m_nId));
    noMaster = filter.masterIn.empty();
  }
  m_groups.clear();
  if (!noMaster) GetPublicGroups(filter, m_groups);
  LookUpMasters(false);
  FillOrder();
}

// True only when the group was dismissed here and its row removed; in that case row indexes after
// it have moved down by one.
bool CSuperAdminModel::DismissGroup(
    int row, int accountStatus, const SuperAdminPrompts& prompts,
    const std::function<void(std::int32_t localId)>& dismissThroughPane) {
  if (row < 0 || row >= static_cast<int>(m_groups.size())) return false;
  if (const QString refusal = AccountRefusal(accountStatus); !refusal.isEmpty()) {
    prompts.tell(refusal);
    return false;
  }
  const PublicGroupInfo group = m_groups[static_cast<std::size_t>(row)];
  // A group the user belongs to is left to the pane's own dismissal. The result is false because
  // this list has not changed at that point.
  if (IsIdInList(m_store.OwnRecord().m_nId, group.member)) {
    dismissThroughPane(group.id);
    return false;
  }
  if (!prompts.ask(QStringLiteral("您确定解散群：%1 吗？").arg(group.name))) return false;
  // The local row is marked before the request is sent. The value 2 in is_del is what
  // TransferOwner later takes as a group that no longer exists.
  ExecuteSqlOnFile(QStringLiteral("UPDATE publicgroup SET update_time=0,is_del=? where id=?"),
                   MainDatabasePath(), {2, group.id});
  ::DismissGroup(group.sid);
  m_groups.erase(m_groups.begin() + row);
  m_masters.erase(m_masters.begin() + row);
  FillOrder();
  return true;
}

// ---- Modes 1 and 2 --------------------------------------------------------------------------

void CSuperAdminModel::SetGroup(const PublicGroupInfo& group,
                                const std::vector<PublicGroupInfo>* openerGroups) {
  // The opener's list is kept as a pointer, not copied, so it must outlive the LoadMembers calls
  // that count from it; null means no counts are made.
  m_group = group;
  m_openerGroups = openerGroups;
}

// Builds the rows as owner, administrators, then the other members. With owner 5, administrators 8
// and 3 and members 3, 5, 8, 9 the rows are 5, 8, 3, 9.
void CSuperAdminModel::LoadMembers() {
  m_members.clear();
  m_owned.clear();
  m_rowIds.clear();
  const std::vector<std::int32_t> admins = Ids(m_group.admin);
  const std::vector<std::int32_t> members = Ids(m_group.member);
  const auto master = static_cast<std::int32_t>(m_group.master);
  std::vector<std::int32_t> rowIds;
  rowIds.reserve(members.size() + 1);
  rowIds.push_back(master);
  rowIds.insert(rowIds.end(), admins.begin(), admins.end());
  const std::unordered_set<std::int32_t> adminSet(admins.begin(), admins.end());
  for (const std::int32_t id : members) {
    // The member list can name the owner and administrators too; they already have rows and would
    // otherwise appear twice.
    if (id != master && !adminSet.count(id)) rowIds.push_back(id);
  }
  m_members.reserve(rowIds.size());
  // The department path; in an organisation of type 2 a department the store does not hold
  // is named by the table, once per department rather than once per member.
  const bool tableNames = ContactModelState::Instance().orgType.load() == 2;
  DepartmentNames departmentNames;
  for (const std::int32_t id : rowIds) {
    ContactInfo person;
    m_store.GetContactInfo(id, person, true);
    // The post field of this copy is reused for the department path, which Cell shows in column 3.
    person.EditDetails().m_strPost = m_store.DepartmentPath(person.m_nParentId);
    if (person.Details().m_strPost.isEmpty() && tableNames)
      person.EditDetails().m_strPost = departmentNames.Get(person.m_nParentId);
    m_members.push_back(std::move(person));
  }
  m_rowIds = std::move(rowIds);
  // Every row starts at 0 owned groups; the count below touches only owners found among the rows.
  m_owned.assign(m_members.size(), 0);
  // With no administrators the count is -1, so the test "row <= count" fails for every row here
  // and in TransferOwner.
  m_adminCount = admins.empty() ? -1 : static_cast<int>(admins.size());
  if (m_openerGroups) {
    // A map from id to row lets each of the opener's groups be counted with one lookup instead of
    // a scan of all members. emplace keeps the first row if an id occurs twice.
    std::unordered_map<std::int32_t, std::size_t> firstRow;
    firstRow.reserve(m_rowIds.size());
    for (std::size_t row = 0; row < m_rowIds.size(); ++row)
      firstRow.emplace(m_rowIds[row], row);
    for (const PublicGroupInfo& group : *m_openerGroups) {
      const auto found = firstRow.find(static_cast<std::int32_t>(group.master));
      if (found != firstRow.end()) ++m_owned[found->second];
    }
  }
  FillOrder();
}

// Row 0 is the present owner and cannot be chosen as the new one; it and any row out of range
// clear the selection to -1.
bool CSuperAdminModel::SelectMemberRow(int item) {
  m_selected = item > 0 && item < static_cast<int>(m_members.size()) ? item : -1;
  return m_selected > 0;
}

// Checks the account, the selection and the stored group before anything is sent. Then it sends
// the request, updates the local table and finally rearranges the rows in memory. Refused leaves
// the group and the rows as they were, while ListRefreshed means they were loaded anew and a
// member must be picked again.
CSuperAdminModel::HandOver CSuperAdminModel::TransferOwner(int accountStatus,
                                                           const SuperAdminPrompts& prompts) {
  if (const QString refusal = AccountRefusal(accountStatus); !refusal.isEmpty()) {
    prompts.tell(refusal);
    return HandOver::Refused;
  }
  if (m_selected <= 0 || m_selected >= static_cast<int>(m_members.size())) return HandOver::Refused;
  const int chosen = m_selected;
  // Copies, because LoadMembers and the swaps below replace what these rows hold.
  const ContactInfo member = m_members[static_cast<std::size_t>(chosen)];
  const std::int32_t memberId = m_rowIds[static_cast<std::size_t>(chosen)];
  if (member.m_nType == 0) {
    prompts.tell(QStringLiteral("%1 已经被禁用或者删除！").arg(member.m_strName));
    return HandOver::Refused;
  }
  if (!prompts.ask(QStringLiteral("您确定将群主权限移交给 %1 吗？").arg(member.m_strName)))
    return HandOver::Refused;
  // The group is read again after the question was answered, since it may have changed while the
  // list or the prompt was open.
  PublicGroupInfo fresh;
  if (!GetPublicGroupBySid(static_cast<std::int32_t>(m_group.sid), fresh) || fresh.is_del == 2) {
    prompts.tell(QStringLiteral("该群已不存在！"));
    return HandOver::GroupGone;
  }
  fresh.sid = m_group.sid;
  // The member must still belong to the group, and the members must be the ones listed: a
  // list that changed (compared as sets of ids) is shown again before anything is sent.
  const bool gone = !IsIdInList(memberId, fresh.member);
  if (gone || !ContactGroupStore::IsSameMemberList(fresh.member, m_group.member)) {
    prompts.tell(gone ? QStringLiteral("该成员已被踢出！") : QStringLiteral("该群成员已刷新！"));
    m_group = fresh;
    LoadMembers();
    return HandOver::ListRefreshed;
  }
  const auto newMaster = static_cast<std::uint32_t>(memberId);
  const std::int32_t oldMaster = static_cast<std::int32_t>(fresh.master);
  // The whole row as stored (state included) is what a refusal puts back.
  const PublicGroupInfo before = fresh;
  PublicGroupInfo changed = fresh;
  changed.master = newMaster;
  changed.update_time = 0;
  // Rows 1 to m_adminCount are administrators: with 2 of them, row 2 takes this path and row 3
  // does not.
  const bool fromAdmin = chosen <= m_adminCount;
  if (fromAdmin) {
    std::vector<std::int32_t> admins = Ids(changed.admin);
    const auto place = std::find(admins.begin(), admins.end(), memberId);
    // The row said administrator but the freshly read list does not, so it stops here, before
    // anything was remembered, sent or stored.
    if (place == admins.end()) return HandOver::Refused;
    admins.erase(place);
    // One administrator leaves and the old owner joins, so the number stays the same and
    // m_adminCount still fits the rows after the swap.
    admins.push_back(oldMaster);
    JoinIdList(admins, changed.admin);
  }
  // One request: the service gives the old master the place the new master held, so the group
  // never has no master or two. The row as it was comes back if the service refuses.
  RememberGroupBeforeEdit(before);
  SetGroupMemberLevel(1, m_group.sid, newMaster);
  if (fromAdmin) {
    ExecuteSqlOnFile(
        QStringLiteral("UPDATE publicgroup SET update_time=0,master=?,admin=? where id=?"),
        MainDatabasePath(), {newMaster, changed.admin, m_group.id});
  } else {
    // An ordinary member takes over: the administrators stay as they are, and the old owner
    // becomes an ordinary member. The table is keyed by the local id, the request above by sid.
    ExecuteSqlOnFile(QStringLiteral("UPDATE publicgroup SET update_time=0,master=? where id=?"),
                     MainDatabasePath(), {newMaster, m_group.id});
  }
  m_group = changed;
  // The pane and the chat window are told only when the signed-in user is in the group.
  if (IsIdInList(m_store.OwnRecord().m_nId, m_group.member)) {
    PublicGroupPaneCalls::Current().AddPublicGroupMembersToList(m_group);
    GroupChatWindowCalls::Current().RefreshGroupInfo(m_group.sid, m_group);
  }
  const auto row = static_cast<std::size_t>(chosen);
  // Exchanging the two rows keeps the role order without a reload: the new owner moves to row 0
  // and the old one takes the vacated place. All three vectors must be swapped alike.
  std::swap(m_members[0], m_members[row]);
  std::swap(m_rowIds[0], m_rowIds[row]);
  std::swap(m_owned[0], m_owned[row]);
  // The counts moved with their persons, then one group changes hands: an owner of 3 and a member
  // with 1 end up with 2 each.
  ++m_owned[0];
  --m_owned[row];
  FillOrder();
  m_ownerChanged = true;
  m_selected = -1;
  return HandOver::Done;
}

// ---- Rows -----------------------------------------------------------------------------------

int CSuperAdminModel::RowCount() const {
  return static_cast<int>(m_mode == kGroups ? m_groups.size() : m_members.size());
}

// The row is an index into the stored vectors, not a position in m_order, and must lie below
// RowCount; it is not checked here. An unknown column gives an empty text.
QString CSuperAdminModel::Cell(int row, int column) const {
  const auto i = static_cast<std::size_t>(row);
  if (m_mode == kGroups) {
    const PublicGroupInfo& group = m_groups[i];
    switch (column) {
      case 0:
        return QString::number(group.sid);
      case 1:
        return group.name;
      case 2:
        return m_masters[i].m_strName;
      case 3:
        // Counted from the stored id list at each call; Sort therefore fetches it once per row.
        return QString::number(Ids(group.member).size());
      case 4:
        return QStringLiteral("详细");
      case 5:
        return QStringLiteral("解散群");
      case 6:
        return QStringLiteral("移交群主权限");
      default:
        return {};
    }
  }
  const ContactInfo& member = m_members[i];
  switch (column) {
    case 0:
      return RoleText(row, m_adminCount);
    case 1:
      return member.m_strName;
    case 2:
      return member.m_strAccount;
    case 3:
      return member.Details().m_strPost;
    case 4:
      return member.m_nRights != 0 ? QStringLiteral("有") : QStringLiteral("无");
    case 5:
      return QString::number(m_owned[i]);
    default:
      return {};
  }
}

// Starts from the natural order, one entry for each row. The group list is then sorted again by
// the current column once initialised, while member lists keep owner and administrators on top
// after a load.
void CSuperAdminModel::FillOrder() {
  m_order.resize(static_cast<std::size_t>(RowCount()));
  std::iota(m_order.begin(), m_order.end(), 0);
  if (m_mode == kGroups && m_initialised) Sort();
}

// A new column starts descending and a further click on it reverses the direction. A column that
// cannot be sorted returns false and leaves the current sorting alone.
bool CSuperAdminModel::ClickColumn(int column) {
  const auto& columns = Columns(m_mode);
  if (column < 0 || column >= static_cast<int>(columns.size()) ||
      columns[static_cast<std::size_t>(column)].sort == SuperAdminSort::None)
    return false;
  m_descending = column == m_sortColumn ? !m_descending : true;
  m_sortColumn = column;
  Sort();
  return true;
}

void CSuperAdminModel::Sort() {
  const SuperAdminSort kind = Columns(m_mode)[static_cast<std::size_t>(m_sortColumn)].sort;
  if (kind == SuperAdminSort::None) return;
  // Cell texts once per row, not once per comparison.
  std::vector<QString> texts(static_cast<std::size_t>(RowCount()));
  std::vector<qlonglong> numbers(texts.size());
  for (std::size_t row = 0; row < texts.size(); ++row) {
    texts[row] = Cell(static_cast<int>(row), m_sortColumn);
    // Numbers are compared by value, since as text "10" would come before "9".
    if (kind == SuperAdminSort::Number) numbers[row] = texts[row].toLongLong();
  }
  // Sorts the order as it stands, so rows with equal values keep the sequence an earlier sort gave
  // them.
  std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
    const auto ra = static_cast<std::size_t>(a), rb = static_cast<std::size_t>(b);
    int result = 0;
    if (kind == SuperAdminSort::Number)
      result = numbers[ra] < numbers[rb] ? -1 : (numbers[ra] > numbers[rb] ? 1 : 0);
    else
      result = QString::compare(texts[ra], texts[rb], Qt::CaseInsensitive);
    // Both directions use a strict comparison, so equal rows give false either way. Negating the
    // ascending result instead would break the ordering that stable_sort requires.
    return m_descending ? result > 0 : result < 0;
  });
}
