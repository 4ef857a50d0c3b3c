#pragma once
// Which recipients the service's send restrictions bar: a contact is in the restricted range of
// messages (scope Messages) or files (scope Files) when its id is in the scope's person set,
// or a department above it is in the scope's department set; the recipients' text names the
// barred ones, "所有人" when a set holds only 0 (everybody). UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "RecipientLookup.h"

enum class RestrictionScope { Messages = 0, Files = 1 };

// Id -1 is never in range; an id of the person set is; else its departments are walked up
// from its parent until one is in the department set (in range), 0 or unknown (not).
bool IsContactInRange(std::int32_t id, RestrictionScope scope, const RecipientLookup& lookup);

// The restrictions refuse the contact: a set of the scope stands for everybody, or the
// contact is in range.
bool IsRecipientRefused(std::int32_t id, RestrictionScope scope, const RecipientLookup& lookup);

// Splits the recipients into the allowed ones and the names of the refused ones ("、"
// between them); true when any recipient is refused. A set that stands for everybody refuses
// all with the name "所有人" and leaves the allowed list empty.
bool FormatRecipientNames(const std::vector<std::int32_t>& recipients,
                          std::vector<std::int32_t>& allowed, QString& refusedNames,
                          RestrictionScope scope, const RecipientLookup& lookup);
