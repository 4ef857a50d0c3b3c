#pragma once
// A record that counts its living copies, for tests that check that posted records are freed
// (LeakSanitizer catches a leak only at exit; the count tells which test leaked).

#include <atomic>

struct CountedRecord {
  static inline std::atomic<int> live{0};

  explicit CountedRecord(int value = 0) : value(value) { ++live; }
  CountedRecord(const CountedRecord& other) : value(other.value) { ++live; }
  CountedRecord& operator=(const CountedRecord&) = default;
  ~CountedRecord() { --live; }

  int value;
};
