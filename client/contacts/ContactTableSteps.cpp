#include "ContactTableSteps.h"

#include <sqlcipher/sqlite3.h>

#include <QHash>

#include <algorithm>

#include "ContactListFunctions.h"
#include "ContactTableRows.h"
#include "Log.h"
#include "Sqlite.h"
#include "WalCheckpoint.h"

namespace {

const QString& InsertContactSql() {
  static const QString sql = QStringLiteral(
      "INSERT INTO contact (id,parent_id,type,account,name,nickname,avatar,sex,email,mobile,tel,"
      "description,update_time,domain_name) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
  return sql;
}

// A write whose rows carry a parent and type sets them; one of contact-list rows only keeps
// the stored department and makes a person.
const QString& UpdateContactSql(bool withStructure) {
  static const QString withParent = QStringLiteral(
      "UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,email=?,mobile=?,tel=?,"
      "description=?,update_time=?,domain_name=?,parent_id=?,type=? WHERE id=?;");
  static const QString personOnly = QStringLiteral(
      "UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,email=?,mobile=?,tel=?,"
      "description=?,update_time=?,domain_name=?,type=2 WHERE id=?;");
  return withStructure ? withParent : personOnly;
}

}  // namespace

// What the contact table's reader gives for a row once the merged write was written over the
// stored row (if any): the record shares the received texts instead of reading them again.
void ApplyWrite(const MergedContactWrite& merged, int builtInAvatars,
                QHash<QString, QString>& domains, ContactInfo& info) {
  const ContactUpdateRecord& row = *merged.values;
  info.m_nId = merged.id;
  if (merged.structure)
    info.m_nParentId = merged.structure->nParentId;
  else if (!merged.stored)
    info.m_nParentId = 0;
  info.m_nType = merged.Type();
  info.m_strAccount = row.strAccount;
  info.m_strName = row.strName;
  info.m_strRealName = row.strFullName;
  info.m_strDescription = row.strDescription;
  info.m_strDescriptionCopy = info.m_strDescription;
  info.m_nAvatar = CheckedAvatarIndex(row.nAvatar, builtInAvatars);
  info.m_nSex = row.nSex;
  info.m_strEmail = row.strEmail == row.strAccount ? row.strAccount : row.strEmail;
  info.m_strMobile = row.strMobile;
  info.m_strTel = row.strTel;
  info.m_nUpdateTime = row.nUpdateTime;
  const QString domain = ContactRowDomain(row).toString();
  if (domain.isEmpty()) {
    info.m_strDomain = domain;
  } else {
    auto found = domains.constFind(domain);
    if (found == domains.constEnd()) found = domains.insert(domain, domain);
    info.m_strDomain = found.value();
  }
}

// The statement texts hold no values and no contact data, so a failure is logged with its
// template and the engine's error only.
void LogStatementFailure(const QString& sql, CSqlite& db) {
  LogError(__FILE__, __LINE__, u"contact sql log :\r\n  %s \r\n  Err:%s \r\n", sql,
           db.GetErrorMessage());
}

// Writes one merged row with the statement its case needs; the engine's code.
int WriteMergedRow(CSqlite& db, const MergedContactWrite& write, const QString*& sql) {
  const ContactUpdateRecord& row = *write.values;
  const QString domain = ContactRowDomain(row).toString();
  if (!write.stored) {
    sql = &InsertContactSql();
    return db.Execute(
        *sql, {row.nId, write.ParentForInsert(), write.Type(), row.strAccount, row.strFullName,
               row.strName, row.nAvatar, row.nSex, row.strEmail, row.strMobile, row.strTel,
               row.strDescription, row.nUpdateTime, domain});
  }
  sql = &UpdateContactSql(write.structure != nullptr);
  if (write.structure) {
    return db.Execute(
        *sql, {row.strAccount, row.strFullName, row.strName, row.nAvatar, row.nSex, row.strEmail,
               row.strMobile, row.strTel, row.strDescription, row.nUpdateTime, domain,
               write.structure->nParentId, write.Type(), row.nId});
  }
  return db.Execute(
      *sql, {row.strAccount, row.strFullName, row.strName, row.nAvatar, row.nSex, row.strEmail,
             row.strMobile, row.strTel, row.strDescription, row.nUpdateTime, domain, row.nId});
}

// Every stored row, whatever its type, in id order.
bool ReadEveryRow(CSqlite& db, int builtInAvatars, std::vector<ContactInfo>& rows) {
  if (db.ExecuteQuery(QStringLiteral("SELECT %1 FROM contact").arg(ContactSelectList())) != 0)
    return false;
  QHash<QString, QString> domains;
  int rc = 0;
  while ((rc = db.NextRow()) == 0)
    ReadContactColumns(db, rows.emplace_back(), builtInAvatars, &domains);
  db.Finalize();
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ContactInfo& a, const ContactInfo& b) { return a.m_nId < b.m_nId; });
  return rc == SQLITE_DONE;
}

