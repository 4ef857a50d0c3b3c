#pragma once
// The messages the transfer threads post (through the post queue) and the records they carry.
// The receiving window takes the record into a std::unique_ptr on its handler's first line, so
// a record is freed also when no window can use it.

#include <QString>

#include <cstdint>

#include "Msg.h"
#include "WinTypes.h"

struct TransferProgress {
  std::int32_t kind = 0;  // the task's direction (1 sending, 0 receiving)
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;  // 0 for offline-send progress
  std::uint32_t fileId = 0;  // the folder id for folder progress
  std::int32_t percent = 0;  // 0 to 100
  std::int64_t bytesDone = 0;
  // Empty, or with 100 from a receiving thread: the full path of the finished file (a free
  // name the thread chose reaches the window this way).
  QString text;
};

struct TransferFailure {
  std::int32_t kind = 0;
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t fileId = 0;
  QString text;           // shown to the user
  std::int32_t code = 0;  // the offline-file failures that pass one
};

// All with wparam 0 unless said.
inline constexpr Msg<TransferProgress> kMsgTransferProgress{WM_USER + 2035};     // 3059
inline constexpr Msg<TransferProgress> kMsgOfflineSendProgress{WM_USER + 2036};  // 3060
inline constexpr Msg<TransferFailure> kMsgTransferFailed{WM_USER + 2041};        // 3065
// 3066: wparam 0 a record with a code, 1 without.
inline constexpr Msg<TransferFailure> kMsgOfflineSendFailed{WM_USER + 2042};
inline constexpr Msg<TransferFailure> kMsgOfflineReceiveFailed{WM_USER + 2051};  // 3075
inline constexpr Msg<TransferFailure> kMsgFolderFailed{WM_USER + 2066};          // 3090
inline constexpr Msg<TransferProgress> kMsgFolderProgress{WM_USER + 2067};       // 3091
