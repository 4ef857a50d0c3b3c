// Visitor notices on the process thread: the visitor list (245), visitor states (257), the
// relays of 247, 249, 251 and 259, the results of messages sent to visitors (243, 290) and
// the visitor's typing indicator (292). Each becomes a heap record posted to the main window.

#include <QString>

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "PostQueue.h"
#include "ReceivedMessage.h"
#include "VisitorRecords.h"

namespace CommandHandlers {
namespace {

std::uint32_t Now() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

void LogShort(const InboundPacket& message) {
  LogError(__FILE__, __LINE__, u"visitor command %u: %u bytes, too short or malformed\r\n",
           static_cast<std::uint32_t>(message.Command()), message.MessageLength());
}

// A single packet of at least the size; anything else is logged and dropped.
bool HasFixedFields(const InboundPacket& message, std::size_t size) {
  // A reassembled message is refused whatever its size, because the callers read at fixed offsets
  // of a single packet.
  if (!message.IsReassembled() && message.Size() >= size) return true;
  LogShort(message);
  return false;
}

// The packet's fields from offset 8, of the given widths, converted to host order behind the
// record's own length, the command and the sequence number. Empty when the packet is short.
std::unique_ptr<PacketCopy> ConvertFields(const InboundPacket& message,
                                          std::initializer_list<std::size_t> widths) {
  // The first 8 bytes hold the length, the command and the sequence number. The widths therefore
  // begin with the field at 8, ahead of the body at 12: {4, 4} covers 8 to 15 and gives a size of
  // 16.
  std::size_t size = 8;
  for (const std::size_t width : widths)
    size += width;
  if (!HasFixedFields(message, size)) return nullptr;
  auto copy = std::make_unique<PacketCopy>();
  copy->bytes.resize(size);
  std::uint8_t* out = copy->bytes.data();
  // The length written is that of the copy. Bytes of the packet beyond the listed fields are not
  // copied and not counted.
  const std::uint16_t head[2] = {static_cast<std::uint16_t>(size), message.Command()};
  const std::uint32_t seq = message.SeqNum();
  std::memcpy(out, head, sizeof head);
  std::memcpy(out + 4, &seq, sizeof seq);
  std::size_t at = 8;
  // Each field keeps its packet offset, with no padding added, so a reader of the copy can use the
  // wire offsets. A width other than 2 is read as four bytes, so the lists may hold only 2 and 4.
  // The values are copied with memcpy because an offset need not suit their alignment.
  for (const std::size_t width : widths) {
    if (width == 2) {
      const std::uint16_t value = LoadU16BE(message.Data() + at);
      std::memcpy(out + at, &value, 2);
    } else {
      const std::uint32_t value = LoadU32BE(message.Data() + at);
      std::memcpy(out + at, &value, 4);
    }
    at += width;
  }
  return copy;
}

// Takes the result of ConvertFields directly: null, for a packet already logged as short, posts
// nothing. The command goes along as wparam, so the receiver knows which layout the bytes have.
void PostVisitorRecord(std::unique_ptr<PacketCopy> copy, std::uint16_t command) {
  if (!copy) return;
  PostToWindow(GetMainWindowHandle(), kMsgVisitorPacket, command, std::move(copy));
}

// A string of a visitor body: a u32 byte count, then that many bytes of UTF-8.
bool ReadCountedText(const std::uint8_t*& cursor, std::size_t& remaining, QString& out) {
  std::uint32_t length = 0;
  // The length has to be read first; && keeps that order and skips the text when the length itself
  // is cut off.
  return ReadU32(length, remaining, cursor) && ReadUtf8Field(length, cursor, remaining, out);
}

// A number written as a counted text; 0 when the text is no number.
bool ReadCoordinate(const std::uint8_t*& cursor, std::size_t& remaining, double& out) {
  std::uint32_t length = 0;
  return ReadU32(length, remaining, cursor) && ReadDecimalField(length, cursor, remaining, out);
}

// One entry of the visitor list; false when the body ends inside it or its type is 0.
bool ReadVisitor(const std::uint8_t*& cursor, std::size_t& remaining, VisitorInfo& visitor) {
  std::uint32_t id = 0;
  // Each read moves the cursor, so the order of these conditions is the order on the wire.
  // Reordering them would shift every later field.
  if (!ReadU32(id, remaining, cursor) || !ReadU32(visitor.update_time, remaining, cursor) ||
      !ReadU32(visitor.last_send_time, remaining, cursor) ||
      !ReadU32(visitor.last_staff_if, remaining, cursor) ||
      !ReadU16(visitor.type, remaining, cursor) || visitor.type == 0) {
    return false;
  }
  visitor.id = static_cast<std::int32_t>(id);
  if (!ReadCountedText(cursor, remaining, visitor.remark) ||
      !ReadU32(visitor.last_login_ip, remaining, cursor) ||
      !ReadCountedText(cursor, remaining, visitor.last_login_province) ||
      !ReadCountedText(cursor, remaining, visitor.last_login_city)) {
    return false;
  }
  // The type decides what follows the common fields: type 1 adds avatar, name, sex and subscribe
  // time, types 3 and 4 add two coordinates and an address. Other types add nothing and leave
  // details at its default. A wrong tail length would also spoil the next entry, which starts
  // where this one ends.
  if (visitor.type == 1) {
    VisitorWeixinInfo weixin;
    weixin.id = visitor.id;
    if (!ReadCountedText(cursor, remaining, weixin.avatar_url) ||
        !ReadCountedText(cursor, remaining, weixin.name) ||
        !ReadU16(weixin.sex, remaining, cursor) ||
        !ReadU32(weixin.subscribe_time, remaining, cursor)) {
      return false;
    }
    visitor.details = weixin;
  } else if (visitor.type == 3 || visitor.type == 4) {
    VisitorAppInfo app;
    app.id = visitor.id;
    // Type 3 becomes phone type 1, and type 4 becomes 2.
    app.phone_type = visitor.type == 3 ? 1 : 2;
    if (!ReadCoordinate(cursor, remaining, app.last_login_longitude) ||
        !ReadCoordinate(cursor, remaining, app.last_login_latitude) ||
        !ReadCountedText(cursor, remaining, app.last_login_address)) {
      return false;
    }
    visitor.details = app;
  }
  return true;
}

// The head of a list body: a u32 not used, then the count.
bool ReadListHead(const std::uint8_t*& cursor, std::size_t& remaining, std::uint32_t& count) {
  std::uint32_t unused = 0;
  return ReadU32(unused, remaining, cursor) && ReadU32(count, remaining, cursor);
}

void OnVisitorList(const InboundPacket& message) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t count = 0;
  if (!ReadListHead(cursor, remaining, count)) return;
  auto list = std::make_unique<VisitorInfoList>();
  for (std::uint32_t i = 0; i < count; ++i) {
    VisitorInfo visitor;
    // Entries carry no length of their own, so after one that can't be read the start of the next
    // is unknown. Those read before it are still posted: if the third of five is cut off, the
    // window gets two.
    if (!ReadVisitor(cursor, remaining, visitor)) break;
    list->push_back(std::move(visitor));
  }
  if (list->empty()) return;
  PostToWindow(GetMainWindowHandle(), kMsgVisitorDetails, 0, std::move(list));
}

void OnVisitorStates(const InboundPacket& message) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t count = 0;
  if (!ReadListHead(cursor, remaining, count)) return;
  auto list = std::make_unique<VisitorStateList>();
  // Six u32 fields make 24 bytes. Testing for a whole entry here means that the reads inside can't
  // run short, so their results are not checked. With 50 bytes left, two entries are read and the
  // last 2 bytes are ignored.
  for (std::uint32_t i = 0; i < count && remaining >= 24; ++i) {
    VisitorState state;
    for (std::uint32_t* field : {&state.visitorId, &state.stateUpdateTime, &state.sessionState,
                                 &state.state, &state.replyState, &state.lastStaff}) {
      ReadU32(*field, remaining, cursor);
    }
    list->push_back(state);
  }
  // Posted even when the list is empty, unlike the visitor list above.
  PostToWindow(GetMainWindowHandle(), kMsgVisitorStates, 0, std::move(list));
}

