#pragma once
// Applies what the server says about the organisation: the contact-list packets (rows, then
// their count), the organisation rows with departments and parents (one batch per answer),
// a single changed row, and the organisation's mail domains. The rows of all packets handled
// in one turn of the event loop are written together at its end, in one transaction with
// reused statements and each contact once (ContactRowMerge.h: the organisation rows that
// follow a contact list are merged into its inserts, and rows the table already holds are
// not written again); a batch that fails is rolled back whole and kept for the next answer.
// The write, its commit and the building of the store's records run on a worker with a
// connection of its own (ContactTableWrite.h); rows that arrive meanwhile wait for it. The
// store then takes the records once. Once the store holds the table, a write makes no records:
// the store reads the table again only when the write changed a row, and a refresh with
// nothing written (the domains, the presence list) reads nothing, so that a re-login that
// brings nothing new neither copies the organisation nor reads it. The service follows every
// contact list with the organisation tree, so a list's rows wait for the tree (for a bounded time)
// and both are written and listed together. A tree that arrives in parts is written as its rows
// come (ContactTableStream.h), in one transaction committed with its last rows; when its rows stop
// coming for a while the transaction is given up (other writers of the database would wait for
// it) and the rows are held, to be written whole with the last ones. Only a tree the connection
// cuts off, or a whole tree that replaces it, is void and leaves the table as it was. UI thread.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "ContactRecords.h"
#include "ContactTableWrite.h"
#include "TerminalRecords.h"
#include "WinTypes.h"

class CContactStore;
class CContactTableStream;

class COrganisationSync {
 public:
  explicit COrganisationSync(CContactStore& store);
  ~COrganisationSync();
  COrganisationSync(const COrganisationSync&) = delete;
  COrganisationSync& operator=(const COrganisationSync&) = delete;

  // The presence list arrived (after the store took its presences): the oldest open request
  // for it is answered.
  void OnPresenceList();
  // WM_USER+2011: the rows of one contact-list packet, staged.
  void OnContactRows(std::unique_ptr<ContactUpdateRows> rows);
  // WM_USER+2010: wParam 0 from the connection (the answer to the oldest open contact-list
  // request), 1 after deleted contacts were marked; lParam the packet's row count. Writes the
  // staged rows and schedules the rebuild.
  void OnFullContactList(WPARAM wParam, LPARAM count);
  // The organisation rows (departments first, then persons, each with parent and type): kind
  // kTreeWhole (0) with all rows of an answer, or the rows of an answer in parts in turn
  // (kTreeFirstRows, kTreeMoreRows, kTreeLastRows), or kTreeCut when that answer is void
  // (ConnectionMessages.h).
  void OnOrganisationRows(std::unique_ptr<ContactUpdateRows> rows, WPARAM kind = 0);
  // WM_USER+2013: one changed row.
  void OnUpdateContactInfo(std::unique_ptr<ContactUpdateRecord> row);

  // WM_USER+2087 / 2088: a domain / the domain group, staged; 2089: the list is complete (a
  // domain not stored yet asks for the whole contact list and the presence, unless a request
  // for the whole list is still open; the same domains ask for the presence, unless a request
  // for it is still open); 2090: the organisation has no domain group.
  void OnDomainRecord(std::unique_ptr<MultiDomainRecord> domain);
  void OnDomainGroupRecord(std::unique_ptr<MultiDomainRecord> group);
  void OnMultiDomainList(LPARAM count);
  void OnNoMultiDomain();

