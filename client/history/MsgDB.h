#pragma once
// The history reader: the message manager's one object through which stored messages are
// read, counted, located and deleted, with the maps it loads from the signed-in user's main
// database (names of every id, the first message time of every one-to-one partner, the
// multi-person conversations and the groups). Each call opens the database for its own
// statements (the shared handle, held only meanwhile). Every value is bound. UI thread, but for
// CountOnOwnConnection.
//
// Pages hold twelve messages oldest first; page 0 is the oldest, the last page the newest.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ChangeStamp.h"
#include "ConversationLog.h"
#include "HistoryRecords.h"
#include "PartnerName.h"

// Which messages of a conversation a page shows: the page of that number (kPageSize a page,
// page 0 the oldest, the reader counting first); or, for a search whose count follows its pages
// (CMsgDB::SearchCountFollows), a page cut from the newest end: before the count, the
// kPageSize newest matches that come before below (none: the newest page), found by walking
// the conversation newest-first; after it, messages [start, start + limit) of the count's
// places.
struct PageRows {
  enum class From { kNumber, kWalk, kPlaces };
  From from = From::kNumber;
  std::int32_t page = 0;
  std::optional<LogKey> below;
  std::shared_ptr<const std::vector<LogKey>> places;
  std::int32_t start = 0;
  std::int32_t limit = 0;

  static PageRows Number(std::int32_t page);
  static PageRows Walk(const std::optional<LogKey>& below);
  static PageRows Places(std::shared_ptr<const std::vector<LogKey>> places, std::int32_t start,
                         std::int32_t limit);
};

class CMsgDB {
 public:
  static constexpr std::int32_t kPageSize = 12;

  // ownId: the signed-in user. Creates the user's page folder (msgtemp, 0700) when missing.
  explicit CMsgDB(std::int32_t ownId);

  // Pages: one-to-one and visitor conversations (kinds 1, 8-10), multi-person conversations
  // (group false, kind 2) and groups (group true, kind 6), verification messages (kind 7).
  void GetSingleLogPage(const HistoryQuery& query, std::int32_t page,
                        std::vector<HistoryMessage>& messages) const;
  void GetMultiLogAttPage(const HistoryQuery& query, std::int32_t page,
                          std::vector<HistoryMessage>& messages, bool group) const;
  // The same for rows chosen by a PageRows; true when a walked page has older matches before
  // it.
  bool GetSingleLogPage(const HistoryQuery& query, const PageRows& at,
                        std::vector<HistoryMessage>& messages) const;
  bool GetMultiLogAttPage(const HistoryQuery& query, const PageRows& at,
                          std::vector<HistoryMessage>& messages, bool group) const;
  // Whether the query's count reads every message of its conversation (a search with no pair
  // of characters): it is then counted apart (CountOnOwnConnection on a worker) and its pages
  // are cut from the newest end, so that the newest page is shown before the count.
  bool SearchCountFollows(const HistoryQuery& query) const;
  // The places of the limit newest messages of the query's conversation, oldest first (fewer
  // when there are fewer); nothing when unreadable.
  std::optional<std::vector<LogKey>> NewestPlaces(const HistoryQuery& query,
                                                  std::int32_t limit) const;
  // The query's conversation count with the places of what it found, on a connection of its
  // own (for a worker thread); the connection is handed to opened once open (so that the
  // worker can stop its statements), and nullptr before it closes. Nothing when unreadable.
  std::optional<ConversationLog::Counted> CountOnOwnConnection(
      const HistoryQuery& query, const std::function<void(CSqlite*)>& opened) const;
  void GetFriendLogPage(const HistoryQuery& query, std::int32_t page,
                        std::vector<HistoryMessage>& messages) const;
  // The number of messages the query's pages hold; 0 when unreadable.
  std::int32_t CountHistory(const HistoryQuery& query) const;
  // The conversation's message count (time span only); position: the 1-based position of the
  // message whose id is the query's target, the count when it is not there, 0 when the
  // database cannot be read.
  std::int32_t LocateHistoryMessage(const HistoryQuery& query, std::int32_t& position) const;
  // Deletes one message of kinds 1, 2, 6, 7, 8-10; other kinds delete nothing and succeed.
  bool DeleteHistoryRecord(std::int32_t kind, std::int32_t id) const;
  // The conversation's first message (content, time) and its last time; false when empty.
  bool GetConversationSpan(const HistoryQuery& query, HistoryRecord& record) const;
  // The newest messages, newest first by time or by id, at most limit, those with an id above
  // maxId (when above 0) left out; false when unreadable.
  bool ReadNewestMessages(const HistoryQuery& query, std::int32_t limit, std::int64_t maxId,
                          ConversationLog::Order order, std::vector<LogRow>& rows) const;
  // The highest message id of the conversation (0 when empty); nothing when unreadable.
  std::optional<std::int64_t> NewestMessageId(const HistoryQuery& query) const;

