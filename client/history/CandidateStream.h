#pragma once
// The ids that a search index lists for a search in one conversation, handed from the thread
// that lists them (ascending, as the index gives them) to the threads that confirm them while
// the list still grows: the index's list of a common text takes as long again as confirming
// its matches, so confirming after it ends doubles the count's time. Each side of the
// conversation hands over its own ids once it has read them; runs of listed ids go out only
// after every side has, each run cut to the conversation's ids. Any thread may stop the
// hand-over (a failure, or ids too few for it): the waiting threads then return with nothing.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// Whether an id is among ids (any order): a bit per id of their range where that range is not
// much wider than their number, a binary search otherwise.
std::function<bool(std::int32_t)> IdSet(std::vector<std::int32_t> ids);

class CandidateStream {
 public:
  explicit CandidateStream(int sides) : m_sidesLeft(sides) {}

  // The lister's: more listed ids, ascending; then the end of the list.
  void Add(std::span<const std::int32_t> ids);
  void EndList();
  // A side's: every id of that side of the conversation.
  void AddSide(const std::vector<std::int32_t>& ids);
  // Ends the hand-over early; every later or waiting Next() returns nothing.
  void Stop();
  bool Stopped() const;
  // The next run of listed ids that are the conversation's, ascending (possibly empty), once
  // every side has handed its ids over and ids have been listed since the last run; nothing
  // once the list has ended and every listed id has been handed out, or once stopped.
  std::optional<std::vector<std::int32_t>> Next();

 private:
  // The most listed ids one run takes: about as many of the conversation's as one statement
  // confirms where a sixth of the listed ids are the conversation's.
  static constexpr std::size_t kRunIds = 3000;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::int32_t> m_listed;
  std::size_t m_handedOut = 0;
  bool m_listEnded = false;
  bool m_stopped = false;
  int m_sidesLeft;
  std::vector<std::int32_t> m_sideIds;  // the sides' ids handed over so far
  // The conversation's ids, set once every side has handed its ids over; read without the
  // lock after that.
  std::function<bool(std::int32_t)> m_conversation;
};
