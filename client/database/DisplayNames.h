#pragma once
// Labels for the senders and peers of the message lists, read in one pass over the
// directory or the visitor tables of the main database.

#include <QString>

#include <cstdint>
#include <map>

// kind 1: people and departments of contact; kind 2: visitors; other kinds add nothing.
// Entries with the same id are replaced.
void LoadDisplayNameMap(std::int32_t kind, std::map<std::int32_t, QString>& names);
