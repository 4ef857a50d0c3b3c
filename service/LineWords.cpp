/*
 * Alternates between skipping separators and running to the next one, so leading, repeated and
 * trailing separators give no empty words.
 */
#include "LineWords.h"

#include <algorithm>

std::vector<std::string_view> SplitWords(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(separators, at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(separators, start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}