// The persons and departments the table holds after the write, in id order, from the rows
// stored before it (consumed) and the merged writes.
void BuildRecords(std::vector<ContactInfo>& stored, const std::vector<MergedContactWrite>& writes,
                  ContactTableWrite& write) {
  QHash<QString, QString> domains;
  for (const ContactInfo& info : stored) {
    if (!info.m_strDomain.isEmpty()) domains.insert(info.m_strDomain, info.m_strDomain);
  }
  write.persons.reserve(std::max(stored.size(), writes.size()));
  const auto keep = [&](ContactInfo&& info) {
    if (info.m_nType == 2)
      write.persons.push_back(std::move(info));
    else if (info.m_nType == 1)
      write.departments.push_back(std::move(info));
  };
  auto next = stored.begin();
  for (const MergedContactWrite& merged : writes) {
    for (; next != stored.end() && next->m_nId < merged.id; ++next)
      keep(std::move(*next));
    ContactInfo info;
    if (next != stored.end() && next->m_nId == merged.id) info = std::move(*next++);
    ApplyWrite(merged, write.builtInAvatars, domains, info);
    keep(std::move(info));
  }
  for (; next != stored.end(); ++next)
    keep(std::move(*next));
  std::vector<ContactInfo>().swap(stored);
}

// Once written, frees the texts of the rows that no merged write refers to (a contact-list row
// followed by the same person's tree row, a person's place in a second department) before the
// records are made: the records share the texts of the rows written, and the others need not
// wait for the batches to go.
void ReleaseUnreferencedRows(std::vector<std::vector<ContactUpdateRecord>>& batches,
                             const std::vector<MergedContactWrite>& writes) {
  std::vector<std::vector<bool>> referenced;
  for (const std::vector<ContactUpdateRecord>& batch : batches)
    referenced.emplace_back(batch.size(), false);
  const auto mark = [&](const ContactUpdateRecord* row) {
    for (std::size_t b = 0; b < batches.size(); ++b) {
      const ContactUpdateRecord* first = batches[b].data();
      if (row >= first && row < first + batches[b].size()) {
        referenced[b][static_cast<std::size_t>(row - first)] = true;
        return;
      }
    }
  };
  for (const MergedContactWrite& merged : writes) {
    mark(merged.values);
    if (merged.structure) mark(merged.structure);
  }
  for (std::size_t b = 0; b < batches.size(); ++b) {
    // A batch whose rows were all followed by others (a contact list before its tree) goes
    // whole, its buffer with it, before the records take room of their own.
    if (std::find(referenced[b].begin(), referenced[b].end(), true) == referenced[b].end()) {
      std::vector<ContactUpdateRecord>().swap(batches[b]);
      continue;
    }
    for (std::size_t i = 0; i < batches[b].size(); ++i) {
      if (!referenced[b][i]) batches[b][i] = ContactUpdateRecord();
    }
  }
}

bool OpenContactWriter(CSqlite& db, const QString& path,
                       std::optional<WalCheckpointTurn>& copying) {
  if (db.OpenOwnConnection(path) != 0) {
    LogError(__FILE__, __LINE__, u"contact list: main database not opened\r\n");
    return false;
  }
  // The commit leaves the written pages in the write-ahead journal; copying them into the file
  // (the checkpoint that a commit of that size runs) waits until the records are handed over,
  // and no other connection's commit copies them meanwhile.
  copying.emplace(db.Handle(), 1);
  return true;
}

void HandOverWrite(CSqlite& db, ContactTableWrite write,
                   const std::function<void(ContactTableWrite)>& handOver,
                   std::optional<WalCheckpointTurn>& copying) {
  if (write.written) std::vector<std::vector<ContactUpdateRecord>>().swap(write.batches);
  // A row written in a transaction that was rolled back changed nothing.
  if (!write.written) write.changed = false;
  const bool written = write.written;
  handOver(std::move(write));
  if (written && copying && copying->CopyIfDue() != SQLITE_OK)
    LogError(__FILE__, __LINE__, u"contact list checkpoint: %s\r\n", db.GetErrorMessage());
  copying.reset();
}
