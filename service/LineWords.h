#pragma once
// The words of a text line of the test hooks and the avatar server.

#include <string_view>
#include <vector>

// The runs of characters between separators, in order; views into the line.
std::vector<std::string_view> SplitWords(std::string_view line, std::string_view separators);
