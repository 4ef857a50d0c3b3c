#include "OrganisationSync.h"

#include <QFile>

#include <unordered_map>

#include "AvatarCache.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactListFunctions.h"
#include "ContactPaneCalls.h"
#include "ContactRequests.h"
#include "ContactStore.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

// The statement texts hold no values and no contact data, so a failure is logged with its
// template and the engine's error only.
void LogStatementFailure(const QString& sql, CSqlite& db) {
  LogError(__FILE__, __LINE__, u"contact sql log :\r\n  %s \r\n  Err:%s \r\n", sql,
           db.GetErrorMessage());
}

const QString& InsertContactSql() {
  static const QString sql = QStringLiteral(
      "INSERT INTO contact (id,parent_id,type,account,name,nickname,avatar,sex,email,mobile,tel,"
      "description,update_time,domain_name) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
  return sql;
}

// A row with parent and type sets them; a contact-list row (no type) keeps the stored
// department and is a person.
const QString& UpdateContactSql(bool withStructure) {
  static const QString withParent = QStringLiteral(
      "UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,email=?,mobile=?,tel=?,"
      "description=?,update_time=?,domain_name=?,parent_id=?,type=? WHERE id=?;");
  static const QString personOnly = QStringLiteral(
      "UPDATE contact SET account=?,name=?,nickname=?,avatar=?,sex=?,email=?,mobile=?,tel=?,"
      "description=?,update_time=?,domain_name=?,type=2 WHERE id=?;");
  return withStructure ? withParent : personOnly;
}

// The row's mail domain; rows of the contact list carry none, and a person's domain is the
// part of the account after its last "@" (the local search filters by it).
QString DomainOf(const ContactUpdateRecord& row) {
  if (!row.strDomain.isEmpty()) return row.strDomain;
  const qsizetype at = row.strAccount.lastIndexOf(QLatin1Char('@'));
  return at < 0 ? QString() : row.strAccount.mid(at + 1);
}

bool CarriesStructure(const ContactUpdateRecord& row) {
  return row.nType != ContactUpdateRecord::kNoType;
}

// Deletes both picture files of a contact whose own picture was replaced by a built-in one.
void RemoveAvatarFiles(std::int32_t id) {
  const QString folder = UserFolders::UserFolder() + QStringLiteral("/avatar/");
  for (const QString& name :
       {QStringLiteral("avatar_%1").arg(id), QStringLiteral("avatar_%1_big").arg(id)}) {
    QFile::remove(folder + name);
  }
  AvatarCache::Instance().Remove(id);
}

}  // namespace

COrganisationSync::COrganisationSync(CContactStore& store) : m_store(store) {
  m_rebuildTimer.setSingleShot(true);
  m_rebuildTimer.setInterval(0);
  QObject::connect(&m_rebuildTimer, &QTimer::timeout, [this] { RunRebuild(); });
}

COrganisationSync::~COrganisationSync() = default;

void COrganisationSync::OnContactRows(std::unique_ptr<ContactUpdateRows> rows) {
  if (!rows) return;
  // The first packet's rows are taken as they are: a list of 50,000 rows is not moved again.
  if (m_staged.empty()) {
    m_staged = std::move(*rows);
    return;
  }
  m_staged.insert(m_staged.end(), std::make_move_iterator(rows->begin()),
                  std::make_move_iterator(rows->end()));
}

void COrganisationSync::OnFullContactList(WPARAM /*wParam*/, LPARAM count) {
  if (count < 1) {
    if (ContactIdSet::Current().empty() && !m_contactsChanged) {
      m_contactsChanged = false;
      return;
    }
    ReleaseStaged();
    ScheduleRebuild();
    m_contactsChanged = false;
    return;
  }
  if (WriteRows(m_staged)) ReleaseStaged();
  ScheduleRebuild();
  m_contactsChanged = false;
}

void COrganisationSync::ReleaseStaged() {
  // The buffer goes with the rows: the list of a large organisation is not held after it is
  // written.
  std::vector<ContactUpdateRecord>().swap(m_staged);
}

void COrganisationSync::OnOrganisationRows(std::unique_ptr<ContactUpdateRows> rows) {
  if (!rows || rows->empty()) return;
  if (!WriteRows(*rows)) {
    // Kept with the staged rows: the next contact-list packet writes them again.
    m_staged.insert(m_staged.end(), rows->begin(), rows->end());
  }
  ScheduleRebuild();
}

void COrganisationSync::OnUpdateContactInfo(std::unique_ptr<ContactUpdateRecord> row) {
  if (!row) return;
  LogError(__FILE__, __LINE__, u"OnUpdateContactInfo\r\n");
  if (WriteRows({*row})) ScheduleRebuild();
}

