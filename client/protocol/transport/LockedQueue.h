#pragma once
// A list shared between threads whose lock is held only while elements are linked or
// unlinked. An optional wake handler runs (outside the lock) after every append, so that a
// consumer waiting on its own condition variable or wake-up pipe learns of new elements.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

template <typename T>
class CLockedQueue {
 public:
  void Append(T element) {
    AppendLocked([&](std::deque<T>& elements) { elements.push_back(std::move(element)); });
  }

  // Runs fill(elements) under the lock (to append several elements, or to take a number and
  // append in one step), then wakes the consumer.
  template <typename Fill>
  auto AppendLocked(Fill&& fill) {
    std::function<void()> wake;
    if constexpr (std::is_void_v<decltype(fill(m_elements))>) {
      {
        std::lock_guard lock(m_mutex);
        fill(m_elements);
        wake = m_wake;
      }
      if (wake) wake();
    } else {
      decltype(fill(m_elements)) result;
      {
        std::lock_guard lock(m_mutex);
        result = fill(m_elements);
        wake = m_wake;
      }
      if (wake) wake();
      return result;
    }
  }

  // Runs fn(elements) under the lock without waking anybody.
  template <typename Fn>
  auto WithLock(Fn&& fn) {
    std::lock_guard lock(m_mutex);
    return fn(m_elements);
  }

  std::optional<T> TakeFront() {
    std::lock_guard lock(m_mutex);
    if (m_elements.empty()) return std::nullopt;
    std::optional<T> element(std::move(m_elements.front()));
    m_elements.pop_front();
    return element;
  }

  std::deque<T> TakeAll() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_elements, {});
  }

  void Clear() { TakeAll(); }

  std::size_t Size() {
    std::lock_guard lock(m_mutex);
    return m_elements.size();
  }

  void SetWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
  }

 private:
  std::mutex m_mutex;
  std::deque<T> m_elements;
  std::function<void()> m_wake;
};
