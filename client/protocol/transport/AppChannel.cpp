/*
 * Frames request bodies as packets, holds them in a process-wide send list and passes received
 * answers to windows. QueueAppRequest builds either fragments or one packet, and both end in
 * AppSendList. TakeRequest later removes one whole request, finding its end by the flags that
 * SplitIntoFragments wrote. Answers take a separate path through RelayAppAnswer, which chooses the
 * window by command and posts a copy.
 */
#include "AppChannel.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "ByteOrder.h"
#include "Log.h"
#include "MessagePacket.h"
#include "PacketCommands.h"
#include "PostQueue.h"

CAppSendList AppSendList;

namespace {

std::atomic<HWND> g_appCenterWindow{HWND{}};

}  // namespace

void CAppSendList::Queue(std::vector<PacketBytes>& fragments) {
  if (fragments.empty()) return;
  // The lock is held across all fragments. Were it released between them, another thread's single
  // packet could land in the middle, and TakeRequest would take it for the end of the request.
  m_entries.AppendLocked([&](std::deque<Entry>& entries) {
    for (auto& fragment : fragments)
      entries.push_back(Entry{kAppPacket, std::move(fragment)});
  });
  fragments.clear();
}

void CAppSendList::Queue(PacketBytes packet) {
  m_entries.Append(Entry{kAppPacket, std::move(packet)});
}

std::vector<PacketBytes> CAppSendList::TakeRequest() {
  return m_entries.WithLock([](std::deque<Entry>& entries) {
    std::vector<PacketBytes> request;
    while (!entries.empty()) {
      PacketBytes packet = std::move(entries.front().packet);
      entries.pop_front();
      // The size checks keep both header reads inside the packet. One too short to be a fragment
      // counts as a complete request.
      const std::uint16_t command = packet.size() >= 4 ? LoadU16BE(packet.data() + 2) : 0;
      const bool fragment = IsClientPartCommand(command) && packet.size() >= kPartHeaderSize;
      const bool last = !fragment || (LoadU16BE(packet.data() + 12) & kPartLast) != 0;
      request.push_back(std::move(packet));
      if (last) break;
    }
    return request;
  });
}

void SplitIntoFragments(std::span<const std::uint8_t> body, std::uint16_t command,
                        std::vector<PacketBytes>& fragments) {
  // With 1400 data bytes per part, a body of 3000 gives parts of 1400, 1400 and 200, flagged first
  // and more, more, last. A body of exactly 1400 gives one part flagged both first and last.
  for (std::size_t offset = 0; offset < body.size(); offset += kMaxPartData) {
    const std::size_t length = std::min(kMaxPartData, body.size() - offset);
    std::uint16_t flags = offset == 0 ? kPartFirst : 0;
    flags |= offset + length < body.size() ? kPartMore : kPartLast;
    // The zero fill matters: bytes 4 to 11 of the header are not written below.
    PacketBytes fragment(kPartHeaderSize + length, 0);
    StoreU16BE(fragment.data(), static_cast<std::uint16_t>(fragment.size()));
    StoreU16BE(fragment.data() + 2, command);
    StoreU16BE(fragment.data() + 12, flags);
    StoreU16BE(fragment.data() + 14, static_cast<std::uint16_t>(length));
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(offset), length,
                fragment.begin() + kPartHeaderSize);
    fragments.push_back(std::move(fragment));
  }
}

// An empty body queues nothing when fragmented, but a bare header when sent as a single packet.
void QueueAppRequest(std::uint16_t command, std::span<const std::uint8_t> body, bool fragmented) {
  if (fragmented) {
    std::vector<PacketBytes> fragments;
    SplitIntoFragments(body, command, fragments);
    AppSendList.Queue(fragments);
    return;
  }
  // A single packet must fit the peer's datagram buffer.
  if (kPacketHeaderSize + body.size() > kDatagramBufferSize) {
    // The log entry is the only sign of the refusal; the caller gets no result.
    LogError(__FILE__, __LINE__, u"request %u too long (%u bytes), not sent\r\n", command,
             static_cast<std::uint32_t>(body.size()));
    return;
  }
  PacketBytes packet(kPacketHeaderSize + body.size(), 0);
  StoreU16BE(packet.data(), static_cast<std::uint16_t>(packet.size()));
  StoreU16BE(packet.data() + 2, command);
  std::copy(body.begin(), body.end(), packet.begin() + kPacketHeaderSize);
  AppSendList.Queue(std::move(packet));
}

HWND GetAppCenterWindowHandle() {
  return g_appCenterWindow.load();
}

void SetAppCenterWindowHandle(HWND window) {
  g_appCenterWindow.store(window);
}

bool PostToAppCenter(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is read once, so the test and the post use the same window even if it is replaced
  // in between.
  const HWND panel = GetAppCenterWindowHandle();
  if (panel == HWND{}) return false;
  PostToWindow(panel, message, wParam, lParam);
  return true;
}

void RelayAppAnswer(const InboundPacket& answer) {
  const std::uint16_t command = answer.Command();
  if (IsVoteAnswerCommand(command)) {
    if (!PostToAppCenter(kMsgVoteAnswer, command, std::make_unique<InboundPacket>(answer)))
      LogError(__FILE__, __LINE__, u"vote answer %u dropped: no application centre\r\n", command);
    return;
  }
  // A command in neither range is ignored without a log entry.
  if (IsFeedAnswerCommand(command)) {
    PostToWindow(GetMainWindowHandle(), kMsgFeedAnswer, command,
                 std::make_unique<InboundPacket>(answer));
  }
}
