/*
 * Mirrors the table addressbook in m_rows and answers lookups from that copy, so Load has to run
 * before stored rows can be found. A change checks its ids and names against m_rows, runs one
 * bound statement on the database path, and edits m_rows only after that succeeded. Lists of ids
 * are checked in full first, so one wrong id refuses the whole call. Pointers from Find and
 * FindEntry point into m_rows and go stale when rows are added, erased or loaded again.
 */
#include "AddressBook.h"

#include <algorithm>

#include "SqlTransaction.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

// Columns are read by name, so the SELECT * in Load does not depend on their order in the table.
AddressBookEntry ReadEntry(const CSqlite& db) {
  AddressBookEntry entry;
  entry.id = db.GetInt(QStringLiteral("id"));
  entry.pid = db.GetInt(QStringLiteral("pid"));
  entry.type = db.GetInt(QStringLiteral("type"));
  entry.candel = db.GetInt(QStringLiteral("candel")) != 0;
  entry.name = db.GetText(QStringLiteral("name"));
  entry.fax = db.GetText(QStringLiteral("fax"));
  entry.faxextension = db.GetText(QStringLiteral("faxextension"));
  entry.telephone = db.GetText(QStringLiteral("telephone"));
  entry.mobilephone = db.GetText(QStringLiteral("mobilephone"));
  entry.remark = db.GetText(QStringLiteral("remark"));
  return entry;
}

// "?,?,?" for n values, with the ids as their parameters.
QString Placeholders(std::size_t n) {
  // join puts commas only between the marks, so 1 gives "?" and 0 gives an empty text; callers
  // return on an empty list before they get here.
  QStringList marks;
  for (std::size_t i = 0; i < n; ++i)
    marks << QStringLiteral("?");
  return marks.join(QLatin1Char(','));
}

SqlParams IdParams(const std::vector<std::int32_t>& ids) {
  SqlParams params;
  for (const std::int32_t id : ids)
    params.emplace_back(id);
  return params;
}

}  // namespace

AddressBook::AddressBook(QString databasePath) : m_path(std::move(databasePath)) {}

bool AddressBook::Load() {
  // Cleared up front because both failure returns below leave m_rows untouched.
  m_rows.clear();
  // The built-in group is recognised by candel 0, not by its name, so a renamed one is not made a
  // second time. InsertOnPath yields the new row's id, and 0 means the insert failed.
  if (!RowExists(m_path, QStringLiteral("SELECT id FROM addressbook WHERE candel=0"), {}) &&
      InsertOnPath(m_path,
                   QStringLiteral("INSERT INTO addressbook (id,pid,type,candel,name) "
                                  "VALUES(NULL,0,0,0,?)"),
                   {kBuiltInGroup}) == 0)
    return false;
  // Rows gather in a local vector and reach m_rows only after a complete read, so a read that
  // breaks off leaves no partial book.
  std::vector<AddressBookEntry> rows;
  const bool read = ForEachRow(m_path, QStringLiteral("SELECT * FROM addressbook ORDER BY id"), {},
                               [&rows](const CSqlite& db) { rows.push_back(ReadEntry(db)); });
  if (read) m_rows = std::move(rows);
  return read;
}

std::vector<AddressBookEntry> AddressBook::Groups() const {
  std::vector<AddressBookEntry> groups;
  std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(groups),
               [](const AddressBookEntry& entry) { return entry.IsGroup(); });
  return groups;
}

std::vector<AddressBookEntry> AddressBook::Contacts(std::int32_t groupId) const {
  std::vector<AddressBookEntry> contacts;
  std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(contacts),
               [groupId](const AddressBookEntry& entry) {
                 return !entry.IsGroup() && entry.pid == groupId;
               });
  return contacts;
}

const AddressBookEntry* AddressBook::Find(std::int32_t id) const {
  const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                  [id](const AddressBookEntry& entry) { return entry.id == id; });
  return found == m_rows.end() ? nullptr : &*found;
}