// The failure of a message to a visitor, shown in the conversation (3122 with wparam 1).
void PostSendFailure(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t sidHigh,
                     std::uint32_t sidLow, const QString& text) {
  auto record = std::make_unique<ReceivedMessage>();
  record->kind = 1;
  record->chatType = 12;
  record->subKind = 12;
  record->sender = QString::number(senderId);
  record->receivers = QString::number(receiverId);
  record->content = text;
  record->time = Now();
  const std::uint64_t sid = (std::uint64_t{sidHigh} << 32) | sidLow;
  // The id is stored with its lowest byte first: high 0x01020304 and low 0x05060708 become 08 07
  // 06 05 04 03 02 01.
  for (std::size_t i = 0; i < 8; ++i)
    record->messageId[i] = static_cast<std::uint8_t>(sid >> (8 * i));
  PostToWindow(GetMainWindowHandle(), kMsgMessageNotDelivered, 1, std::move(record));
}

void OnVisitorSendResult(const InboundPacket& message) {
  // The last field read begins at 32, so 32 + 4 = 36 bytes are needed.
  if (!HasFixedFields(message, 36)) return;
  const std::uint8_t* data = message.Data();
  const std::uint32_t visitor = LoadU32BE(data + 12);
  const std::uint32_t result = LoadU32BE(data + 16);
  const std::uint32_t sidHigh = LoadU32BE(data + 28);
  const std::uint32_t sidLow = LoadU32BE(data + 32);
  // Success shows no message: it only records the id of the sent message. The packet has the high
  // half first, whereas PostUiRecord takes the low half first.
  if (result == 0) {
    PostUiRecord(sidLow, sidHigh, 1, Now(), OwnUserId.load(), 0);
    return;
  }
  // The general text stays for each code without a text of its own. The codes belong to this
  // command: 3 has a meaning here that the app result below does not use, and 5 is the reverse.
  QString text = QStringLiteral("发送失败。");
  if (result == 4) text = QStringLiteral("发送失败，微信用户已经取消关注。");
  if (result == 3) text = QStringLiteral("发送失败，访客被分配给其他客服。");
  PostSendFailure(OwnUserId.load(), visitor, sidHigh, sidLow, text);
}