  // Names: the map of every contact and visitor, then the lists that need it.
  void LoadContactNameMap();
  QString GetPartnerName(std::int32_t id) const;
  bool GetPartnerItem(std::int32_t id, HistoryNodeData& item) const;
  // "name; name" of a comma-separated id list.
  QString MemberNames(const QString& members) const;
  // The ids whose name (not label) holds the text, in id order; none for an empty text.
  void FindPartnersByName(const QString& text, std::vector<std::int32_t>& ids) const;
  // An id of the visitor table (as of the last LoadContactNameMap).
  bool IsVisitor(std::int32_t id) const;

  // Lists.
  void GetHistoryPartners(std::int32_t kind, std::vector<HistoryNodeData>& items) const;
  void LoadFirstMessageTimes();
  void GetFirstMessage(std::int32_t id);
  void LoadMultiLogMap(bool group);
  void UpdateMultiChatRecord(const HistoryRecord& record);
  void GetRecentConversations(const HistoryQuery& query, std::vector<HistoryRecord>& records) const;
  void GetMultiLogIdsByTime(const HistoryQuery& query, std::vector<HistoryRecord>& records,
                            bool group) const;
  void GetFileLogList(const HistoryQuery& query, std::vector<HistoryRecord>& records) const;
  // These two append to what the vector holds.
  void GetSystemLogList(const HistoryQuery& query, std::vector<HistoryRecord>& records) const;
  void GetBroadcastLogList(const HistoryQuery& query, std::vector<HistoryRecord>& records) const;
  void GetConversationList(const HistoryQuery& query, std::vector<HistoryRecord>& records) const;

  const std::map<std::int32_t, HistoryRecord>& FirstMessageTimes() const { return m_mapIdMin; }
  const std::map<std::int32_t, HistoryRecord>& MultiPersonMap() const { return m_multiPerson; }
  const std::map<std::int32_t, HistoryRecord>& GroupMap() const { return m_groups; }
  std::int32_t OwnId() const { return m_ownId; }
  const QString& DatabasePath() const { return m_path; }
  // <user folder>/msgtemp: where the pages are written.
  static QString PageFolder();

 private:
  // Whether a list row of that sender passes the query's name filter (a sender whose name
  // holds it).
  std::function<bool(std::int32_t)> SenderFilter(const QString& nameFilter) const;
  // One page of a conversation log in ascending order; more: whether a walked page has older
  // matches before it.
  bool ReadPage(const HistoryQuery& query, const PageRows& at, std::vector<LogRow>& rows,
                bool& more) const;
  // The number of messages of the query's conversation log, the last count of the same
  // conversation, time span and search kept while the database has not changed: the page shown
  // after its count, and the pages turned after it, count no more.
  std::optional<ConversationLog::Counted> CountLog(const ConversationLog& log,
                                                   const HistoryQuery& query, CSqlite& db) const;

  QString m_path;
  std::int32_t m_ownId = 0;
  std::map<std::int32_t, HistoryRecord> m_mapIdMin;
  std::map<std::int32_t, PartnerName> m_names;
  std::set<std::int32_t> m_visitors;
  std::map<std::int32_t, HistoryRecord> m_multiPerson;
  std::map<std::int32_t, HistoryRecord> m_groups;
  struct KeptCount {
    std::int32_t kind = 0;
    std::int32_t id = 0;
    HistoryTimeRange time;
    QString contentFilter;
    ChangeStamp stamp;
    ConversationLog::Counted counted;
  };
  mutable std::optional<KeptCount> m_keptCount;
};
