/*
 * Keeps the find dialog's state per kind and turns it into grid cells and outcomes for the caller
 * to act on. StartSearch fills m_vecResultIds at once for people and departments; a group search
 * only sends a request, and its answer arrives later through PendingSearch, ClearGroups,
 * AppendGroup and GroupsAnswered. The current page, keyword and results are working copies of the
 * per-kind arrays, which StartSearch and MovePage write as well. On the group kind PageCells has
 * to run before Pages or StatusLine, because it rebuilds the result ids those two count.
 */
#include "Search2Model.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <set>

#include "ContactSearch.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "GroupRequests.h"
#include "SignInValues.h"
#include "TransactionIds.h"

namespace {

std::uint32_t NowSeconds() {
  return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

// The event carries the current time; AddFriend passes type 10 to open a verification and type 21
// to report a refusal.
void HandToVerifyDispatcher(std::int32_t contactId, std::uint32_t type) {
  FriendVerifyEvent event;
  event.contactId = static_cast<std::uint32_t>(contactId);
  event.type = type;
  event.time = NowSeconds();
  FriendMainWindowCalls::Current().OnFriendVerifyMessage(event);
}

}  // namespace

bool CSearch2Model::SignedIn() const {
  return m_store.OwnRecord().m_nState != 0;
}

// Nothing has to be saved for the kind being left, since StartSearch and MovePage already stored
// its page, keyword and results when they changed them.
bool CSearch2Model::SwitchKind(int kind) {
  if (kind < 0 || kind > 2 || kind == m_nKind) return false;
  m_nKind = kind;
  m_nPage = m_aKindPage[Index(kind)];
  m_strKeyword = m_aKindKeyword[Index(kind)];
  m_vecResultIds = m_aKindResults[Index(kind)];
  return true;
}

// The checks run before any state changes, so a refused start leaves the previous results, page
// and keyword as they were.
CSearch2Model::StartOutcome CSearch2Model::StartSearch(const QString& boxText, bool typing) {
  const FindKindFace& face = FindKindFaces()[Index(m_nKind)];
  if (m_nKind == 2 && !SignedIn()) return StartOutcome::kSignInFirst;
  if (boxText.isEmpty()) return StartOutcome::kNothing;
  // An untouched box holds the placeholder as its text; with typing set, the same words count as a
  // real keyword.
  if (!typing && boxText == face.placeholder) return StartOutcome::kNothing;
  QString text = boxText;
  // Only the group keyword is trimmed; people and departments are searched with the text exactly
  // as it stands in the box.
  if (m_nKind == 2) {
    text = text.trimmed();
    if (text.isEmpty()) return StartOutcome::kNothing;
  }
  m_bSearched = true;
  m_aKindPage[Index(m_nKind)] = 0;
  m_nPage = 0;
  // SearchPersons and SearchDepartments append to this list, so it must be empty first. For groups
  // it stays empty until PageCells fills it from the answer.
  m_vecResultIds.clear();
  switch (m_nKind) {
    case 0:
      SearchPersons(text);
      break;
    case 1:
      SearchDepartments(text);
      break;
    default:
      SearchGroups(text);
      break;
  }
  m_strKeyword = text;
  m_aKindKeyword[Index(m_nKind)] = text;
  m_aKindResults[Index(m_nKind)] = m_vecResultIds;
  // This overload takes ids instead of texts and runs only when the local search found somebody. A
  // group search has no ids yet and skips it.
  if (!m_vecResultIds.empty()) {
    SearchContacts(std::vector<std::uint32_t>(m_vecResultIds.begin(), m_vecResultIds.end()));
  }
  return m_nKind == 2 ? StartOutcome::kGroupSearch : StartOutcome::kSearched;
}

// Name hits come first, then account hits not yet listed: names giving 5, 7 and accounts giving 7,
// 9 result in 5, 7, 9.
void CSearch2Model::SearchPersons(const QString& text) {
  std::vector<SearchResultRecord> byName;
  std::vector<SearchResultRecord> byAccount;
  SearchContacts(m_store, QString(), text, byName);
  SearchContacts(m_store, text, QString(), byAccount);
  std::set<std::int32_t> seen;
  for (const auto* found : {&byName, &byAccount}) {
    for (const SearchResultRecord& record : *found)
      if (seen.insert(record.nId).second) m_vecResultIds.push_back(record.nId);
  }
}

void CSearch2Model::SearchDepartments(const QString& text) {
  std::vector<std::int32_t> departments;
  SearchDepartmentIds(text, departments);
  if (departments.empty()) return;
  // Maps each parent department to its children, so equal_range below yields the direct children
  // of one department.
  std::multimap<std::int32_t, std::int32_t> parents;
  LoadDepartmentParents(parents);
  // Breadth first; a department met again (a parent chain that loops) is not walked twice.
  std::set<std::int32_t> listed(departments.begin(), departments.end());
  // The vector is both the queue and the result: children are appended while it is walked. The
  // index stays valid when push_back moves the storage, which an iterator would not.
  for (std::size_t i = 0; i < departments.size(); ++i) {
    const auto [first, last] = parents.equal_range(departments[i]);
    for (auto child = first; child != last; ++child)
      if (listed.insert(child->second).second) departments.push_back(child->second);
  }
  std::vector<SearchResultRecord> persons;
  SearchContactsInDepartments(departments, persons);
  for (const SearchResultRecord& record : persons)
    m_vecResultIds.push_back(record.nId);
}

void CSearch2Model::SearchGroups(const QString& text) {
  m_vecGroups.clear();
  // The number is stored before the request goes out, so that PendingSearch can name it when the
  // answer comes. A newer search overwrites it.
  m_nRequestId = NextTransactionId();
  m_bRequestSent = true;
  ::FindGroup(m_nRequestId, GroupSearchNumber(text), text);
  m_nWaitSeconds = kFindGroupWaitSeconds;
}

bool CSearch2Model::MovePage(int delta) {
  const int pages = Pages();
  if (pages <= 1) return false;
  const int page = m_nPage + delta;
  // Pages count from 0: with 3 pages, page 2 is the last and a delta of +1 there changes nothing.
  if (page < 0 || page > pages - 1) return false;
  m_nPage = page;
  m_aKindPage[Index(m_nKind)] = page;
  return true;
}

FindStatusLine CSearch2Model::StatusLine() const {
  return FindStatusLineFor(m_nKind, !m_vecResultIds.empty(), m_aKindKeyword[Index(m_nKind)],
                           m_nWaitSeconds);
}

std::vector<FindCell> CSearch2Model::PageCells(const QString& boxText) {
  std::vector<FindCell> cells;
  // Page 2 starts at result 18, since nine cells precede it on each of pages 0 and 1.
  const std::size_t first = static_cast<std::size_t>(m_nPage) * kFindCellsPerPage;
  if (m_nKind == 2) {
    // The ids of all found groups are listed, not just this page's, because Pages derives its
    // count from them. With 20 groups it gives 1 page before this step and 3 after it.
    m_vecResultIds.clear();
    for (const GroupApplyInfo& group : m_vecGroups)
      m_vecResultIds.push_back(static_cast<std::int32_t>(group.sid));
    for (std::size_t i = first; i < m_vecGroups.size() && cells.size() < kFindCellsPerPage; ++i) {
      const GroupApplyInfo& group = m_vecGroups[i];
      FindCell cell;
      cell.id = static_cast<std::int32_t>(group.sid);
      cell.group = true;
      cell.name = HighlightRuns(group.name, m_strKeyword, false);
      cell.secondLine = HighlightRuns(
          QStringLiteral("(%1)").arg(static_cast<std::int32_t>(group.sid)), m_strKeyword, true);
      cells.push_back(std::move(cell));
    }
    return cells;
  }
  const QString keyword = m_strKeyword.isEmpty() ? boxText : m_strKeyword;
  const std::int32_t ownId = m_store.OwnRecord().m_nId;
  const bool mailAccount = AccountIsMailAddress.load();
  for (std::size_t i = first; i < m_vecResultIds.size() && cells.size() < kFindCellsPerPage; ++i) {
    ContactInfo contact;
    m_store.GetContactInfo(m_vecResultIds[i], contact, true);
    FindCell cell;
    cell.id = m_vecResultIds[i];
    cell.avatar = contact.m_nAvatar;
    const QString second = FindSecondLine(contact, mailAccount, keyword);
    // Only a search for people marks the keyword in the cells. In a department search the keyword
    // matched the department, so the persons' texts are drawn plain.
    if (m_nKind == 0) {
      cell.name = HighlightRuns(contact.m_strName, keyword, false);
      cell.secondLine = HighlightRuns(second, keyword, true);
    } else {
      cell.name = HighlightRuns(contact.m_strName, QString(), false);
      cell.secondLine = HighlightRuns(second, QString(), true);
    }
    // A contact that is not cached gives null and does not disable the button; only a cached
    // record marked as a merged member does.
    const ContactInfo* cached = m_store.FindCached(cell.id);
    cell.canAddFriend = cell.id != ownId && !IsFriend(static_cast<std::uint32_t>(cell.id), 0) &&
                        !(cached != nullptr && cached->m_bMergedMember);
    cells.push_back(std::move(cell));
  }
  return cells;
}

// Before the first group search it returns false and leaves requestId untouched.
bool CSearch2Model::PendingSearch(std::uint32_t& requestId) const {
  if (!m_bRequestSent) return false;
  requestId = m_nRequestId;
  return true;
}

// The pointer refers into m_vecGroups: appending or clearing groups, or starting another group
// search, can invalidate it.
const GroupApplyInfo* CSearch2Model::FindGroup(std::uint32_t sid) const {
  const auto found = std::find_if(m_vecGroups.begin(), m_vecGroups.end(),
                                  [sid](const GroupApplyInfo& group) { return group.sid == sid; });
  return found == m_vecGroups.end() ? nullptr : &*found;
}

// From 30, the first 29 ticks continue and the thirtieth reaches 0, which asks for a refresh so
// that the waiting text gives way. After GroupsAnswered the value is -1 and the tick just stops.
CSearch2Model::Tick CSearch2Model::CountdownTick() {
  if (m_nWaitSeconds > 0) --m_nWaitSeconds;
  if (m_nWaitSeconds < 0) return Tick::kStop;
  return m_nWaitSeconds == 0 ? Tick::kStopAndRefresh : Tick::kContinue;
}

CSearch2Model::AddFriendOutcome CSearch2Model::AddFriend(std::int32_t contactId) {
  if (!SignedIn()) return AddFriendOutcome::kSignInFirst;
  if (contactId == m_store.OwnRecord().m_nId || IsFriend(static_cast<std::uint32_t>(contactId), 1))
    return AddFriendOutcome::kNothing;
  const auto& settings = FriendPendingState::Instance().validationTypes;
  const auto setting = settings.find(static_cast<std::uint32_t>(contactId));
  // Without a known validation setting for the contact nothing is sent, as the way to ask depends
  // on it.
  if (setting == settings.end()) return AddFriendOutcome::kNothing;
  switch (setting->second) {
    case 1:
      SendFriendRequest(static_cast<std::uint32_t>(contactId), 0, QString());
      return AddFriendOutcome::kRequestSent;
    case 2:
      HandToVerifyDispatcher(contactId, 10);
      return AddFriendOutcome::kVerifyDialog;
    case 3:
      // The log entry and the event carry the same type 21, and the entry is written before the
      // dispatcher is told.
      InsertFriendLog(NowSeconds(), 21, static_cast<std::uint32_t>(contactId), QString(), 0, 0, 0,
                      1, QString(), QString(), QString());
      HandToVerifyDispatcher(contactId, 21);
      return AddFriendOutcome::kRefused;
    default:
      return AddFriendOutcome::kNothing;
  }
}

// Only decides what the caller does next and sends nothing; for kJoinAtOnce the request goes out
// through SendJoinRequest.
CSearch2Model::JoinOutcome CSearch2Model::JoinGroup(std::uint32_t sid) const {
  const GroupApplyInfo* group = FindGroup(sid);
  if (group == nullptr) return JoinOutcome::kNothing;
  switch (group->validateType) {
    case 0:
      return JoinOutcome::kJoinAtOnce;
    case 1:
      return JoinOutcome::kJoinDialog;
    case 2:
      return JoinOutcome::kNobody;
    default:
      return JoinOutcome::kNothing;
  }
}

void CSearch2Model::SendJoinRequest(std::uint32_t sid) const {
  SendJoinGroupRequest(NextTransactionId(), sid, QString());
}
