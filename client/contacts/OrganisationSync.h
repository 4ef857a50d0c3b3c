#pragma once
// Applies what the server says about the organisation: the contact-list packets (rows, then
// their count), the organisation rows with departments and parents (one batch per answer),
// a single changed row, and the organisation's mail domains. Each packet's rows are written to
// the contact table in one transaction with reused statements; a packet that fails is rolled
// back whole and kept for the next answer. The store is then rebuilt once for all packets
// handled in one turn of the event loop. UI thread.

#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "ContactRecords.h"
#include "TerminalRecords.h"
#include "WinTypes.h"

class CContactStore;

class COrganisationSync {
 public:
  explicit COrganisationSync(CContactStore& store);
  ~COrganisationSync();
  COrganisationSync(const COrganisationSync&) = delete;
  COrganisationSync& operator=(const COrganisationSync&) = delete;

  // WM_USER+2011: the rows of one contact-list packet, staged.
  void OnContactRows(std::unique_ptr<ContactUpdateRows> rows);
  // WM_USER+2010: wParam 0 from the connection, 1 after deleted contacts were marked; lParam
  // the packet's row count. Writes the staged rows and schedules the rebuild.
  void OnFullContactList(WPARAM wParam, LPARAM count);
  // The organisation rows (departments first, then persons, each with parent and type).
  void OnOrganisationRows(std::unique_ptr<ContactUpdateRows> rows);
  // WM_USER+2013: one changed row.
  void OnUpdateContactInfo(std::unique_ptr<ContactUpdateRecord> row);

  // WM_USER+2087 / 2088: a domain / the domain group, staged; 2089: the list is complete;
  // 2090: the organisation has no domain group.
  void OnDomainRecord(std::unique_ptr<MultiDomainRecord> domain);
  void OnDomainGroupRecord(std::unique_ptr<MultiDomainRecord> group);
  void OnMultiDomainList(LPARAM count);
  void OnNoMultiDomain();

  // The user saved the own profile: the next list's own row is not written over it.
  void SetSkipOwnRowOnce(bool skip) { m_skipOwnRowOnce = skip; }
  // A server notice said the contacts changed.
  void SetContactsChanged(bool changed) { m_contactsChanged = changed; }
  // Rows that wait for a successful write (a failed packet stays here).
  std::size_t StagedRowCount() const { return m_staged.size(); }
  // Whether a rebuild waits for the event loop.
  bool RebuildPending() const { return m_rebuildTimer.isActive(); }

 private:
  // Writes the rows in one transaction; false, with nothing written, when any row fails.
  bool WriteRows(const std::vector<ContactUpdateRecord>& rows);
  // Empties the staged rows and frees their buffer.
  void ReleaseStaged();
  void ScheduleRebuild();
  void RunRebuild();

  CContactStore& m_store;
  std::vector<ContactUpdateRecord> m_staged;
  std::vector<MultiDomainRecord> m_stagedDomains;
  std::vector<MultiDomainRecord> m_stagedDomainGroups;
  bool m_skipOwnRowOnce = false;
  bool m_contactsChanged = false;
  QTimer m_rebuildTimer;
};