// Differs from the result above in its layout: two ids at 12 and 16 and the result at 24. The
// first id stands in as the sender, where the other handler uses OwnUserId.
void OnVisitorAppSendResult(const InboundPacket& message) {
  if (!HasFixedFields(message, 36)) return;
  const std::uint8_t* data = message.Data();
  const std::uint32_t first = LoadU32BE(data + 12);
  const std::uint32_t second = LoadU32BE(data + 16);
  const std::uint32_t result = LoadU32BE(data + 24);
  const std::uint32_t sidHigh = LoadU32BE(data + 28);
  const std::uint32_t sidLow = LoadU32BE(data + 32);
  if (result == 0) {
    PostUiRecord(sidLow, sidHigh, 1, Now(), first, 0);
    return;
  }
  QString text = QStringLiteral("发送失败。");
  if (result == 4) text = QStringLiteral("发送失败，用户已取消关注！");
  if (result == 5) text = QStringLiteral("发送失败，用户已被管理员列入黑名单！");
  PostSendFailure(first, second, sidHigh, sidLow, text);
  // These two codes also send the window the whole packet, after the failure text. Seven fields of
  // four bytes give 8 + 28 = 36, the size already checked above, so the conversion does not fail
  // for length.
  if (result == 4 || result == 5) {
    PostVisitorRecord(ConvertFields(message, {4, 4, 4, 4, 4, 4, 4}), CMDG_APP_VISITOR_SEND_RESULT);
  }
}

}  // namespace

void OnVisitorPacket(const InboundPacket& message, int /*origin*/) {
  switch (message.Command()) {
    case CMDG_VISITOR_LIST:
      OnVisitorList(message);
      break;
    case CMDG_VISITOR_STATES:
      OnVisitorStates(message);
      break;
    case CMDG_VISITOR_REMARK_ANSWER:
      PostVisitorRecord(ConvertFields(message, {4, 4, 4}), CMDG_VISITOR_REMARK_ANSWER);
      break;
    case CMDG_PENDING_VISITORS:
      // Unpacked here rather than passed straight on, because the count is logged first. It is the
      // second field, at 8 + 4 = 12, and is already in host order in the copy.
      if (auto copy = ConvertFields(message, {4, 4})) {
        std::uint32_t count = 0;
        std::memcpy(&count, copy->bytes.data() + 12, 4);
        LogInfo(u"待分配访客：数量=%ld\r\n", static_cast<std::int32_t>(count));
        PostVisitorRecord(std::move(copy), CMDG_PENDING_VISITORS);
      }
      break;
    case CMDG_VISITOR_TRANSFER_ANSWER:
      PostVisitorRecord(ConvertFields(message, {4, 4, 4, 4}), CMDG_VISITOR_TRANSFER_ANSWER);
      break;
    case CMDG_VISITOR_SESSION_EVENT:
      // The fields lie at 8, 12, 16, 20, 22 and 24, so the packet needs 28 bytes.
      PostVisitorRecord(ConvertFields(message, {4, 4, 4, 2, 2, 4}), CMDG_VISITOR_SESSION_EVENT);
      break;
    case CMDG_VISITOR_SEND_RESULT:
      OnVisitorSendResult(message);
      break;
    case CMDG_APP_VISITOR_SEND_RESULT:
      OnVisitorAppSendResult(message);
      break;
    default:
      LogUnhandled(message);
      break;
  }
}

// Reads through the body cursor and not at fixed offsets, so a reassembled message is accepted
// here. The text is the last field read, and bytes after it are ignored.
void OnVisitorTyping(const InboundPacket& message, int /*origin*/) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  auto record = std::make_unique<VisitorTyping>();
  std::uint32_t length = 0;
  if (!ReadU32(record->first, remaining, cursor) || !ReadU32(record->second, remaining, cursor) ||
      !ReadU32(length, remaining, cursor) ||
      !ReadUtf8Field(length, cursor, remaining, record->text)) {
    LogShort(message);
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgVisitorTyping, 0, std::move(record));
}

}  // namespace CommandHandlers
