#pragma once
// Comma lists of decimal ids (as kept in database columns and settings) and general text
// splitting. Stateless.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// "5,7,9"; an empty vector gives an empty text.
void JoinIdList(const std::vector<std::int32_t>& ids, QString& output);
// Appends the id of every non-empty part of the comma list (the C library's decimal
// conversion: a non-numeric part gives 0). Empty parts, such as the one after a trailing
// comma, add nothing.
void SplitIdList(std::vector<std::int32_t>& ids, const QString& text);
// Appends every part of the comma list, empty ones included; an empty text appends nothing.
void SplitStringList(const QString& text, QStringList& parts);
// Removes the first occurrence of id from the comma list.
void RemoveIdFromList(std::int32_t id, QString& list);

// Appends every non-empty part of text split at separator.
void SplitString(const QString& text, const QString& separator, QStringList& parts);
// Appends every non-empty part, converted to a 32-bit integer (a non-numeric part gives 0).
void SplitStringToInts(const QString& text, const QString& separator,
                       std::vector<std::int32_t>& values);

// True when both hold the same ids the same number of times, in any order.
bool SameIdSets(std::vector<std::uint32_t> a, std::vector<std::uint32_t> b);
