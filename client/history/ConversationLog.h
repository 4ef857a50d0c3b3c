#pragma once
// The stored messages of one conversation, read in time order through the indexes: a
// one-to-one or visitor conversation is the union of the partner's rows as sender and as
// receiver (singlelog (sender, logtime) and (recver, logtime)), a multi-person conversation or
// group the rows of its multilog id (multilogatt (multilog_id, logtime)). Pages are cut from
// whichever end is nearer, so the newest page costs a few index steps however long the
// conversation is; counts are summed over the sides, from the counts kept beside the log when
// no time span or search filters it. A search's count gathers the places (time, id) of what it
// finds, so that its pages are read by id: in a long conversation where the search index lists
// many ids (as the log's sample expects), the places come from the conversation's index, read
// on connections of their own while another lists the index's ids. Where the search's pairs
// alone decide, the places are kept where the index lists their ids and no message is read;
// otherwise the listed ids that are the conversation's are read to confirm their text, on
// several processors at once, while the index still lists. Where it lists few, its candidates are
// read; a small conversation is read row by row. A search that the index cannot narrow (no pair of
// characters) reads every message to count, a long conversation in slices of its time span on
// several processors at once; its pages are walked newest-first instead, each stopping when it
// is full. Every value is bound.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "HistoryFilters.h"
#include "HistoryRecords.h"

class CandidateStream;
class CSqlite;

// One stored message as the log reads it.
struct LogRow {
  std::int32_t id = 0;
  std::int32_t sender = 0;
  std::int32_t receiver = 0;  // singlelog only
  std::int32_t chatType = 0;  // singlelog only
  std::int32_t messageType = 1;
  std::int64_t time = 0;
  QString style;
  QString content;
};

// A message's place in the time order of its log.
struct LogKey {
  std::int64_t time = 0;
  std::int32_t id = 0;
  auto operator<=>(const LogKey&) const = default;
};

class ConversationLog {
 public:
  // A count, and the places of the counted messages in ascending time order where they were
  // found without reading a message (keys; none otherwise).
  struct Counted {
    std::int32_t count = 0;
    std::shared_ptr<const std::vector<LogKey>> keys;
  };

  // The log of the query's conversation (kinds 1, 2, 6, 8-10) with its time span and,
  // when withSearch, its content search; nothing for other kinds.
  static std::optional<ConversationLog> For(const HistoryQuery& query, bool withSearch);

  // Whether the search's count reads every message of the conversation (a text with no pair
  // of characters, or a log the search index does not cover yet): such a count is slow in a
  // long conversation, and its pages can be read by ReadOlderThan before it is known.
  bool CountReadsEachRow() const { return m_countReadsEachRow; }
  // The number of messages; nothing when the database cannot be read.
  std::optional<std::int32_t> Count(CSqlite& db) const;
  // The same, with the places of the messages a search finds, from which ReadKeys cuts the
  // pages without searching again; where the search's pairs alone decide and its candidates
  // are many, the conversation's index and the search index give them without reading a
  // message.
  std::optional<Counted> CountWithKeys(CSqlite& db) const;
  // Messages [start, start + limit) of keys, read by their ids, oldest first; false when the
  // database cannot be read.
  bool ReadKeys(CSqlite& db, const std::vector<LogKey>& keys, std::int32_t start,
                std::int32_t limit, std::vector<LogRow>& rows) const;
  // Messages [start, start + limit) of the ascending time order, oldest first; false when the
  // database cannot be read.
  bool ReadSlice(CSqlite& db, std::int32_t start, std::int32_t limit, std::int32_t total,
                 std::vector<LogRow>& rows) const;
  // The order of newest first: by time, or by id (the order they were stored in).
  enum class Order { kTime, kStored };
  // At most limit messages newest first, those with an id above maxId left out (maxId 0:
  // none left out).
  bool ReadNewest(CSqlite& db, std::int32_t limit, std::int64_t maxId, Order order,
                  std::vector<LogRow>& rows) const;
  // At most limit messages that come before below in the time order (none: the newest ones),
  // oldest first, found by walking the conversation newest-first until limit are found; false
  // when the database cannot be read.
  bool ReadOlderThan(CSqlite& db, const std::optional<LogKey>& below, std::int32_t limit,
                     std::vector<LogRow>& rows) const;
  // The oldest (ascending) or newest message.
  std::optional<LogRow> ReadEnd(CSqlite& db, bool newest) const;
  // The 1-based position of the message whose id is target; nothing when it is not in the log.
  std::optional<std::int32_t> PositionOf(CSqlite& db, std::int32_t target) const;
  // The highest message id; 0 when the log is empty.
  std::optional<std::int64_t> NewestId(CSqlite& db) const;

 private:
  struct Side {
    QString where;
    SqlParams params;
  };
  // A search reads each row of a conversation of at most this many messages; where its pairs
  // alone decide and fewer than one message in kDenseShare is a candidate, it reads the
  // candidates by id.
  static constexpr std::int64_t kReadEachRowUpTo = 20000;
  static constexpr std::int64_t kDenseShare = 50;
  // The ids whose texts one statement tests (below the engine's limit of bound values).
  static constexpr std::size_t kConfirmBatch = 500;
  // From this many messages to confirm, they are read in parts at once, one per processor up
  // to kMostConfirmParts, each on a connection of its own.
  static constexpr std::size_t kConfirmInPartsFrom = 4000;
  static constexpr int kMostConfirmParts = 8;
  // The slices of a conversation's time span per part that reads each row of a long one: the
  // parts take them in turn, so that a span whose messages crowd in places still keeps every
  // part busy until the end.
  static constexpr std::int64_t kSlicesPerPart = 4;
  // The processors a count that confirms while the index lists leaves to the list's thread and
  // the rest of the machine.
  static constexpr int kProcessorsLeft = 2;
  // The index's ids handed over to the confirming threads at a time while it lists them.
  static constexpr std::size_t kHandOverIds = 1024;
  // A long text asks the index for its rarest pair instead of its rarest window where the
  // sample has the pair in at most this percentage of the window's messages: a candidate's
  // confirmation costs about twenty times a list entry's look-up.
  static constexpr int kPairOverWindowPercent = 105;
  // The first span of time (seconds) that a walk newest-first reads.
  static constexpr std::int64_t kFirstWalkWindow = 60;

