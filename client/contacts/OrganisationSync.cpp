#include "OrganisationSync.h"

#include <QFile>

#include "AvatarCache.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactListFunctions.h"
#include "ContactPaneCalls.h"
#include "ContactRequests.h"
#include "ContactRowMerge.h"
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
  QObject::connect(&m_rebuildTimer, &QTimer::timeout, [this] { RunRebuild(); });
}

COrganisationSync::~COrganisationSync() {
  WritePending();  // rows taken are written even when the model goes before the turn ends
}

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

void COrganisationSync::OnFullContactList(WPARAM wParam, LPARAM count) {
  if (wParam == 0) ContactListAnswered();
  bool avatars = true;
  if (count < 1) {
    // An empty answer refreshes only after the contact-id answer or a change notice; after
    // the deletion handler marked deleted contacts it starts no avatar refresh.
    const bool idsAnswered = !ContactIdSet::Current().empty();
    if (idsAnswered && wParam == 1) avatars = false;
    if (idsAnswered || m_contactsChanged) {
      ReleaseStaged();
      ScheduleRebuild();
    }
  } else {
    // The connection's list is followed by the organisation tree: both are written at once.
    Accept(m_staged, wParam == 0 ? m_treeWaitMs : 0);
    ReleaseStaged();
  }
  m_contactsChanged = false;
  if (avatars) RequestAvatarRefresh();
}

void COrganisationSync::OnPresenceList() {
  // The first presence list since the request refreshes the lists once, unless the contact
  // list already did: after a sign-in whose contact list brought nothing new the store is
  // still built from the table.
  if (!m_bFullListRefreshed) ScheduleRebuild();
}

void COrganisationSync::RequestAvatarRefresh() {
  if (m_bAvatarsRefreshed || !m_startAvatarRefresh) return;
  // The refresh hands over the avatar index of every person: after the rebuild when one waits.
  if (RebuildPending())
    m_avatarRefreshAfterRebuild = true;
  else
    StartAvatarRefresh();
}

void COrganisationSync::StartAvatarRefresh() {
  m_avatarRefreshAfterRebuild = false;
  // A refresh still running from before is not doubled; the next list starts one.
  if (!m_bAvatarsRefreshed && m_startAvatarRefresh()) m_bAvatarsRefreshed = true;
}

void COrganisationSync::ReleaseStaged() {
  // The buffer goes with the rows: the list of a large organisation is not held after it is
  // taken.
  std::vector<ContactUpdateRecord>().swap(m_staged);
}

void COrganisationSync::OnOrganisationRows(std::unique_ptr<ContactUpdateRows> rows) {
  if (!rows) return;
  if (rows->empty()) {
    // An empty tree ends the wait of the list before it.
    if (!m_pending.empty()) ScheduleRebuild();
    return;
  }
  Accept(*rows);
}

void COrganisationSync::OnUpdateContactInfo(std::unique_ptr<ContactUpdateRecord> row) {
  if (!row) return;
  LogError(__FILE__, __LINE__, u"OnUpdateContactInfo\r\n");
  std::vector<ContactUpdateRecord> rows;
  rows.push_back(std::move(*row));
  Accept(rows);
}

void COrganisationSync::Accept(std::vector<ContactUpdateRecord>& rows, int waitMs) {
  // Each batch is kept as it came: a list of 50,000 rows is neither moved nor copied again.
  m_pending.push_back(std::move(rows));
  rows.clear();
  ScheduleRebuild(waitMs);
}

void COrganisationSync::WritePending() {
  if (m_pending.empty()) return;
  if (!WriteRows(m_pending)) {
    // Kept before the rows still staged: the next contact-list packet writes them again.
    std::vector<ContactUpdateRecord> kept;
    for (std::vector<ContactUpdateRecord>& batch : m_pending)
      kept.insert(kept.end(), std::make_move_iterator(batch.begin()),
                  std::make_move_iterator(batch.end()));
    kept.insert(kept.end(), std::make_move_iterator(m_staged.begin()),
                std::make_move_iterator(m_staged.end()));
    m_staged = std::move(kept);
  }
  m_pending.clear();
}

std::size_t COrganisationSync::StagedRowCount() const {
  std::size_t count = m_staged.size();
  for (const std::vector<ContactUpdateRecord>& batch : m_pending)
    count += batch.size();
  return count;
}

bool COrganisationSync::WriteRows(const std::vector<std::vector<ContactUpdateRecord>>& batches) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) {
    LogError(__FILE__, __LINE__, u"contact list: main database not opened\r\n");
    return false;
  }
  // The own row stays skipped when the write fails: the rows are written again later.
  bool skipOwnRow = m_skipOwnRowOnce;
  std::vector<MergedContactWrite> writes =
      MergeContactRows(batches, static_cast<std::int32_t>(OwnUserId.load()), skipOwnRow);
  if (!ReadStoredContactRows(db, writes)) {
    LogError(__FILE__, __LINE__, u"contact sql log :\r\n  stored contacts \r\n  Err:%s \r\n",
             db.GetErrorMessage());
    return false;
  }

  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  for (const MergedContactWrite& write : writes) {
    if (write.unchanged) continue;
    const QString* sql = nullptr;
    if (WriteMergedRow(db, write, sql) != 0) {
      LogStatementFailure(*sql, db);
      return false;  // rolled back whole
    }
  }
  if (!transaction.Commit()) return false;
  db.Close();
  m_skipOwnRowOnce = skipOwnRow;
  for (const MergedContactWrite& write : writes) {
    if (write.RemovesPictureFiles()) RemoveAvatarFiles(write.id);
  }
  return true;
}

void COrganisationSync::ScheduleRebuild(int waitMs) {
  m_bFullListRefreshed = true;
  if (m_rebuildTimer.isActive() && m_rebuildTimer.remainingTime() <= waitMs) return;
  m_rebuildTimer.start(waitMs);
}

void COrganisationSync::RunRebuild() {
  WritePending();
  m_store.LoadOwnContact(static_cast<std::int32_t>(OwnUserId.load()));
  m_store.Rebuild();
  if (m_store.OwnRecord().m_nId == -1) {
    LogError(__FILE__, __LINE__, u"登陆帐号资料未下载\r\n");
  }
  if (m_avatarRefreshAfterRebuild) StartAvatarRefresh();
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
    // The full list refreshes the views when it arrives. One already asked for (a first
    // sign-in asks from time 0, before this answer) is not asked for again: its presence
    // request follows it.
    if (!WholeContactListAsked()) {
      RequestContactList(0);
      RequestPresenceList();
    }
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
