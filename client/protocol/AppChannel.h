#pragma once
// The application channel of votes and the activity feed. Its requests are not numbered by
// their builders: a builder frames its body (one single packet, or fragments of at most 1400
// data bytes), appends the packets to the process-wide application send list in one locked
// step, and returns. The connection's process thread moves one whole request at a time from
// this list onto the session's send queue, where it is numbered like any request and sent
// with the same acknowledgements and resends, so the fragments of one request stay together
// and requests leave in queue order. Received answers (commands 30009-30034 and 31002-31016)
// are handed to their windows: vote answers to the application-centre panel, feed answers to
// the main window, each as a copy of the InboundPacket.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "InboundPacket.h"
#include "LockedQueue.h"
#include "Msg.h"
#include "PacketBuilder.h"
#include "PostQueue.h"
#include "WinTypes.h"

// Vote answers to the application-centre panel: wparam the command, the answer.
inline constexpr Msg<InboundPacket> kMsgVoteAnswer{WM_USER + 2107};  // 3131
// Feed answers to the main window: wparam the command, the answer.
inline constexpr Msg<InboundPacket> kMsgFeedAnswer{WM_USER + 2119};  // 3143

class CAppSendList {
 public:
  // Every entry's kind.
  static constexpr int kAppPacket = 2;
  struct Entry {
    int kind = kAppPacket;
    PacketBytes packet;
  };

  // Appends the fragments of one request in order under one hold of the lock; the list given
  // is left empty.
  void Queue(std::vector<PacketBytes>& fragments);
  // Appends one single packet.
  void Queue(PacketBytes packet);
  // Takes the next request: one single packet, or every fragment up to its last one.
  std::vector<PacketBytes> TakeRequest();
  std::size_t Size() { return m_entries.Size(); }
  void Clear() { m_entries.Clear(); }
  void SetWakeHandler(std::function<void()> wake) { m_entries.SetWakeHandler(std::move(wake)); }

 private:
  CLockedQueue<Entry> m_entries;
};

// The process-wide application send list.
extern CAppSendList AppSendList;

// Cuts a request body into fragments (16-byte header: length, command, eight bytes left to
// the transport, flags, data length) appended to fragments; an empty body gives none.
void SplitIntoFragments(std::span<const std::uint8_t> body, std::uint16_t command,
                        std::vector<PacketBytes>& fragments);
// Frames the body and queues it: fragmented or as one single packet.
void QueueAppRequest(std::uint16_t command, std::span<const std::uint8_t> body, bool fragmented);

// The panel that receives vote answers and notices; null until it exists. Nothing is posted
// to a missing panel (the main window gives the same number another meaning).
HWND GetAppCenterWindowHandle();
void SetAppCenterWindowHandle(HWND window);
// Posts to the panel; false (nothing posted) when there is none.
bool PostToAppCenter(UINT message, WPARAM wParam, LPARAM lParam);
// Posts a typed message with its record to the panel; false when there is none (the record
// is freed).
template <typename T>
bool PostToAppCenter(const Msg<T>& message, WPARAM wParam, std::unique_ptr<T> record) {
  const HWND panel = GetAppCenterWindowHandle();
  if (panel == HWND{}) return false;
  PostToWindow(panel, message, wParam, std::move(record));
  return true;
}

// Hands a received answer of the channel to its window (process thread).
void RelayAppAnswer(const InboundPacket& answer);

// A request body written field by field: numbers big-endian, texts as a 32-bit count (the
// UTF-8 bytes and the NUL) followed by the bytes and a NUL.
class AppBody {
 public:
  AppBody& U32(std::uint32_t value);
  AppBody& Text(const QString& text);
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  // A body of numbers only.
  static std::vector<std::uint8_t> Numbers(std::initializer_list<std::uint32_t> values);

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Reads the fields of a received answer. Every read checks the bytes left; the first failed
// read leaves the reader failed and every later read fails too.
class AppReader {
 public:
  // The body of a single packet (from byte 12) or the payload of a reassembled answer (from
  // byte 16 up to its total length).
  explicit AppReader(const InboundPacket& answer);
  AppReader(const std::uint8_t* data, std::size_t length) : m_cursor(data), m_remaining(length) {}

  bool U32(std::uint32_t& out);
  bool I32(std::int32_t& out);
  // Skips n 32-bit numbers.
  bool Skip(std::size_t count);
  // A text field. A count of 0 gives an empty text when emptyAllowed, else fails.
  bool Text(QString& out, bool emptyAllowed = true);
  bool Ok() const { return m_ok; }
  std::size_t Remaining() const { return m_remaining; }

 private:
  const std::uint8_t* m_cursor = nullptr;
  std::size_t m_remaining = 0;
  bool m_ok = true;
};

namespace AppChannel {
// Clears out; false when count is 0 or larger than remaining; otherwise reads count bytes as
// a NUL-terminated UTF-8 text, advances the cursor and reduces remaining.
bool ReadUtf8Field(std::size_t count, const std::uint8_t*& cursor, std::size_t& remaining,
                   QString& out);
}  // namespace AppChannel
