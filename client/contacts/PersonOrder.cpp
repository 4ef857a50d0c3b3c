/*
 * Keeps a count per presence class in step with each record's class and turns the counts into row
 * numbers. Reset, Append and Move change the classes, sizes and trees together, then mark the
 * cached rows stale. Row works from the counts alone, while At rebuilds the cache on demand. The
 * two are inverses: At(Row(r)) gives r again.
 */
#include "PersonOrder.h"

namespace {

// The lowest set bit is also how many records tree node i spans: LowBit(12) is 4, so node 12
// counts positions 9 to 12.
std::int32_t LowBit(std::int32_t i) {
  return i & -i;
}

}  // namespace

void PersonOrder::Reset(const std::vector<std::uint8_t>& classes) {
  m_classes = classes;
  m_sizes.fill(0);
  const auto n = static_cast<std::int32_t>(classes.size());
  for (int c = 0; c < kClasses; ++c)
    m_trees[c].assign(static_cast<std::size_t>(n) + 1, 0);
  // Built in one pass: each node hands its count on to its parent.
  for (std::int32_t i = 1; i <= n; ++i) {
    const int c = classes[static_cast<std::size_t>(i - 1)];
    ++m_sizes[c];
    ++m_trees[c][i];
    const std::int32_t parent = i + LowBit(i);
    if (parent <= n) {
      for (int k = 0; k < kClasses; ++k)
        m_trees[k][parent] += m_trees[k][i];
    }
  }
  m_rowsValid = false;
}

void PersonOrder::Append(std::uint8_t presenceClass) {
  m_classes.push_back(presenceClass);
  const auto i = static_cast<std::int32_t>(m_classes.size());
  // The new node counts the members of (i - LowBit(i), i] of each class.
  for (int c = 0; c < kClasses; ++c) {
    m_trees[c].resize(static_cast<std::size_t>(i) + 1);
    // For i = 6 the node spans positions 5 and 6: this difference yields position 5, and the new
    // record is added after the loop. Both sums read older nodes only.
    m_trees[c][i] = CountBefore(c, i - 1) - CountBefore(c, i - LowBit(i));
  }
  ++m_trees[presenceClass][i];
  ++m_sizes[presenceClass];
  m_rowsValid = false;
}

void PersonOrder::Move(std::int32_t record, std::uint8_t presenceClass) {
  const int from = m_classes[static_cast<std::size_t>(record)];
  // Leaving early also keeps the cached rows valid.
  if (from == presenceClass) return;
  Add(from, record, -1);
  Add(presenceClass, record, 1);
  --m_sizes[from];
  ++m_sizes[presenceClass];
  m_classes[static_cast<std::size_t>(record)] = presenceClass;
  m_rowsValid = false;
}

int PersonOrder::Row(std::int32_t record) const {
  if (record < 0 || record >= Count()) return -1;
  const int c = m_classes[static_cast<std::size_t>(record)];
  // With class sizes 2 and 3, a class 1 record that has one member of its class before it gets row
  // 1 + 2 = 3.
  int row = CountBefore(c, record);
  for (int k = 0; k < c; ++k)
    row += m_sizes[k];
  return row;
}

std::int32_t PersonOrder::At(int row) const {
  if (!m_rowsValid) {
    // Laid out by class, each class in index order.
    std::array<int, kClasses> next{};
    for (int c = 1; c < kClasses; ++c)
      next[c] = next[c - 1] + m_sizes[c - 1];
    m_rows.resize(m_classes.size());
    for (std::size_t i = 0; i < m_classes.size(); ++i)
      m_rows[static_cast<std::size_t>(next[m_classes[i]]++)] = static_cast<std::int32_t>(i);
    m_rowsValid = true;
  }
  return m_rows[static_cast<std::size_t>(row)];
}

int PersonOrder::CountBefore(int presenceClass, std::int32_t end) const {
  const std::vector<std::int32_t>& tree = m_trees[presenceClass];
  int count = 0;
  // For end = 6 this adds node 6 (positions 5 and 6) and node 4 (positions 1 to 4).
  for (std::int32_t i = end; i > 0; i -= LowBit(i))
    count += tree[i];
  return count;
}

void PersonOrder::Add(int presenceClass, std::int32_t record, int delta) {
  std::vector<std::int32_t>& tree = m_trees[presenceClass];
  const auto n = static_cast<std::int32_t>(tree.size()) - 1;
  // Nodes start at 1, since a step from 0 would never advance. Record 4 updates nodes 5, 6, 8 and
  // so on up to n.
  for (std::int32_t i = record + 1; i <= n; i += LowBit(i))
    tree[i] += delta;
}
