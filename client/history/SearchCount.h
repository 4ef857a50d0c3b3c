#pragma once
// A search's count on a thread of its own, for a search whose count reads every message of a
// long conversation (CMsgDB::SearchCountFollows): the window shows the newest page meanwhile.
// The count runs on a connection of its own to the main database; its result (the count with
// the places of what it found; nothing when the database could not be read) reaches done on
// the receiver's thread, unless the count was cancelled first. Cancel, and the destructor,
// stop the running statement (the connection's progress handler sees the cancel) and join the
// thread: no count outlives its owner, and nothing arrives after Cancel.

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "ConversationLog.h"
#include "HistoryRecords.h"

class CMsgDB;

class SearchCount {
 public:
  using Done = std::function<void(std::optional<ConversationLog::Counted>)>;

  // Starts counting the query's conversation; reader and receiver must outlive this object.
  SearchCount(const CMsgDB& reader, const HistoryQuery& query, QObject* receiver, Done done);
  ~SearchCount();
  SearchCount(const SearchCount&) = delete;
  SearchCount& operator=(const SearchCount&) = delete;

  void Cancel();

  // While held, a count waits before it reads, until released or cancelled: lets a test see
  // the window while its count is pending.
  static void HoldCounts(bool hold);

 private:
  void Run(const CMsgDB& reader, HistoryQuery query);

  QObject* m_receiver;
  Done m_done;
  // Cleared by Cancel on the receiver's thread; a result posted before is then dropped there.
  std::shared_ptr<bool> m_live = std::make_shared<bool>(true);
  std::atomic<bool> m_cancelled{false};
  std::thread m_thread;
};
