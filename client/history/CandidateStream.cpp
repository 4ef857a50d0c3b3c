/*
 * Passes ids from one producer to several consumers through a vector that only grows. Add appends
 * to m_listed and Next moves m_handedOut forward over it, so each listed id goes out in one run at
 * most. Next also waits for the filter that the last AddSide builds. One mutex guards this state,
 * and one condition variable announces its changes.
 */
#include "CandidateStream.h"

#include <algorithm>
#include <memory>

// Ids 10 and 20 span 11 values, under the limit of 2 * 64 = 128, so they become 11 bits; ids 1 and
// 1000 span 1000 and are searched as a sorted list.
std::function<bool(std::int32_t)> IdSet(std::vector<std::int32_t> ids) {
  constexpr std::int64_t kBitsPerId = 64;
  if (ids.empty()) return [](std::int32_t) { return false; };
  const auto [lowestAt, highestAt] = std::minmax_element(ids.begin(), ids.end());
  const std::int32_t lowest = *lowestAt;
  // Counted in 64 bits because a negative lowest and a large highest id can span more than 32 bits
  // hold.
  const std::int64_t range = std::int64_t{*highestAt} - lowest + 1;
  if (range > kBitsPerId * static_cast<std::int64_t>(ids.size())) {
    auto sorted = std::make_shared<std::vector<std::int32_t>>(std::move(ids));
    std::sort(sorted->begin(), sorted->end());
    return [sorted](std::int32_t id) {
      return std::binary_search(sorted->begin(), sorted->end(), id);
    };
  }
  auto bits = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(range));
  for (const std::int32_t id : ids)
    (*bits)[static_cast<std::size_t>(id - lowest)] = true;
  return [bits, lowest](std::int32_t id) {
    const std::int64_t at = std::int64_t{id} - lowest;
    return at >= 0 && at < static_cast<std::int64_t>(bits->size()) &&
           (*bits)[static_cast<std::size_t>(at)];
  };
}

void CandidateStream::Add(std::span<const std::int32_t> ids) {
  {
    const std::lock_guard lock(m_mutex);
    m_listed.insert(m_listed.end(), ids.begin(), ids.end());
  }
  m_changed.notify_one();
}

void CandidateStream::EndList() {
  {
    const std::lock_guard lock(m_mutex);
    m_listEnded = true;
  }
  m_changed.notify_all();
}

void CandidateStream::AddSide(const std::vector<std::int32_t>& ids) {
  {
    const std::lock_guard lock(m_mutex);
    m_sideIds.insert(m_sideIds.end(), ids.begin(), ids.end());
    // Earlier sides wake nobody, since Next cannot go on before the filter exists.
    if (--m_sidesLeft > 0) return;
    m_conversation = IdSet(std::move(m_sideIds));
  }
  m_changed.notify_all();
}

void CandidateStream::Stop() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
  }
  m_changed.notify_all();
}

bool CandidateStream::Stopped() const {
  const std::lock_guard lock(m_mutex);
  return m_stopped;
}

std::optional<std::vector<std::int32_t>> CandidateStream::Next() {
  std::vector<std::int32_t> run;
  bool more = false;
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] {
      return m_stopped || (m_sidesLeft <= 0 && (m_handedOut < m_listed.size() || m_listEnded));
    });
    if (m_stopped || m_handedOut == m_listed.size()) return std::nullopt;
    const std::size_t end = std::min(m_handedOut + kRunIds, m_listed.size());
    run.assign(m_listed.begin() + static_cast<std::ptrdiff_t>(m_handedOut),
               m_listed.begin() + static_cast<std::ptrdiff_t>(end));
    m_handedOut = end;
    more = m_handedOut < m_listed.size();
  }
  // One Add wakes one thread but may list several runs: 7000 ids go out as 3000, 3000 and 1000.
  // Each taker therefore wakes the next while ids remain.
  if (more) m_changed.notify_one();
  // Filtering after the lock is released lets several threads filter their runs at once.
  std::erase_if(run, [this](std::int32_t id) { return !m_conversation(id); });
  return run;
}
