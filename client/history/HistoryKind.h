#pragma once
// The category of stored history that a record, a query or a tree node belongs to; the same
// numbers serve the reader, the message manager's tree, the export and the import.

#include <cstdint>

namespace HistoryKind {

constexpr std::int32_t kSingle = 1;          // one-to-one conversations with members
constexpr std::int32_t kMultiPerson = 2;     // multi-person conversations
constexpr std::int32_t kFile = 3;            // file transfers
constexpr std::int32_t kSystem = 4;          // system messages
constexpr std::int32_t kBroadcast = 5;       // broadcasts
constexpr std::int32_t kGroup = 6;           // public groups
constexpr std::int32_t kVerification = 7;    // friend and group verification messages
constexpr std::int32_t kVisitorWeb = 8;      // visitors of type 1
constexpr std::int32_t kVisitorWeChat = 9;   // visitors of type 2
constexpr std::int32_t kVisitorApp = 10;     // visitors of types 3 and 4
constexpr std::int32_t kSystemSubject = 14;  // a subject search on system messages

constexpr bool IsVisitor(std::int32_t kind) {
  return kind >= kVisitorWeb && kind <= kVisitorApp;
}
constexpr bool IsSingleLog(std::int32_t kind) {
  return kind == kSingle || IsVisitor(kind);
}
constexpr bool IsMultiLog(std::int32_t kind) {
  return kind == kMultiPerson || kind == kGroup;
}

}  // namespace HistoryKind
