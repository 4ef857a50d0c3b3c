#include "OrganisationSync.h"

#include <QFile>

#include <utility>

#include "AvatarCache.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactIdSet.h"
#include "ContactListFunctions.h"
#include "ContactPaneCalls.h"
#include "ContactRequests.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactTableStream.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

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
  m_treePause.setSingleShot(true);
  QObject::connect(&m_treePause, &QTimer::timeout, [this] {
    if (m_treeParts == TreeParts::kWriting) m_stream->Pause();
  });
}

COrganisationSync::~COrganisationSync() {
  // Rows taken are written even when the model goes before the turn ends: the write under way
  // ends first (its worker done, so that it tells nothing any more), then what waits is
  // written here. A tree still arriving is void.
  EndTreeParts();
  if (m_worker.valid()) m_worker.wait();
  if (m_write.valid()) {
    ContactTableWrite written = m_write.get();
    if (written.written) ApplyWritten(written);
    if (written.cut)
      m_pending.insert(m_pending.begin(), std::make_move_iterator(written.batches.begin()),
                       std::make_move_iterator(written.batches.end()));
  }
  if (m_pending.empty()) return;
  WriteContactTable(TakePending(), [this](const ContactTableWrite& written) {
    if (written.written) ApplyWritten(written);
  });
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
  // The answer to a request for the whole list: once its rows are stored, the next request
  // asks from the newest of them.
  if (wParam == 0 && ContactListAnswered() == 0u && count > 0) m_wholeListWaiting = true;
  bool avatars = true;
  if (count < 1) {
    // An empty answer refreshes only after the contact-id answer or a change notice; after
    // the deletion handler marked deleted contacts it starts no avatar refresh.
    const bool idsAnswered = !ContactIdSet::Current().empty();
    if (idsAnswered && wParam == 1) avatars = false;
    if (idsAnswered || m_contactsChanged) {
      // The deletion handler marked rows, or the server said the contacts changed: the table
      // changed apart from the rows written here, and the store reads it again. (The
      // connection's empty answer after the contact ids follows the deletion handler's call.)
      if (wParam == 1 || m_contactsChanged) m_storeCurrent = false;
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
  PresenceListAnswered();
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

void COrganisationSync::OnOrganisationRows(std::unique_ptr<ContactUpdateRows> rows, WPARAM kind) {
  if (!rows) return;
  switch (kind) {
    case kTreeFirstRows:
      StartTreeParts(*rows);
      return;
    case kTreeMoreRows:
    case kTreeLastRows:
      TakeTreeRows(*rows, kind == kTreeLastRows);
      return;
    case kTreeCut:
      EndTreeParts();
      return;
    default:
      break;
  }
  // A whole tree replaces one in parts.
  EndTreeParts();
  if (rows->empty()) {
    // An empty tree ends the wait of the list before it.
    if (!m_pending.empty()) ScheduleRebuild();
    return;
  }
  Accept(*rows);
}

void COrganisationSync::StartTreeParts(std::vector<ContactUpdateRecord>& rows) {
  EndTreeParts();
  if (WriteRunning()) {
    // A write runs (the connection's own worker is busy): the tree is taken whole at its end.
    m_treeParts = TreeParts::kHolding;
    m_heldTree = std::move(rows);
    return;
  }
  m_treeParts = TreeParts::kWriting;
  m_treePause.start(m_treePauseMs);
  // The rows waiting for the tree are written with it; its end builds the store.
  m_rebuildTimer.stop();
  m_stream = std::make_shared<CContactTableStream>(TakePending());
  m_stream->Add(std::move(rows));
  std::promise<ContactTableWrite> handed;
  m_write = handed.get_future();
  m_worker = std::async(std::launch::async,
                        [this, stream = m_stream, handed = std::move(handed)]() mutable {
                          stream->Run([&](ContactTableWrite done) {
                            handed.set_value(std::move(done));
                            QMetaObject::invokeMethod(
                                &m_writeDone, [this] { FinishWrite(); }, Qt::QueuedConnection);
                          });
                        });
}

void COrganisationSync::TakeTreeRows(std::vector<ContactUpdateRecord>& rows, bool last) {
  if (m_treeParts == TreeParts::kNone) {
    LogError(__FILE__, __LINE__, u"organisation rows of a dropped tree dropped\r\n");
    return;
  }
  if (!last) {
    if (m_treeParts == TreeParts::kWriting) {
      m_treePause.start(m_treePauseMs);
      m_stream->Add(std::move(rows));
    } else {
      m_heldTree.insert(m_heldTree.end(), std::make_move_iterator(rows.begin()),
                        std::make_move_iterator(rows.end()));
    }
    return;
  }
  m_treePause.stop();
  if (m_treeParts == TreeParts::kWriting) {
    m_stream->Finish(std::move(rows));
  } else {
    m_heldTree.insert(m_heldTree.end(), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    Accept(m_heldTree);
    std::vector<ContactUpdateRecord>().swap(m_heldTree);
  }
  m_treeParts = TreeParts::kNone;
}

void COrganisationSync::EndTreeParts() {
  m_treePause.stop();
  if (m_treeParts == TreeParts::kWriting) m_stream->Cut();
  std::vector<ContactUpdateRecord>().swap(m_heldTree);
  m_treeParts = TreeParts::kNone;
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

ContactTableWrite COrganisationSync::TakePending() {
  ContactTableWrite write;
  write.batches = std::move(m_pending);
  m_pending.clear();
  write.path = UserFolders::MainDbPath();
  write.ownId = static_cast<std::int32_t>(OwnUserId.load());
  write.skipOwnRow = m_skipOwnRowOnce;
  write.builtInAvatars = m_store.BuiltInAvatarCount();
  // A store that holds the table already is not made again beside itself.
  write.buildRecords = !m_storeCurrent;
  return write;
}

void COrganisationSync::ApplyWritten(const ContactTableWrite& write) {
  if (write.ownRowSkipped) m_skipOwnRowOnce = false;
  for (const std::int32_t id : write.removePictures)
    RemoveAvatarFiles(id);
}

void COrganisationSync::StartWrite() {
  // The worker hands the write over and tells the window thread through its event loop; the
  // model waits for the worker before it goes, so the worker never outlives the context.
  std::promise<ContactTableWrite> handed;
  m_write = handed.get_future();
  m_worker = std::async(std::launch::async,
                        [this, write = TakePending(), handed = std::move(handed)]() mutable {
                          WriteContactTable(std::move(write), [&](ContactTableWrite done) {
                            handed.set_value(std::move(done));
                            QMetaObject::invokeMethod(
                                &m_writeDone, [this] { FinishWrite(); }, Qt::QueuedConnection);
                          });
                        });
}

void COrganisationSync::FinishWrite() {
  ContactTableWrite write = m_write.get();
  m_stream.reset();
  if (write.cut) {
    // The rows that waited for a tree that was cut off go first, to be written alone.
    m_pending.insert(m_pending.begin(), std::make_move_iterator(write.batches.begin()),
                     std::make_move_iterator(write.batches.end()));
  } else if (write.written) {
    ApplyWritten(write);
    if (m_wholeListWaiting && m_staged.empty() && m_pending.empty()) {
      m_wholeListWaiting = false;
      NoteWholeContactListStored(write.path);
    }
  } else {
    // Kept before the rows still staged: the next contact-list packet writes them again.
    std::vector<ContactUpdateRecord> kept;
    for (std::vector<ContactUpdateRecord>& batch : write.batches)
      kept.insert(kept.end(), std::make_move_iterator(batch.begin()),
                  std::make_move_iterator(batch.end()));
    kept.insert(kept.end(), std::make_move_iterator(m_staged.begin()),
                std::make_move_iterator(m_staged.end()));
    m_staged = std::move(kept);
  }
  // Rows taken while the write ran go next; the store is built once they are written.
  if (!m_pending.empty()) {
    m_readAfterWrite = false;
    StartWrite();
    return;
  }
  BuildStore(m_readAfterWrite ? nullptr : &write);
}

bool COrganisationSync::TreeHeld() const {
  return m_stream && m_stream->Held();
}

std::size_t COrganisationSync::StagedRowCount() const {
  std::size_t count = m_staged.size() + m_heldTree.size() + (m_stream ? m_stream->TakenRows() : 0);
  for (const std::vector<ContactUpdateRecord>& batch : m_pending)
    count += batch.size();
  return count;
}

void COrganisationSync::ScheduleRebuild(int waitMs) {
  m_bFullListRefreshed = true;
  if (m_rebuildTimer.isActive() && m_rebuildTimer.remainingTime() <= waitMs) return;
  m_rebuildTimer.start(waitMs);
}

void COrganisationSync::RunRebuild() {
  // Rows to write go to the worker, which builds the records once they are stored; a write
  // under way takes them when it ends.
  if (WriteRunning()) {
    // Without rows waiting the table may have changed apart from the write: the store is then
    // read from it (rows waiting are written next, and that write reads the table again).
    if (m_pending.empty()) m_readAfterWrite = true;
    return;
  }
  if (!m_pending.empty()) {
    StartWrite();
    return;
  }
  BuildStore(nullptr);
}

void COrganisationSync::BuildStore(ContactTableWrite* written) {
  m_readAfterWrite = false;
  m_store.LoadOwnContact(static_cast<std::int32_t>(OwnUserId.load()));
  if (written && written->built) {
    m_store.Install(std::move(written->persons), std::move(written->departments));
    m_storeCurrent = true;
  } else if (!m_storeCurrent || (written && written->changed)) {
    // Read in place of the records it holds: no second copy of the organisation is made.
    m_storeCurrent = m_store.Rebuild();
  }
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
    // A presence list already asked for (the sign-in and the re-login ask for it right after
    // the domains) serves the refresh: the organisation's presences cross once.
    if (!PresenceListAsked()) RequestPresenceList();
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
