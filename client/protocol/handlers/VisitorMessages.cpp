/*
 * Turns a page of stored messages from raw bytes into ReceivedMessage objects for the main window.
 * OnVisitorMessages reads the page fields, then takes the messages one after another: ReadMessage
 * moves the cursor and the count of bytes left over one message and fills a StoredMessage, and
 * Apply runs on it unless its sid is already known. Apply tells clips and locations from other
 * messages, records and queues the attachments to download, and gives the result to the shared
 * CVisitorMessagePoster. The poster keeps the order in which it is given items, so the page has to
 * be walked front to back.
 */
#include "VisitorMessages.h"

#include <QStringList>

#include <cstring>
#include <memory>

#include "AttachmentReceiver.h"
#include "FieldRoutines.h"
#include "ReceivedMessage.h"
#include "RecentStatements.h"
#include "SessionPaths.h"
#include "VisitorMessagePoster.h"
#include "VisitorRequests.h"

namespace {

constexpr std::size_t kPageHeader = 20;
constexpr std::size_t kFontRecordSize = 80;
const QString kAudioTag = QStringLiteral("[\\INSAUDIOID:");
const QString kVideoTag = QStringLiteral("[\\INSVIDEOID:");

struct Attachment {
  std::uint32_t kind = 0;
  std::uint32_t id = 0;
};

struct StoredMessage {
  std::uint8_t sid[8] = {};
  std::uint32_t subKind = 0;
  std::uint32_t type = 0;
  std::uint32_t sender = 0;
  std::uint32_t receiver = 0;
  std::uint32_t time = 0;
  std::vector<std::uint8_t> font;
  QString text;
  std::vector<Attachment> attachments;
};

// The font record as the message view reads it: 80 bytes (a shorter record zero-filled, a
// longer one cut), the default record (宋体, height 200) for none, and one zero byte behind.
std::vector<std::uint8_t> FontRecord(const std::uint8_t* bytes, std::size_t length) {
  std::vector<std::uint8_t> font(kFontRecordSize + 1, 0);
  if (length == 0) {
    const QString face = QStringLiteral("宋体");
    for (qsizetype i = 0; i < face.size(); ++i) {
      const char16_t unit = face[i].unicode();
      // The face name starts at byte 12 as UTF-16, low byte first: 宋 (U+5B8B) is written as 8B 5B
      // at 12 and 13, 体 (U+4F53) as 53 4F at 14 and 15. The zeros already in the buffer end the
      // name.
      font[12 + 2 * i] = static_cast<std::uint8_t>(unit & 0xff);
      font[13 + 2 * i] = static_cast<std::uint8_t>(unit >> 8);
    }
    const std::int32_t height = 200;
    std::memcpy(font.data() + 76, &height, 4);
  } else {
    // The cut at 80 leaves the last byte zero whatever length was sent.
    std::memcpy(font.data(), bytes, std::min(length, kFontRecordSize));
  }
  return font;
}

// Reads one message; false when it is incomplete.
bool ReadMessage(const std::uint8_t*& cursor, std::size_t& remaining, StoredMessage& message) {
  if (remaining < 8) return false;
  std::memcpy(message.sid, cursor, 8);
  cursor += 8;
  remaining -= 8;
  std::uint32_t fontLength = 0;
  // A font length equal to the bytes left is refused too, because the text length must still
  // follow the font record. This check also bounds the copy in FontRecord, which knows only the
  // length it is given.
  if (!ReadU32(message.subKind, remaining, cursor) || !ReadU32(message.type, remaining, cursor) ||
      !ReadU32(message.sender, remaining, cursor) ||
      !ReadU32(message.receiver, remaining, cursor) || !ReadU32(message.time, remaining, cursor) ||
      !ReadU32(fontLength, remaining, cursor) || fontLength >= remaining) {
    return false;
  }
  message.font = FontRecord(cursor, fontLength);
  cursor += fontLength;
  remaining -= fontLength;
  std::uint32_t textLength = 0;
  std::uint32_t count = 0;
  if (!ReadU32(textLength, remaining, cursor) ||
      !ReadUtf8Field(textLength, cursor, remaining, message.text) ||
      !ReadU32(count, remaining, cursor)) {
    return false;
  }
  // The count comes from the data, so nothing is reserved for it: the loop gives up at the first
  // entry that the remaining bytes cannot fill.
  for (std::uint32_t i = 0; i < count; ++i) {
    Attachment attachment;
    std::uint32_t unused = 0;
    std::uint32_t nameLength = 0;
    if (!ReadU32(attachment.kind, remaining, cursor) ||
        !ReadU32(attachment.id, remaining, cursor) || !ReadU32(unused, remaining, cursor) ||
        !ReadU32(nameLength, remaining, cursor) || nameLength > remaining) {
      return false;
    }
    // The sent name is stepped over, not kept; Apply builds the file path from the sender and the
    // attachment id.
    cursor += nameLength;
    remaining -= nameLength;
    message.attachments.push_back(attachment);
  }
  return true;
}

// 1 voice, 2 video, 0 other: a message of type 1, 2 or 5 with exactly one attachment whose text
// names a clip.
int ClipKind(const StoredMessage& message) {
  if (message.type != 1 && message.type != 2 && message.type != 5) return 0;
  // Apply relies on this: for a clip it takes attachments.front() without checking for an empty
  // list.
  if (message.attachments.size() != 1) return 0;
  if (IsClipTag(message.text, kAudioTag)) return 1;
  if (IsClipTag(message.text, kVideoTag)) return 2;
  return 0;
}

// "lon,lat,text," (four parts, the last empty): the coordinates of a location message.
bool IsLocationText(const StoredMessage& message, QString& coord1, QString& coord2) {
  if (message.type != 2) return false;
  // "116.3,39.9,Park," splits into "116.3", "39.9", "Park" and an empty part. A comma inside the
  // text gives five parts, and the message is then not a location.
  const QStringList parts = message.text.split(u',');
  if (parts.size() != 4 || !parts[3].isEmpty()) return false;
  coord1 = parts[0];
  coord2 = parts[1];
  return true;
}

void Apply(const StoredMessage& stored) {
  const QString userFolder = SessionPaths::UserFolder();
  auto message = std::make_unique<ReceivedMessage>();
  const int clipKind = ClipKind(stored);
  AttachmentReceiver& receiver = AttachmentReceiver::Current();
  for (const Attachment& attachment : stored.attachments) {
    // Kind 4 gets a path under public from its id alone, with no file record and no download.
    if (attachment.kind == 4) {
      message->pictureKinds[attachment.id] = {
          4, QStringLiteral("%1/public/%2").arg(userFolder).arg(attachment.id)};
      continue;
    }
    const QString path =
        QStringLiteral("%1/recvpic/%2_%3").arg(userFolder).arg(stored.sender).arg(attachment.id);
    // Recorded before it is queued: a download that ends at once finds its row.
    receiver.RecordFile(path, 1, clipKind, 0, QString());
    receiver.QueueDownload({stored.sender, attachment.id, attachment.kind, path});
    message->picturePaths[attachment.id] = path;
  }

  CVisitorMessagePoster::Item item;
  item.lookUpAddress = IsLocationText(stored, item.coord1, item.coord2);
  item.senderId = stored.sender;
  message->kind = static_cast<int>(stored.type);
  message->subKind = static_cast<int>(stored.subKind);
  message->chatType = 12;
  message->sender = QString::number(stored.sender);
  message->receivers = QString::number(stored.receiver);
  message->content = stored.text;
  if (clipKind != 0) {
    // The same path as the attachment's download, to which the content adds .wav or .mp4: sender 5
    // and attachment 9 give recvpic/5_9.wav for a voice clip. The stored text, anything behind its
    // tag included, is replaced.
    const QString clip = QStringLiteral("%1/recvpic/%2_%3")
                             .arg(userFolder)
                             .arg(stored.sender)
                             .arg(stored.attachments.front().id);
    message->content = clipKind == 1 ? QStringLiteral("语音消息[\\INSAUDIOID:%1.wav]").arg(clip)
                                     : QStringLiteral("视频消息[\\INSVIDEOID:%1.mp4]").arg(clip);
  }
  message->font = stored.font;
  message->time = stored.time;
  message->notNew = 1;
  // The sid keeps its byte order here; only the lookup in OnVisitorMessages uses the number made
  // by SidValue.
  std::memcpy(message->messageId.data(), stored.sid, 8);
  item.message = std::move(message);
  CVisitorMessagePoster::Instance().Post(std::move(item));
}

// Reads the sid with its lowest byte first, whatever the byte order of the machine: 01 02 followed
// by zeros gives 0x0201, or 513. The value is built unsigned so that the top byte can be shifted
// into the sign bit.
std::int64_t SidValue(const std::uint8_t (&sid)[8]) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i)
    value |= std::uint64_t{sid[i]} << (8 * i);
  return static_cast<std::int64_t>(value);
}

}  // namespace

