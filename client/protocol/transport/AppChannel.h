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
#include <span>
#include <vector>

#include "AppBody.h"
#include "AppReader.h"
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
