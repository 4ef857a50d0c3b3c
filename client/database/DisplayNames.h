#pragma once
// Labels for the senders and peers of the message lists, read in one pass over the
// directory or the visitor tables of the main database.

#include <QString>

#include <cstdint>
#include <map>

#include "PartnerName.h"

// kind 1: people and departments of contact; kind 2: visitors; other kinds add nothing.
// Entries with the same id are replaced.
void LoadDisplayNameMap(std::int32_t kind, std::map<std::int32_t, QString>& names);

// Everything the history needs of every id: contacts first, then visitors (type 1 only with a
// WeChat profile), each later source replacing an entry of the same id. A visitor's avatar is
// the contact lookup's (ContactDirectory); false when the database cannot be opened.
bool LoadPartnerNameMap(std::map<std::int32_t, PartnerName>& names);