bool IsClipTag(const QString& text, QStringView tag) {
  if (!text.startsWith(tag)) return false;
  const qsizetype close = text.indexOf(u']', tag.size());
  // Covers both a missing bracket (-1) and a tag with no digits, where the bracket stands right at
  // tag.size().
  if (close <= tag.size()) return false;
  for (qsizetype i = tag.size(); i < close; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
  }
  return true;
}

void OnVisitorMessages(const std::uint8_t* data, std::size_t size) {
  // The 20 bytes asked for here hold the five u32 fields below, which is why the results of those
  // reads are not checked.
  if (!data || size < 16 + kPageHeader) return;
  const std::uint8_t* cursor = data + 16;
  std::size_t remaining = size - 16;
  std::uint32_t unused = 0;
  std::uint32_t visitor = 0;
  std::uint32_t total = 0;
  std::uint32_t page = 0;
  std::uint32_t count = 0;
  for (std::uint32_t* field : {&unused, &visitor, &total, &page, &count})
    ReadU32(*field, remaining, cursor);
  for (std::uint32_t i = 0; i < count; ++i) {
    StoredMessage message;
    // An incomplete message ends the page: those before it stay applied, and no next page is
    // requested.
    if (!ReadMessage(cursor, remaining, message)) return;
    if (!IsMessageSidReceived(SidValue(message.sid))) Apply(message);
  }
  // Pages count from 0. With a total of 250, page 0 gives 100 and page 1 gives 200, so another
  // page is asked for each time; page 2 holds 50 messages and ends the chain. The 64-bit sum keeps
  // page + 1 from wrapping.
  const std::uint64_t seen = (std::uint64_t{page} + 1) * kVisitorPageSize;
  if (count == kVisitorPageSize && seen < total) {
    RequestVisitorMessages(page + 1, visitor);
  }
}
