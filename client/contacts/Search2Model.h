#pragma once
// What the find dialog holds apart from its window: the current kind of search (0 people,
// 1 departments, 2 groups) and, per kind, the last keyword, results and page, so that each
// tab shows again what it showed; the groups of the last group search and the number of the
// request in flight (an answer to an older request changes nothing) with its 30-second
// countdown; the cells of the page shown; and the actions on a result (adding a person as
// friend by the person's friend-validation setting, joining a group by its join validation).
// People and departments are searched in the local contact store; groups and the
// friend-validation settings through the server. UI thread.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "GroupSearchDialogCalls.h"
#include "Search2Rules.h"

class CContactStore;

// One filled cell of the grid.
struct FindCell {
  std::int32_t id = 0;  // the contact's id, or the group's server id
  bool group = false;
  std::int32_t avatar = 0;  // contacts: the avatar index (10000 the own picture)
  std::vector<FindTextRun> name;
  std::vector<FindTextRun> secondLine;
  bool canAddFriend = false;  // contacts: the add-friend button is enabled
};

class CSearch2Model {
 public:
  enum class StartOutcome {
    kNothing,      // nothing to search
    kSignInFirst,  // a group search while signed out: "请先登录再进行操作！", nothing sent
    kSearched,     // a local search ran
    kGroupSearch,  // a group search was sent: the countdown starts
  };
  enum class Tick { kContinue, kStop, kStopAndRefresh };
  enum class AddFriendOutcome {
    kNothing,       // own id, a friend already, setting unknown or not one of 1 to 3
    kSignInFirst,   // signed out: "请先登录再进行操作！"
    kRequestSent,   // setting 1: the request went out at once
    kVerifyDialog,  // setting 2: handed to the friend-verification dispatcher (type 10)
    kRefused,       // setting 3: friend-log entry and the refusal notice (type 21)
  };
  enum class JoinOutcome {
    kNothing,     // the group is not among the results
    kJoinDialog,  // validation 1: the join face of the group view
    kNobody,      // validation 2: "该群拒绝任何人的加入。"
    kJoinAtOnce,  // validation 0: remember the name, then SendJoinRequest
  };

  explicit CSearch2Model(CContactStore& store) : m_store(store) {}

  int Kind() const { return m_nKind; }
  // Makes the kind current with its saved page, keyword and results; false when it is
  // current already or out of range.
  bool SwitchKind(int kind);
  // Runs a search of the current kind with the search box's text (typing: the box holds
  // typed text rather than the placeholder).
  StartOutcome StartSearch(const QString& boxText, bool typing);
  // One page back (-1) or forward (+1); false when nothing changed.
  bool MovePage(int delta);

  int Page() const { return m_nPage; }
  int Pages() const { return FindPageCount(m_vecResultIds.size()); }
  FindPageButtons PageButtons() const { return FindPageButtonStates(m_nPage, Pages()); }
  const QString& Keyword() const { return m_strKeyword; }
  const QString& KindKeyword(int kind) const { return m_aKindKeyword[Index(kind)]; }
  const std::vector<std::int32_t>& ResultIds() const { return m_vecResultIds; }
  bool Searched() const { return m_bSearched; }
  FindStatusLine StatusLine() const;
  // The cells of the current page (at most nine); on the group kind the result ids become
  // the found groups' ids first. boxText stands for the keyword while that is empty.
  std::vector<FindCell> PageCells(const QString& boxText);

  // The group answer (GroupSearchDialogCalls): the request in flight, then the groups.
  bool PendingSearch(std::uint32_t& requestId) const;
  void ClearGroups() { m_vecGroups.clear(); }
  void AppendGroup(const GroupApplyInfo& group) { m_vecGroups.push_back(group); }
  // The answer was read: the countdown ends at its next tick.
  void GroupsAnswered() { m_nWaitSeconds = -1; }
  const std::vector<GroupApplyInfo>& Groups() const { return m_vecGroups; }
  const GroupApplyInfo* FindGroup(std::uint32_t sid) const;
  // One second of the group search's countdown.
  Tick CountdownTick();
  int WaitSeconds() const { return m_nWaitSeconds; }

  AddFriendOutcome AddFriend(std::int32_t contactId);
  JoinOutcome JoinGroup(std::uint32_t sid) const;
  // Joins a group open to anyone: the request with an empty text.
  void SendJoinRequest(std::uint32_t sid) const;
  // The own presence is not offline.
  bool SignedIn() const;

 private:
  static std::size_t Index(int kind) {
    return static_cast<std::size_t>(kind < 0 || kind > 2 ? 0 : kind);
  }
  void SearchPersons(const QString& text);
  void SearchDepartments(const QString& text);
  void SearchGroups(const QString& text);

  CContactStore& m_store;
  int m_nKind = 0;
  int m_nPage = 0;
  std::array<int, 3> m_aKindPage{};
  QString m_strKeyword;
  std::array<QString, 3> m_aKindKeyword;
  std::vector<std::int32_t> m_vecResultIds;
  std::array<std::vector<std::int32_t>, 3> m_aKindResults;
  std::vector<GroupApplyInfo> m_vecGroups;
  std::uint32_t m_nRequestId = 0;
  bool m_bRequestSent = false;
  int m_nWaitSeconds = 0;
  bool m_bSearched = false;
};
