#pragma once
// Reads the contact rows of an answer that arrives in parts (u32 N, then N rows: see
// ContactRowReading.h) as its parts come: each part's bytes give the rows they complete, and
// the bytes of a row not yet whole are kept for the next part. The answer is refused when its
// last part leaves a row cut off, when a text is no UTF-8, or when it grows beyond the caps of
// a reassembled message; bytes after the N rows are not looked at, as in the whole answer's
// reading. Rows given before a refusal belong to an answer that is void.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ContactRecords.h"

class CContactRowStream {
 public:
  explicit CContactRowStream(bool withParentAndType) : m_withParentAndType(withParentAndType) {}

  enum class Status { kMore, kComplete, kRefused };

  // Starts a new answer, dropping what is held.
  void Start();
  // Whether an answer was started and neither completed nor refused.
  bool Open() const { return m_open; }
  // Takes the bytes of the next part (the last when last is set) and appends the rows they
  // complete to rows. kMore: more parts are awaited; kComplete: all N rows were given; kRefused:
  // the answer is void and the stream is closed. A part while none is open is refused.
  Status Add(const std::uint8_t* data, std::size_t size, bool last, ContactUpdateRows& rows);

 private:
  Status Refuse();

  const bool m_withParentAndType;
  bool m_open = false;
  bool m_counted = false;        // the count N was read
  std::uint32_t m_count = 0;     // N
  std::uint32_t m_given = 0;     // rows given so far
  std::size_t m_parts = 0;       // parts taken of this answer
  std::size_t m_bytes = 0;       // bytes taken of this answer
  std::vector<std::uint8_t> m_tail;  // bytes of a row (or the count) not yet whole
};
