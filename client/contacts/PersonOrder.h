#pragma once
// The order of the person list: the records' indexes by presence class, in table (index) order
// inside each class. A presence change moves one record between classes in time that grows
// with the logarithm of the list, not with the list: each class counts its records in a
// binary indexed tree over the record indexes, so a record's row is the size of the classes
// before its own plus the members of its class before it. The list of rows itself is laid
// out again, in one pass, only when a row is asked for after a change.
//
// One thread (the owner's): At() lays the rows out on a const object.

#include <array>
#include <cstdint>
#include <vector>

class PersonOrder {
 public:
  static constexpr int kClasses = 5;

  // Records 0..classes.size()-1 with these classes (0 to kClasses - 1).
  void Reset(const std::vector<std::uint8_t>& classes);
  // A record at the next index.
  void Append(std::uint8_t presenceClass);
  // Record's new class.
  void Move(std::int32_t record, std::uint8_t presenceClass);

  int Count() const { return static_cast<int>(m_classes.size()); }
  // The row of the record; -1 for an index outside the list.
  int Row(std::int32_t record) const;
  // The record at the row (0 <= row < Count()).
  std::int32_t At(int row) const;

 private:
  // Members of the class with an index below end.
  int CountBefore(int presenceClass, std::int32_t end) const;
  void Add(int presenceClass, std::int32_t record, int delta);

  std::vector<std::uint8_t> m_classes;                      // by record
  std::array<std::vector<std::int32_t>, kClasses> m_trees;  // 1-based binary indexed trees
  std::array<int, kClasses> m_sizes{};
  mutable std::vector<std::int32_t> m_rows;  // records by row while m_rowsValid
  mutable bool m_rowsValid = false;
};
