/*
 * Frames outgoing requests, queues them for the connection, and passes received answers on to
 * their windows. A body built field by field is cut into fragments or framed as one packet, then
 * waits in the shared send list until one whole request is taken from it. Answers travel the other
 * way as copies posted to a window, where the reader can decode them field by field. Building and
 * reading need no lock, while the send list and the panel handle are shared between threads.
 */
#include "AppChannel.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "ByteOrder.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "MessagePacket.h"
#include "PacketCommands.h"
#include "PostQueue.h"

CAppSendList AppSendList;

namespace {

// Atomic, so the handle can be set on one thread and read on another without a lock.
std::atomic<HWND> g_appCenterWindow{HWND{}};

}  // namespace

void CAppSendList::Queue(std::vector<PacketBytes>& fragments) {
  if (fragments.empty()) return;
  // One hold of the lock for the whole request keeps another thread's packets from landing between
  // its fragments, which TakeRequest relies on.
  m_entries.AppendLocked([&](std::deque<Entry>& entries) {
    for (auto& fragment : fragments)
      entries.push_back(Entry{kAppPacket, std::move(fragment)});
  });
  // The packets were moved out, so the emptied shells are dropped and cannot be queued a second
  // time.
  fragments.clear();
}

void CAppSendList::Queue(PacketBytes packet) {
  m_entries.Append(Entry{kAppPacket, std::move(packet)});
}

// Packets are taken from the front until one ends a request. An empty list gives an empty result.
std::vector<PacketBytes> CAppSendList::TakeRequest() {
  return m_entries.WithLock([](std::deque<Entry>& entries) {
    std::vector<PacketBytes> request;
    while (!entries.empty()) {
      PacketBytes packet = std::move(entries.front().packet);
      entries.pop_front();
      // A packet shorter than 4 bytes has no command to read; it counts as a single packet.
      const std::uint16_t command = packet.size() >= 4 ? LoadU16BE(packet.data() + 2) : 0;
      const bool fragment = IsClientPartCommand(command) && packet.size() >= kPartHeaderSize;
      // Anything that is not a fragment ends the request at once; a fragment ends it only when its
      // flags carry kPartLast.
      const bool last = !fragment || (LoadU16BE(packet.data() + 12) & kPartLast) != 0;
      request.push_back(std::move(packet));
      if (last) break;
    }
    return request;
  });
}

void SplitIntoFragments(std::span<const std::uint8_t> body, std::uint16_t command,
                        std::vector<PacketBytes>& fragments) {
  // A body of 3000 bytes gives parts of 1400, 1400 and 200 bytes, flagged first and more, more,
  // and last. A body that fits in one part is flagged both first and last.
  for (std::size_t offset = 0; offset < body.size(); offset += kMaxPartData) {
    const std::size_t length = std::min(kMaxPartData, body.size() - offset);
    std::uint16_t flags = offset == 0 ? kPartFirst : 0;
    flags |= offset + length < body.size() ? kPartMore : kPartLast;
    // Zero filling leaves bytes 4 to 11 of the header blank for the transport to fill in.
    PacketBytes fragment(kPartHeaderSize + length, 0);
    // The packet length counts the header, while the field at offset 14 counts the data alone:
    // 1416 and 1400 for a full part.
    StoreU16BE(fragment.data(), static_cast<std::uint16_t>(fragment.size()));
    StoreU16BE(fragment.data() + 2, command);
    StoreU16BE(fragment.data() + 12, flags);
    StoreU16BE(fragment.data() + 14, static_cast<std::uint16_t>(length));
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(offset), length,
                fragment.begin() + kPartHeaderSize);
    fragments.push_back(std::move(fragment));
  }
}

void QueueAppRequest(std::uint16_t command, std::span<const std::uint8_t> body, bool fragmented) {
  if (fragmented) {
    std::vector<PacketBytes> fragments;
    SplitIntoFragments(body, command, fragments);
    AppSendList.Queue(fragments);
    return;
  }
  // A single packet must fit the peer's datagram buffer.
  if (kPacketHeaderSize + body.size() > kDatagramBufferSize) {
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
  // The handle is read once, so the null check and the post use the same value even if it changes
  // meanwhile.
  const HWND panel = GetAppCenterWindowHandle();
  if (panel == HWND{}) return false;
  PostToWindow(panel, message, wParam, lParam);
  return true;
}

void RelayAppAnswer(const InboundPacket& answer) {
  const std::uint16_t command = answer.Command();
  if (IsVoteAnswerCommand(command)) {
    // The window handles the answer later, so it gets a copy of its own rather than the caller's
    // packet.
    if (!PostToAppCenter(kMsgVoteAnswer, command, std::make_unique<InboundPacket>(answer)))
      LogError(__FILE__, __LINE__, u"vote answer %u dropped: no application centre\r\n", command);
    return;
  }
  if (IsFeedAnswerCommand(command)) {
    PostToWindow(GetMainWindowHandle(), kMsgFeedAnswer, command,
                 std::make_unique<InboundPacket>(answer));
  }
}

AppBody& AppBody::U32(std::uint32_t value) {
  std::uint8_t bytes[4];
  StoreU32BE(bytes, value);
  m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
  return *this;
}

AppBody& AppBody::Text(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The count includes the closing NUL: "AB" is written as 3, the two letters and a zero byte, and
  // an empty text as 1 and a zero byte.
  U32(static_cast<std::uint32_t>(utf8.size() + 1));
  m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
  m_bytes.push_back(0);
  return *this;
}

std::vector<std::uint8_t> AppBody::Numbers(std::initializer_list<std::uint32_t> values) {
  AppBody body;
  for (const std::uint32_t value : values)
    body.U32(value);
  return body.m_bytes;
}

AppReader::AppReader(const InboundPacket& answer)
    : m_cursor(answer.Body()), m_remaining(answer.BodySize()) {}

bool AppReader::U32(std::uint32_t& out) {
  out = 0;
  // After a failure the short circuit skips the read, so the cursor stays put and the caller gets
  // 0. A caller can therefore read several fields and check Ok() once at the end.
  m_ok = m_ok && ReadU32(out, m_remaining, m_cursor);
  return m_ok;
}

bool AppReader::I32(std::int32_t& out) {
  std::uint32_t value = 0;
  U32(value);
  out = static_cast<std::int32_t>(value);
  return m_ok;
}

bool AppReader::Skip(std::size_t count) {
  std::uint32_t ignored = 0;
  for (std::size_t i = 0; i < count && m_ok; ++i)
    U32(ignored);
  return m_ok;
}

bool AppReader::Text(QString& out, bool emptyAllowed) {
  out.clear();
  std::uint32_t count = 0;
  if (!U32(count)) return false;
  if (count == 0) {
    // A refused empty text fails the reader for good, so the fields after it fail too.
    m_ok = emptyAllowed;
    return m_ok;
  }
  m_ok = AppChannel::ReadUtf8Field(count, m_cursor, m_remaining, out);
  return m_ok;
}

bool AppChannel::ReadUtf8Field(std::size_t count, const std::uint8_t*& cursor,
                               std::size_t& remaining, QString& out) {
  out.clear();
  // The count comes from the packet, so it is checked against the bytes left before anything is
  // read.
  if (count == 0 || count > remaining) return false;
  return ::ReadUtf8Field(count, cursor, remaining, out);
}