  explicit ConversationLog(QString table);

  // The sides for a search's reading: through the index's candidates, or each row read.
  const std::vector<Side>& SidesFor(CSqlite& db) const;
  // The sides' rows in one order, with an extra condition on each side.
  bool Read(CSqlite& db, const SqlClause& extra, bool descending, std::int32_t offset,
            std::int32_t limit, std::vector<LogRow>& rows, Order order = Order::kTime) const;
  // The sides' row counts summed, or their highest id.
  enum class Combine { kCount, kMaxId };
  std::optional<std::int64_t> OverSides(CSqlite& db, Combine combine, const SqlClause& extra) const;
  std::optional<std::int64_t> Combined(CSqlite& db, const QString& aggregate, const QString& table,
                                       const std::vector<Side>& sides, const SqlClause& extra,
                                       Combine combine) const;
  // The conversation's messages as kept beside the log, whatever the filters; nothing when the
  // database keeps no counts.
  std::optional<std::int64_t> StoredCount(CSqlite& db) const;
  // The search's count through the ids that the search index lists for its phrase (the whole
  // text's, or the part it is asked for): where they are many, the conversation's places read
  // from its index and kept where the search index lists their ids, then, unless the pairs
  // alone decide, each kept message's text tested by LIKE, read by id; for few ids, those
  // read by id (ReadCandidates). With the places.
  std::optional<Counted> CountCandidates(CSqlite& db) const;
  // The same where the ids are many and the search's pairs alone do not decide, each part on a
  // connection of its own: the index's ids and the places of the halves of the sides read at
  // once, the ids that are the conversation's confirmed while the index still lists them
  // (CandidateStream).
  std::optional<Counted> CountStreamed(CSqlite& db) const;
  // The sides without the search, each cut in two at the middle of the conversation's time span
  // (within the query's), so that their places are read in twice as many parts; nothing when
  // unreadable.
  std::optional<std::vector<Side>> PlaceParts(CSqlite& db) const;
  // Whether the index's candidates are fewer than one in kDenseShare of the conversation's
  // messages (as kept beside the log), so that reading them one by one costs less than reading
  // the conversation's places.
  bool FewCandidates(CSqlite& db, std::size_t candidates) const;
  // The ids the search index lists for the phrase asked for, ascending, each kHandOverIds
  // handed to stream (where there is one) as they come; false when unreadable, or when the
  // stream was stopped.
  bool ListCandidates(CSqlite& db, std::vector<std::int32_t>& candidates,
                      CandidateStream* stream = nullptr) const;
  // The places of the side's messages, unsearched; stops early (true, places incomplete) once
  // needed turns false. False when unreadable.
  bool ReadPlaces(CSqlite& db, const std::atomic<bool>& needed, const Side& side,
                  std::vector<LogKey>& places) const;
  // The places of the candidates (ascending ids) that are the conversation's and, unless the
  // search's pairs alone decide, whose text LIKE matches, each read by id.
  std::optional<Counted> ReadCandidates(CSqlite& db,
                                        const std::vector<std::int32_t>& candidates) const;
  // The places whose message's text the search's LIKE pattern matches, read by id in id order;
  // nothing when unreadable.
  std::optional<std::vector<LogKey>> Confirmed(CSqlite& db, const std::vector<LogKey>& keys) const;
  // The places of the messages among ids whose text the search's LIKE pattern matches, read by
  // id and appended to keys; false when unreadable.
  bool ConfirmIds(CSqlite& db, std::span<const std::int32_t> ids, std::vector<LogKey>& keys) const;
  // The parts that many confirmations are read in at once: one per processor, up to
  // kMostConfirmParts.
  static int ConfirmParts();
  // The oldest and newest time of the conversation's messages within the time span, searched or
  // not (oldest above newest when there are none); nothing when unreadable.
  std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpan(CSqlite& db) const;
  // The places of the sides' messages, in ascending time order.
  std::optional<Counted> GatherKeys(CSqlite& db, const std::vector<Side>& sides) const;
  // The same on one connection per processor at once (up to kMostConfirmParts), each side cut
  // into kSlicesPerPart slices of its time span per part, which the parts take in turn.
  std::optional<Counted> GatherKeysInParts(CSqlite& db, const std::vector<Side>& sides) const;

  QString m_table;
  QString m_columns;
  std::vector<Side> m_sides;  // with a search, through the index's candidates
  // With a search: the sides that read each row to test its text.
  std::vector<Side> m_readSides;
  // The sides over the log's counts table.
  std::vector<Side> m_countedSides;
  bool m_filtered = false;  // a time span or a search
  bool m_countReadsEachRow = false;
  // A search through the index: the phrase it asks the index for, and whether that phrase
  // alone decides (no text read to confirm it).
  std::optional<QString> m_matchPhrase;
  bool m_phraseDecides = false;
  // Whether at least one sampled message in kDenseShare holds the phrase asked for, so that its
  // candidates are expected to be many and the conversation's places are read beside them.
  bool m_placesAtOnce = false;
  // With a search: its LIKE pattern.
  QString m_likePattern;
  // With a search: the sides without it.
  std::vector<Side> m_unsearchedSides;
};
