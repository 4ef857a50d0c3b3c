#pragma once
// What the group administration window of a super administrator holds and does, free of any
// window. Mode 0 lists the public groups of the organisation (all live ones, or those a search
// finds by name, number or master), dissolves a group and reports each group's master. Modes
// 1 and 2 list the members of one group (master, administrators, members) with their
// department and the number of listed groups each owns; mode 1 hands the group to a member.
//
// Rows are addressed by their index in the model's vectors (the list's item data); the shown
// order is a separate vector of indexes that sorting rearranges. Message boxes go through the
// prompts the window gives. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ContactInfo.h"
#include "PublicGroupInfo.h"

class CContactStore;

// The one-button notice and the two-button question of the window, both titled "提示".
struct SuperAdminPrompts {
  std::function<void(const QString&)> tell;
  std::function<bool(const QString&)> ask;  // true: confirmed
};

// How the list of a mode sorts a column.
enum class SuperAdminSort { None, Number, Text };

struct SuperAdminColumn {
  const char16_t* heading;
  int width;  // also the column's minimum
  SuperAdminSort sort;
};

class CSuperAdminModel {
 public:
  enum Mode { kGroups = 0, kHandOver = 1, kMembers = 2 };
  // What a hand-over ended with.
  enum class HandOver { Refused, GroupGone, ListRefreshed, Done };

  CSuperAdminModel(CContactStore& store, int mode);

  // "群管理", "移交群主权限", "查看群成员"; empty for another mode.
  static QString TitleOf(int mode);
  static const std::vector<SuperAdminColumn>& Columns(int mode);
  int Mode() const { return m_mode; }

  // The refusal text of a change: the account deleted (status 2) or disabled (3), or the own
  // presence offline; empty when the change may go ahead.
  QString AccountRefusal(int accountStatus) const;

  // Mode 0. Every live group, ordered by local id, with its master looked up in the table too;
  // the showing-all flag is left to the caller.
  void ReloadGroups();
  // Enter or the find button: the trimmed texts of the three boxes. All empty: reloads every
  // group unless the showing-all flag is set, and sets it. Otherwise searches (bound values)
  // and clears the flag.
  void SearchGroups(const QString& name, const QString& number, const QString& master);
  // The reset button: reloads unless the showing-all flag is set, then sets it.
  void ResetSearch();
  bool ShowingAll() const { return m_showingAll; }
  const std::vector<PublicGroupInfo>& Groups() const { return m_groups; }
  // Column 5: dissolves the group of the row after the account check and the question (or
  // through the public-group pane when the own account belongs to the group); true when the
  // row went.
  bool DismissGroup(int row, int accountStatus, const SuperAdminPrompts& prompts,
                    const std::function<void(std::int32_t localId)>& dismissThroughPane);

  // Modes 1 and 2: the group and the opener's group rows (not owned; may be null).
  void SetGroup(const PublicGroupInfo& group, const std::vector<PublicGroupInfo>* openerGroups);
  const PublicGroupInfo& Group() const { return m_group; }
  // Builds the member rows from the group record.
  void LoadMembers();
  const std::vector<ContactInfo>& Members() const { return m_members; }
  // The id of each member row (a record of somebody unknown carries no id of its own).
  const std::vector<std::int32_t>& RowIds() const { return m_rowIds; }
  const std::vector<int>& OwnedCounts() const { return m_owned; }
  int AdministratorCount() const { return m_adminCount; }
  // Mode 1: the member of the row (item data) becomes the selection, or none (-1) for no row
  // or the master's row; true when the hand-over button is to be enabled.
  bool SelectMemberRow(int item);
  int SelectedMember() const { return m_selected; }
  // Mode 1: hands the group to the selected member after the checks; requests go out and the
  // local row changes only on Done.
  HandOver TransferOwner(int accountStatus, const SuperAdminPrompts& prompts);
  bool OwnerChanged() const { return m_ownerChanged; }

  // The rows as listed: the count, each cell's text and the shown order of row indexes.
  int RowCount() const;
  QString Cell(int row, int column) const;
  // FillList: the rows anew in record order; mode 0 keeps the current sort once initialised.
  void FillOrder();
  const std::vector<int>& Order() const { return m_order; }
  // A header click: the same column flips the direction, another one sorts descending; a
  // column that does not sort does nothing (false).
  bool ClickColumn(int column);
  // Sorts the shown order by the current column and direction.
  void Sort();
  int SortColumn() const { return m_sortColumn; }
  bool SortDescending() const { return m_descending; }
  void SetInitialised() { m_initialised = true; }

 private:
  void LookUpMasters(bool useTable);

  CContactStore& m_store;
  const int m_mode;
  bool m_initialised = false;
  bool m_descending = true;
  int m_sortColumn = 0;
  bool m_showingAll = false;
  std::vector<PublicGroupInfo> m_groups;
  std::vector<ContactInfo> m_masters;
  PublicGroupInfo m_group;
  std::vector<ContactInfo> m_members;
  std::vector<std::int32_t> m_rowIds;
  std::vector<int> m_owned;
  const std::vector<PublicGroupInfo>* m_openerGroups = nullptr;
  int m_selected = -1;
  int m_adminCount = -1;
  bool m_ownerChanged = false;
  std::vector<int> m_order;
};
