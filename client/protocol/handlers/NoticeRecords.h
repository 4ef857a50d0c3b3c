#pragma once
// Records and limits of the small notices between users and between the user's devices:
// avatar pictures (38, 39, 127), the window shake (45) and data-line files (224-226).

#include <cstddef>
#include <cstdint>
#include <span>

#include "DataLineItem.h"
#include "OfflineFileTask.h"

// Pictures above this size are neither uploaded nor stored when pushed.
inline constexpr std::size_t kMaxAvatarBytes = 8u << 20;

// Posted with kMsgWindowShake.
struct WindowShakeRecord {
  std::uint32_t senderId = 0;
  std::uint32_t receiverId = 0;
};

// Posted with kMsgDataLineFile and kMsgDataLineFileStored: the entry and its offline file.
struct DataLineFileRecord {
  DataLineItem item;
  OfflineFileTask task;
};

// A data-line notice (224, 225 or 226) from packet offset 12 on: sid high and low, sending
// device's id, the two values of the sender's request, file id, size high and low, the file
// name (UTF-8, up to a NUL or the end). Posts a DataLineFileRecord (the item's device = the
// kind 1-3, id = the sending device's user id, file id, size, name) to the application
// centre: 3164 for a live notice, 3165 for a replayed one (the stored-message path). False
// when the notice is too short, comes from another user than the own one, or its name is not a
// plain file name.
bool HandleDataLineFile(std::uint16_t command, std::span<const std::uint8_t> fields, bool replayed);
