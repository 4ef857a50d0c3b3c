#pragma once
// What the contact picker holds and decides, without its window: its copy of the organisation
// (persons in presence order and departments, the signed-in user's own mail domain only in
// mode 2), the rows of its organisation tree and of a search, and the chosen entries.
//
// The chosen entries are kept in their list order with a count per id beside them, so that
// "is this id chosen" is one hash look-up, and each entry points at the model's own record
// (its copy of the organisation, or its copy of a preset entry) instead of copying it: adding
// a department or a domain node of 50,000 people costs one pass over them. Preset entries that are
// not removable are shown with the prefix "* " and refuse removal. On confirmation the chosen
// persons' ids come first, in list order, then the member persons of each chosen department
// (sub-departments included), each id once; the own id is never added through a department. UI
// thread.

#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <unordered_map>
#include <vector>

#include "ContactInfo.h"

class CUserSelModel {
 public:
  // A mail domain of the organisation (table multi_domain).
  struct Domain {
    std::int32_t id = 0;
    QString name;
    QString shownName;
  };

  // What the opener's world gives the picker.
  struct Source {
    ContactInfo own;                       // the signed-in user's record
    std::vector<ContactInfo> persons;      // the person list
    std::vector<ContactInfo> departments;  // the department records
    std::map<QString, Domain> domains;     // by domain name; may be empty
    int mode = 0;      // 0 plain, 1 confirming needs the user online, 2 the own domain only
    int orgType = 0;   // 2: only persons of the merged organisation list are offered
    int showType = 1;  // 2: custom grouping, persons placed by their friend group
  };

  // One row of a tree to be built, parents before their children.
  struct TreeRow {
    ContactInfo* record = nullptr;  // held by the model for as long as the rows are shown
    int parent = -1;                // index of the parent row, -1 for a top-level row
    bool person = false;            // a person row (else a group row)
    QString text;
  };

  explicit CUserSelModel(Source source);
  ~CUserSelModel();
  CUserSelModel(const CUserSelModel&) = delete;
  CUserSelModel& operator=(const CUserSelModel&) = delete;

  // The domains of the main database: all of them, or in mode 2 the own domain's row. A
  // failing query is logged and gives none.
  static std::map<QString, Domain> LoadDomains(int mode, const QString& ownDomain);

  // The text of a row: "name\nsignature", or the name when the signature is empty.
  static QString RowText(const ContactInfo& record);

  int Mode() const { return m_source.mode; }
  const ContactInfo& Own() const { return m_source.own; }
  std::int32_t OwnId() const { return m_source.own.m_nId; }
  const std::vector<ContactInfo>& Persons() const { return m_source.persons; }
  const std::vector<ContactInfo>& Departments() const { return m_source.departments; }

  // The organisation tree: departments level by level (by account text inside a level, each
  // under its parent), then the persons in presence order under their department.
  std::vector<TreeRow> OrganisationRows();

  // A search for the typed text (trimmed here). Empty text ends the search; the same text as
  // the last search changes nothing; any other text gives the new result rows: persons whose
  // display name, full name or account begins with the text (case-sensitive), each under the
  // node of its domain when the organisation has domains.
  enum class SearchStep { kEnded, kUnchanged, kRebuilt };
  SearchStep Search(const QString& typed, std::vector<TreeRow>& rows);
  bool Searching() const { return m_bSearching; }
  // Forgets the last search text, so that the next search runs even for the same text.
  void ForgetLastSearch() { m_strLastSearch.clear(); }

  // The chosen entries.
  struct Entry {
    ContactInfo* record = nullptr;  // the model's record
    bool fixed = false;             // a preset entry that cannot be removed
    bool personRow = false;         // shown as a person row (every preset entry; added persons)
    QString text;
  };
  // Appends the preset entries (each as it comes, duplicates included).
  void AddPreset(const std::vector<ContactInfo>& preset, bool removable);
  // Appends a record of the model's (a row record of its trees) unless its id is chosen; the
  // new entry, or null.
  const Entry* Add(ContactInfo* record);
  bool IsChosen(std::int32_t id) const { return m_chosen.count(id) != 0; }
  // Whether any of the records is not chosen yet.
  bool AnyUnchosen(std::span<ContactInfo* const> records) const;
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The entry that shows the record, or -1.
  int EntryOf(const ContactInfo* record) const;
  bool CanRemove(int entry) const;
  // Removes the entry unless it is fixed; false when nothing was removed.
  bool Remove(int entry);

  // Confirmation: the chosen records in list order and the person ids (see the file head).
  struct Result {
    std::vector<ContactInfo> selected;
    std::vector<std::int32_t> ids;
  };
  Result Confirm() const;

 private:
  ContactInfo* KeepRecord(const ContactInfo& record, std::deque<ContactInfo>& store);
  bool Offered(const ContactInfo& person) const;

  Source m_source;
  std::vector<Entry> m_entries;
  std::unordered_map<std::int32_t, int> m_chosen;  // id -> number of entries with it
  std::deque<ContactInfo> m_domainNodes;           // the records of the search's domain rows
  std::deque<ContactInfo> m_presets;               // the copies of the preset entries
  QString m_strLastSearch;
  bool m_bSearching = false;
};
