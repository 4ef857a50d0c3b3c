#pragma once
// The pass phrase that keys every database file unless [database] passphrase in startset.ini
// names another. The template builder keys the shipped templates with it, so that the files it
// makes open with the program's default setting. No terminator is part of the key.

#include <string_view>

inline constexpr std::string_view kDefaultDatabasePassPhrase = "hvqtn+47519362.";
