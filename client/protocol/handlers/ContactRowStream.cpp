/*
 * Turns the parts of one answer into rows by joining each part to the bytes left over from the one
 * before. Start opens the answer and Add is then called once per part, in order. ContactRowSize
 * tells whether a whole row is there, so ReadContactRow runs only on complete rows, and its
 * failure means unreadable text rather than missing bytes.
 */
#include "ContactRowStream.h"

#include <algorithm>

#include "ByteOrder.h"
#include "ContactRowReading.h"
#include "Log.h"
#include "PartAssembler.h"

void CContactRowStream::Start() {
  m_open = true;
  m_counted = false;
  m_count = 0;
  m_given = 0;
  m_parts = 0;
  m_bytes = 0;
  m_tail.clear();
}

CContactRowStream::Status CContactRowStream::Refuse() {
  m_open = false;
  // The swap gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(m_tail);
  return Status::kRefused;
}

CContactRowStream::Status CContactRowStream::Add(const std::uint8_t* data, std::size_t size,
                                                 bool last, ContactUpdateRows& rows) {
  if (!m_open) return Status::kRefused;
  // The caps of a reassembled message hold for an answer read part by part.
  if (++m_parts > CPartAssembler::kMaxParts || m_bytes + size > CPartAssembler::kMaxMessageBytes) {
    LogError(__FILE__, __LINE__, u"contact rows beyond %u parts or bytes refused\r\n",
             static_cast<std::uint32_t>(CPartAssembler::kMaxParts));
    return Refuse();
  }
  m_bytes += size;
  // Once all N rows are given, later parts count towards the caps but are not stored.
  if (m_given < m_count || !m_counted) m_tail.insert(m_tail.end(), data, data + size);
  const std::uint8_t* cursor = m_tail.data();
  std::size_t remaining = m_tail.size();
  if (!m_counted && remaining >= 4) {
    m_count = LoadU32BE(cursor);
    m_counted = true;
    cursor += 4;
    remaining -= 4;
  }
  while (m_counted && m_given < m_count) {
    const std::optional<std::size_t> rowSize =
        ContactRowSize(cursor, remaining, m_withParentAndType);
    if (!rowSize) break;
    // The row is read through its own cursor and exact size, so it cannot take bytes of the next
    // one.
    std::size_t rowRemaining = *rowSize;
    const std::uint8_t* rowCursor = cursor;
    ContactUpdateRecord row;
    if (!ReadContactRow(rowCursor, rowRemaining, m_withParentAndType, row)) {
      LogError(__FILE__, __LINE__, u"contact row %u of %u unreadable\r\n", m_given, m_count);
      return Refuse();
    }
    rows.push_back(std::move(row));
    ++m_given;
    cursor += *rowSize;
    remaining -= *rowSize;
  }
  if (m_counted && m_given == m_count) {
    // The rest is not looked at, as in the whole answer's reading.
    std::vector<std::uint8_t>().swap(m_tail);
    if (!last) return Status::kMore;
    m_open = false;
    return Status::kComplete;
  }
  if (last) {
    LogError(__FILE__, __LINE__, u"contact row %u of %u cut off\r\n", m_given, m_count);
    return Refuse();
  }
  // Drops what was used: a first part of 74 bytes holding the count, a row of 50 and 20 bytes more
  // loses 54 and keeps 20.
  m_tail.erase(m_tail.begin(), m_tail.begin() + static_cast<std::ptrdiff_t>(m_tail.size() - remaining));
  return Status::kMore;
}