  // The user saved the own profile: the next list's own row is not written over it.
  void SetSkipOwnRowOnce(bool skip) { m_skipOwnRowOnce = skip; }
  // g_bFullListRefreshed: set whenever the lists are refreshed; cleared before the presence
  // list is asked for (at sign-in and re-login), so that its arrival refreshes them once when
  // no contact list did since.
  void ClearFullListRefreshed() { m_bFullListRefreshed = false; }
  bool FullListRefreshed() const { return m_bFullListRefreshed; }
  // g_bAvatarsRefreshed: the full contact list starts the avatar refresh only while it is
  // clear, and sets it; the main window clears it when it opens, so once per sign-in.
  void ClearAvatarsRefreshed() { m_bAvatarsRefreshed = false; }
  bool AvatarsRefreshed() const { return m_bAvatarsRefreshed; }
  // What starts the avatar refresh (AvatarRefresh.h in the program); false when it could not
  // start (one still runs). None: no refresh.
  void SetAvatarRefresh(std::function<bool()> start) { m_startAvatarRefresh = std::move(start); }
  // How long a contact list's rows wait for the organisation tree that follows them before
  // they are written alone.
  void SetTreeWait(int milliseconds) { m_treeWaitMs = milliseconds; }
  static constexpr int kDefaultTreeWaitMs = 2000;
  // How long a tree in parts being written may go without rows before its write gives up the
  // database's write lock and holds its rows until the last ones.
  void SetTreePause(int milliseconds) { m_treePauseMs = milliseconds; }
  static constexpr int kDefaultTreePauseMs = 500;
  // A tree in parts whose rows paused is held: its write holds no lock until its last rows.
  bool TreeHeld() const;
  // A server notice said the contacts changed.
  void SetContactsChanged(bool changed) { m_contactsChanged = changed; }
  // Whether the store holds what the contact table holds, as far as this model changed the
  // table: a refresh with nothing written, or a write that changed no row, then neither reads
  // the table nor makes the records again.
  bool StoreCurrent() const { return m_storeCurrent; }
  // Rows that wait for a successful write (a failed batch stays here).
  std::size_t StagedRowCount() const;
  // Whether a write and rebuild wait for the event loop or a write runs.
  bool RebuildPending() const {
    return m_rebuildTimer.isActive() || WriteRunning() || m_treeParts != TreeParts::kNone;
  }

 private:
  // Takes rows for the write at the end of the turn, or after waitMs (the vector is left
  // empty).
  void Accept(std::vector<ContactUpdateRecord>& rows, int waitMs = 0);
  // The rows taken, handed to a write with what it needs to know.
  ContactTableWrite TakePending();
  // Writes the rows taken on the worker; FinishWrite follows on this thread.
  void StartWrite();
  void FinishWrite();
  bool WriteRunning() const { return m_write.valid(); }
  // The own row's skip taken, the replaced pictures' files deleted.
  void ApplyWritten(const ContactTableWrite& write);
  // Empties the staged rows and frees their buffer.
  void ReleaseStaged();
  // Writes and rebuilds after waitMs, or sooner when an earlier time is already set.
  void ScheduleRebuild(int waitMs = 0);
  void RunRebuild();
  // The own record, the store from the write's records (else from the table), the panes
  // told.
  void BuildStore(ContactTableWrite* written);
  void RequestAvatarRefresh();
  void StartAvatarRefresh();
  // A tree in parts: its first rows start a write of them as they come (or, while a write
  // runs, are held and taken whole with the last rows); EndTreeParts voids what is open.
  // Neither is void while its rows pause: only a cut or a whole tree ends it.
  void StartTreeParts(std::vector<ContactUpdateRecord>& rows);
  void TakeTreeRows(std::vector<ContactUpdateRecord>& rows, bool last);
  void EndTreeParts();

  CContactStore& m_store;
  std::vector<ContactUpdateRecord> m_staged;  // rows of packets whose count has not come
  // The batches taken in this turn, in arrival order.
  std::vector<std::vector<ContactUpdateRecord>> m_pending;
  std::vector<MultiDomainRecord> m_stagedDomains;
  std::vector<MultiDomainRecord> m_stagedDomainGroups;
  bool m_skipOwnRowOnce = false;
  bool m_contactsChanged = false;
  bool m_bFullListRefreshed = false;
  bool m_bAvatarsRefreshed = false;
  bool m_avatarRefreshAfterRebuild = false;
  bool m_storeCurrent = false;
  // The rows of an answer to a request for the whole list wait to be written.
  bool m_wholeListWaiting = false;
  int m_treeWaitMs = kDefaultTreeWaitMs;
  std::function<bool()> m_startAvatarRefresh;
  QTimer m_rebuildTimer;
  // A rebuild was asked for while a write ran: the store is read from the table after it.
  bool m_readAfterWrite = false;
  enum class TreeParts { kNone, kWriting, kHolding };
  TreeParts m_treeParts = TreeParts::kNone;  // a tree in parts still awaited
  int m_treePauseMs = kDefaultTreePauseMs;
  QTimer m_treePause;  // pauses the write of a tree in parts whose rows stopped coming
  std::shared_ptr<CContactTableStream> m_stream;  // its write, until handed over
  std::vector<ContactUpdateRecord> m_heldTree;    // its rows, while held
  std::future<ContactTableWrite> m_write;         // the write under way, if any
  std::future<void> m_worker;                     // its thread, which may still copy the journal
  QObject m_writeDone;                            // where the worker's hand-over is told
};