bool COrganisationSync::WriteRows(const std::vector<ContactUpdateRecord>& rows) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) {
    LogError(__FILE__, __LINE__, u"contact list: main database not opened\r\n");
    return false;
  }
  // The stored ids and whether each has its own picture, read once per packet.
  std::unordered_map<std::int32_t, bool> stored;
  const QString storedSql = QStringLiteral("SELECT id,avatar FROM contact");
  if (db.ExecuteQuery(storedSql) != 0) {
    LogStatementFailure(storedSql, db);
    return false;
  }
  while (db.NextRow() == 0)
    stored[db.GetIntAt(0)] = db.GetIntAt(1) == kOwnPictureAvatar;
  db.Finalize();

  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  const auto ownId = static_cast<std::int32_t>(OwnUserId.load());
  std::vector<std::int32_t> replacedPictures;
  for (const ContactUpdateRecord& row : rows) {
    if (m_skipOwnRowOnce && row.nId == ownId) {
      m_skipOwnRowOnce = false;
      continue;
    }
    const bool structure = CarriesStructure(row);
    const auto found = stored.find(row.nId);
    int rc = 0;
    QString sql;
    if (found != stored.end()) {
      sql = UpdateContactSql(structure);
      std::vector<SqlValue> params{row.strAccount,     row.strFullName, row.strName,   row.nAvatar,
                                   row.nSex,           row.strEmail,    row.strMobile, row.strTel,
                                   row.strDescription, row.nUpdateTime, DomainOf(row)};
      if (structure) {
        params.emplace_back(row.nParentId);
        params.emplace_back(row.nType);
      }
      params.emplace_back(row.nId);
      rc = db.Execute(sql, params);
      if (rc == 0 && found->second && row.nAvatar != kOwnPictureAvatar)
        replacedPictures.push_back(row.nId);
    } else {
      sql = InsertContactSql();
      rc = db.Execute(
          sql, {row.nId, structure ? row.nParentId : 0, structure ? row.nType : 2, row.strAccount,
                row.strFullName, row.strName, row.nAvatar, row.nSex, row.strEmail, row.strMobile,
                row.strTel, row.strDescription, row.nUpdateTime, DomainOf(row)});
    }
    if (rc != 0) {
      LogStatementFailure(sql, db);
      return false;  // rolled back whole
    }
    stored[row.nId] = row.nAvatar == kOwnPictureAvatar;
  }
  if (!transaction.Commit()) return false;
  db.Close();
  for (const std::int32_t id : replacedPictures)
    RemoveAvatarFiles(id);
  return true;
}

void COrganisationSync::ScheduleRebuild() {
  m_rebuildTimer.start();
}

void COrganisationSync::RunRebuild() {
  m_store.LoadOwnContact(static_cast<std::int32_t>(OwnUserId.load()));
  m_store.Rebuild();
  if (m_store.OwnRecord().m_nId == -1) {
    LogError(__FILE__, __LINE__, u"登陆帐号资料未下载\r\n");
  }
  ContactPaneCalls::Current().RefreshContactLists();
}

void COrganisationSync::OnDomainRecord(std::unique_ptr<MultiDomainRecord> domain) {
  if (domain) m_stagedDomains.push_back(std::move(*domain));
}

void COrganisationSync::OnDomainGroupRecord(std::unique_ptr<MultiDomainRecord> group) {
  if (group) m_stagedDomainGroups.push_back(std::move(*group));
}

void COrganisationSync::OnMultiDomainList(LPARAM count) {
  CSqlite db;
  const bool open = db.Open(UserFolders::MainDbPath()) == 0;
  std::vector<QString> storedDomains;
  if (open) {
    if (db.ExecuteQuery(QStringLiteral("select domain_name from multi_domain")) == 0) {
      while (db.NextRow() == 0)
        storedDomains.push_back(db.GetTextAt(0));
    } else {
      LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    }
    db.Finalize();
  }
  bool newDomain = false;
  for (const MultiDomainRecord& domain : m_stagedDomains) {
    if (std::find(storedDomains.begin(), storedDomains.end(), domain.first) == storedDomains.end())
      newDomain = true;
  }
  if (newDomain) {
    // The full list refreshes the views when it arrives.
    RequestContactList(0);
    RequestPresenceList();
    m_skipOwnRowOnce = false;
  }
  if (open) {
    SqlTransaction transaction(db);
    bool ok = db.Execute(QStringLiteral("Delete FROM multi_domain")) == 0 &&
              db.Execute(QStringLiteral("Delete FROM multi_domain_group")) == 0;
    if (count > 0) {
      for (const MultiDomainRecord& domain : m_stagedDomains) {
        ok =
            ok && db.Execute(QStringLiteral("INSERT INTO multi_domain (g_id,domain_name,show_name) "
                                            "VALUES(?,?,?)"),
                             {domain.groupId, domain.first, domain.second}) == 0;
      }
      for (const MultiDomainRecord& group : m_stagedDomainGroups) {
        ok = ok && db.Execute(QStringLiteral("INSERT INTO multi_domain_group "
                                             "(g_id,group_name,remark) VALUES(?,?,?)"),
                              {group.groupId, group.first, group.second}) == 0;
      }
    }
    if (!ok || !transaction.Commit())
      LogError(__FILE__, __LINE__, u"multi domain: %s\r\n", db.GetErrorMessage());
  }
  m_stagedDomains.clear();
  m_stagedDomainGroups.clear();
  if (!newDomain) {
    ScheduleRebuild();
    RequestPresenceList();
  }
}

void COrganisationSync::OnNoMultiDomain() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return;
  for (const QString& sql : {QStringLiteral("Delete FROM multi_domain"),
                             QStringLiteral("Delete FROM multi_domain_group")}) {
    if (db.Execute(sql) != 0) LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  }
}
