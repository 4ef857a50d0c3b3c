/*
 * Turns seen message-box items into the body of a read-mark request, and applies such a list when
 * it is relayed from another device. Both directions take the entry layout from one table, but the
 * receiving side accepts a narrower list of kinds than the sending side can write. Nothing is kept
 * between calls, and items that leave an empty body cause no request at all.
 */
#include "ReadMarks.h"

#include <QtEndian>

#include <map>
#include <optional>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "FieldRoutines.h"
#include "ReadMarkMainWindowCalls.h"
#include "SessionRequests.h"

namespace {

// The ids a wire entry of this kind carries before its sid, and the bytes reserved per item;
// nothing for kinds that do not travel.
struct WireForm {
  int ids;  // 0, 1 or 2
  bool secondOnly;
  // Four bytes more than the entry itself takes: with one id, 4 + 8 = 12 bytes are written and 16
  // reserved.
  std::size_t reserved;
};

std::optional<WireForm> FormOf(std::uint32_t kind) {
  switch (kind) {
    case 1:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
      return WireForm{1, false, 16};
    case 2:
      return WireForm{2, false, 20};
    case 3:
      return WireForm{1, true, 16};
    case 8:
    case 9:
    case 10:
    case 11:
    case 17:
      return WireForm{0, false, 12};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::uint8_t> BuildReadMarks(std::span<const MessageBoxReference> items) {
  std::map<std::uint32_t, std::vector<const MessageBoxReference*>> groups;  // ascending kind
  std::size_t reserved = 4;
  for (const MessageBoxReference& item : items) {
    const auto form = FormOf(item.kind);
    if (!form) continue;
    auto& group = groups[item.kind];
    // Counts only 4 of the 8 header bytes; the 4 spare bytes of the group's first item cover the
    // rest. One item of kind 1 reserves 4 + 4 + 16 = 24 and writes 4 + 8 + 12 = 24; a second one
    // reserves 16 more but writes 12, which leaves 4 zero bytes at the end.
    if (group.empty()) reserved += 4;
    reserved += form->reserved;
    group.push_back(&item);
  }
  if (groups.empty()) return {};
  std::vector<std::uint8_t> body(reserved, 0);
  std::uint8_t* cursor = body.data();
  std::size_t room = body.size();
  AppendU32(static_cast<std::uint32_t>(groups.size()), cursor, room);
  for (const auto& [kind, entries] : groups) {
    const WireForm form = *FormOf(kind);
    AppendU32(kind, cursor, room);
    AppendU32(static_cast<std::uint32_t>(entries.size()), cursor, room);
    for (const MessageBoxReference* item : entries) {
      if (form.ids == 2) {
        AppendU32(item->firstId, cursor, room);
        AppendU32(item->secondId, cursor, room);
      } else if (form.ids == 1) {
        AppendU32(form.secondOnly ? item->secondId : item->firstId, cursor, room);
      }
      // Written directly, so cursor and room have to be moved by hand to stay in step for the next
      // append.
      qToLittleEndian<std::int64_t>(item->sid, cursor);
      cursor += 8;
      room -= 8;
    }
  }
  return body;
}

void SendMessagesRead(std::span<const MessageBoxReference> items) {
  const std::vector<std::uint8_t> body = BuildReadMarks(items);
  if (!body.empty()) SendMultiPart(body, CMDG_READ_MARKS);
}

void OnMessagesRead(const PacketCopy& copy) {
  if (copy.bytes.size() < 16) return;
  const std::uint8_t* cursor = copy.bytes.data() + 16;
  std::size_t remaining = copy.bytes.size() - 16;
  std::uint32_t groupCount = 0;
  if (!ReadU32(groupCount, remaining, cursor)) return;
  ReadMarkMainWindowCalls& mainWindow = ReadMarkMainWindowCalls::Current();
  for (std::uint32_t g = 0; g < groupCount; ++g) {
    std::uint32_t kind = 0;
    std::uint32_t count = 0;
    if (!ReadU32(kind, remaining, cursor) || !ReadU32(count, remaining, cursor)) return;
    // Must come before FormOf is dereferenced, since an unknown kind has no form. Entries handed
    // over before the return stay applied.
    if (kind != 1 && kind != 2 && kind != 3 && kind != 8 && kind != 9 && kind != 10 && kind != 11 &&
        kind != 17)
      return;
    const WireForm form = *FormOf(kind);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t first = 0;
      std::uint32_t second = 0;
      if (form.ids == 2 && !ReadU32(first, remaining, cursor)) return;
      // A single id lands in first even for kind 3, where it is the group id; the switch below
      // passes it on in second place.
      if (form.ids >= 1 && !ReadU32(form.ids == 2 ? second : first, remaining, cursor)) return;
      if (remaining < 8) return;
      const auto sid = qFromLittleEndian<std::int64_t>(cursor);
      cursor += 8;
      remaining -= 8;
      switch (kind) {
        case 1:
          mainWindow.SyncMessageBoxItems(1, first, 0, sid);
          break;
        case 2:
          mainWindow.SyncMessageBoxItems(2, first, second, sid);
          break;
        case 3:
          mainWindow.SyncMessageBoxItems(2, 0, first, sid);
          break;
        case 8:
          mainWindow.SyncMessageBoxItems(3, 0, 0, sid);
          break;
        case 17:
          mainWindow.SyncMessageBoxItems(15, 0, 0, sid);
          break;
        default:
          break;  // 9 to 11: read and skipped
      }
    }
  }
}