AddressBookEntry* AddressBook::FindEntry(std::int32_t id) {
  return const_cast<AddressBookEntry*>(std::as_const(*this).Find(id));
}

// except lets a group being renamed skip itself; AddGroup passes -1, the id of an entry not stored
// yet, so every group counts. The comparison is case-sensitive.
bool AddressBook::GroupNamed(const QString& name, std::int32_t except) const {
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const AddressBookEntry& entry) {
    return entry.IsGroup() && entry.id != except && entry.name == name;
  });
}

AddressBook::Result AddressBook::AddGroup(const QString& name, std::int32_t* id) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return Result::kEmpty;
  if (GroupNamed(trimmed, -1)) return Result::kExists;
  // pid, type and candel keep the defaults of AddressBookEntry, which have to match the literals
  // 0,0,1 in the INSERT, or book and table differ until the next Load.
  AddressBookEntry group;
  group.name = trimmed;
  group.id = InsertOnPath(
      m_path,
      QStringLiteral("INSERT INTO addressbook (id,pid,type,candel,name) VALUES(NULL,0,0,1,?)"),
      {trimmed});
  if (group.id == 0) return Result::kFailed;
  m_rows.push_back(group);
  if (id != nullptr) *id = group.id;
  return Result::kDone;
}

AddressBook::Result AddressBook::RenameGroup(std::int32_t id, const QString& name) {
  AddressBookEntry* group = FindEntry(id);
  if (group == nullptr || !group->IsGroup()) return Result::kNotAllowed;
  if (name.trimmed().isEmpty()) return Result::kEmpty;
  if (name == group->name) return Result::kUnchanged;
  if (GroupNamed(name, id)) return Result::kExists;
  if (!ExecuteOnPath(m_path, QStringLiteral("UPDATE addressbook SET name=? WHERE id=?"),
                     {name, id}))
    return Result::kFailed;
  group->name = name;
  return Result::kDone;
}

