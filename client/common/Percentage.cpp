#include "Percentage.h"

int PercentOf(std::int64_t part, std::int64_t whole) {
  if (part >= whole) return 100;
  if (part <= 0) return 0;
  // 0 < part < whole: the product needs more than 64 bits for parts from about 92 PB.
  return static_cast<int>(static_cast<unsigned __int128>(part) * 100u /
                          static_cast<unsigned __int128>(whole));
}
