/*
 * Turns rows of the contact table into ContactInfo records. The table reader queries the shared
 * column list, fills each record by column position, and splits the rows into persons and
 * departments. One domain hash lives for the whole read, so records of both kinds can share their
 * domain texts.
 */
#include "ContactTableRows.h"

#include <algorithm>

#include "ContactListFunctions.h"
#include "Log.h"
#include "Sqlite.h"

// The order is fixed by the positions in ReadContactColumns: a column inserted in the middle
// shifts each later one.
QString ContactSelectList() {
  return QStringLiteral(
      "id,parent_id,orgid,type,account,nickname,name,description,avatar,sex,email,mobile,tel,"
      "update_time,domain_name");
}

void ReadContactColumns(const CSqlite& db, ContactInfo& info, int builtInAvatars,
                        QHash<QString, QString>* domains) {
  info.m_nId = db.GetIntAt(0);
  info.m_nParentId = db.GetIntAt(1);
  info.m_nOrgId = db.GetIntAt(2);
  info.m_nType = db.GetIntAt(3);
  info.m_strAccount = db.GetTextAt(4);
  // The nickname column is the shown name here; the name column goes to m_strRealName.
  info.m_strName = db.GetTextAt(5);
  info.m_strRealName = db.GetTextAt(6);
  info.m_strDescription = db.GetTextAt(7);
  info.m_strDescriptionCopy = info.m_strDescription;
  info.m_nAvatar = CheckedAvatarIndex(db.GetIntAt(8), builtInAvatars);
  info.m_nSex = db.GetIntAt(9);
  info.m_strEmail = db.GetTextAt(10);
  if (info.m_strEmail == info.m_strAccount) info.m_strEmail = info.m_strAccount;  // one copy
  info.m_strMobile = db.GetTextAt(11);
  info.m_strTel = db.GetTextAt(12);
  info.m_nUpdateTime = db.GetIntAt(13);
  QString domain = db.GetTextAt(14);
  if (domains && !domain.isEmpty()) {
    auto found = domains->constFind(domain);
    if (found == domains->constEnd()) found = domains->insert(domain, domain);
    info.m_strDomain = found.value();
  } else {
    info.m_strDomain = std::move(domain);
  }
}

bool ReadContactTable(CSqlite& db, int builtInAvatars, std::vector<ContactInfo>& persons,
                      std::vector<ContactInfo>& departments) {
  persons.clear();
  departments.clear();
  // A large organisation's records are not moved while the vector grows.
  if (persons.capacity() == 0 &&
      db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM contact WHERE type IN (1,2)")) == 0 &&
      db.NextRow() == 0) {
    // The count includes departments, so 900 persons and 100 departments reserve 1000 places; a
    // failed count only skips this step.
    persons.reserve(static_cast<std::size_t>(std::max(0, db.GetIntAt(0))));
  }
  const QString sql =
      QStringLiteral("SELECT %1 FROM contact WHERE type IN (1,2)").arg(ContactSelectList());
  if (db.ExecuteQuery(sql) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return false;
  }
  QHash<QString, QString> domains;
  while (db.NextRow() == 0) {
    // Read in place: a record is not built, moved and built again per row.
    ContactInfo& row = persons.emplace_back();
    ReadContactColumns(db, row, builtInAvatars, &domains);
    // The record is moved out before pop_back, because row refers to the last element of persons
    // and dangles afterwards.
    if (row.m_nType == 1) {
      departments.push_back(std::move(row));
      persons.pop_back();
    }
  }
  db.Finalize();
  return true;
}