AddressBook::Result AddressBook::DeleteGroups(const std::vector<std::int32_t>& ids) {
  for (const std::int32_t id : ids) {
    const AddressBookEntry* group = Find(id);
    if (group == nullptr || !group->IsGroup() || !group->candel) return Result::kNotAllowed;
  }
  if (ids.empty()) return Result::kUnchanged;
  // arg puts the marks in both places of %1, so the ids are bound twice: {3, 5} gives "id IN (?,?)
  // OR pid IN (?,?)" with the parameters 3, 5, 3, 5.
  const QString marks = Placeholders(ids.size());
  SqlParams params = IdParams(ids);
  const SqlParams again = IdParams(ids);
  params.insert(params.end(), again.begin(), again.end());
  if (!ExecuteOnPath(
          m_path,
          QStringLiteral("DELETE FROM addressbook WHERE id IN (%1) OR pid IN (%1)").arg(marks),
          params))
    return Result::kFailed;
  // Has to select the same rows as the DELETE: the listed groups and the contacts whose pid is
  // listed.
  std::erase_if(m_rows, [&ids](const AddressBookEntry& entry) {
    const auto listed = [&ids](std::int32_t id) {
      return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    return listed(entry.id) || (!entry.IsGroup() && listed(entry.pid));
  });
  return Result::kDone;
}

AddressBook::Result AddressBook::AddContact(std::int32_t groupId, AddressBookEntry contact,
                                            std::int32_t* id) {
  const AddressBookEntry* group = Find(groupId);
  if (group == nullptr || !group->IsGroup()) return Result::kNotAllowed;
  if (contact.name.trimmed().isEmpty()) return Result::kEmpty;
  // Set here whatever the caller filled in, to match the values the INSERT writes.
  contact.pid = groupId;
  contact.type = 1;
  contact.candel = true;
  contact.id = InsertOnPath(
      m_path,
      QStringLiteral("INSERT INTO addressbook "
                     "(id,pid,type,candel,name,fax,faxextension,telephone,mobilephone,remark) "
                     "VALUES(NULL,?,1,1,?,?,?,?,?,?)"),
      {groupId, contact.name, contact.fax, contact.faxextension, contact.telephone,
       contact.mobilephone, contact.remark});
  if (contact.id == 0) return Result::kFailed;
  if (id != nullptr) *id = contact.id;
  m_rows.push_back(std::move(contact));
  return Result::kDone;
}

AddressBook::Result AddressBook::UpdateContact(const AddressBookEntry& contact) {
  AddressBookEntry* stored = FindEntry(contact.id);
  if (stored == nullptr || stored->IsGroup()) return Result::kNotAllowed;
  if (contact.name.trimmed().isEmpty()) return Result::kEmpty;
  if (!ExecuteOnPath(m_path,
                     QStringLiteral("UPDATE addressbook SET name=?,fax=?,faxextension=?,"
                                    "telephone=?,mobilephone=?,remark=? WHERE id=?"),
                     {contact.name, contact.fax, contact.faxextension, contact.telephone,
                      contact.mobilephone, contact.remark, contact.id}))
    return Result::kFailed;
  // The caller's copy replaces the whole entry, but the UPDATE writes neither pid nor type, so
  // both are put back. A contact passed with another pid stays in its group; only MoveContacts
  // changes that.
  const std::int32_t pid = stored->pid;
  *stored = contact;
  stored->pid = pid;
  stored->type = 1;
  return Result::kDone;
}

AddressBook::Result AddressBook::DeleteContacts(const std::vector<std::int32_t>& ids) {
  for (const std::int32_t id : ids) {
    const AddressBookEntry* contact = Find(id);
    if (contact == nullptr || contact->IsGroup()) return Result::kNotAllowed;
  }
  if (ids.empty()) return Result::kUnchanged;
  if (!ExecuteOnPath(
          m_path,
          QStringLiteral("DELETE FROM addressbook WHERE id IN (%1)").arg(Placeholders(ids.size())),
          IdParams(ids)))
    return Result::kFailed;
  std::erase_if(m_rows, [&ids](const AddressBookEntry& entry) {
    return std::find(ids.begin(), ids.end(), entry.id) != ids.end();
  });
  return Result::kDone;
}

AddressBook::Result AddressBook::MoveContacts(const std::vector<std::int32_t>& ids,
                                              std::int32_t groupId) {
  const AddressBookEntry* group = Find(groupId);
  if (group == nullptr || !group->IsGroup()) return Result::kNotAllowed;
  // Holds only contacts from other groups: with target 7, contact 3 in group 2 and contact 5
  // already in 7, moving is {3}.
  std::vector<std::int32_t> moving;
  for (const std::int32_t id : ids) {
    const AddressBookEntry* contact = Find(id);
    if (contact == nullptr || contact->IsGroup()) return Result::kNotAllowed;
    if (contact->pid != groupId) moving.push_back(id);
  }
  if (moving.empty()) return Result::kUnchanged;
  // Parameters follow the order of the marks in the text, the group for SET pid=? first: group 7
  // with contacts 3 and 4 binds 7, 3, 4.
  SqlParams params{groupId};
  const SqlParams idParams = IdParams(moving);
  params.insert(params.end(), idParams.begin(), idParams.end());
  if (!ExecuteOnPath(m_path,
                     QStringLiteral("UPDATE addressbook SET pid=? WHERE id IN (%1)")
                         .arg(Placeholders(moving.size())),
                     params))
    return Result::kFailed;
  for (AddressBookEntry& entry : m_rows)
    if (std::find(moving.begin(), moving.end(), entry.id) != moving.end()) entry.pid = groupId;
  return Result::kDone;
}

QString AddressBook::Label(const AddressBookEntry& entry) {
  // arg with both texts at once fills the places in a single pass, so a name that itself contains
  // %2 is shown as typed. CAddressBookDlg::AddItem tests the same condition for the row height, so
  // change both together.
  if (entry.IsGroup() || entry.mobilephone.isEmpty()) return entry.name;
  return QStringLiteral("%1\n(%2)").arg(entry.name, entry.mobilephone);
}
