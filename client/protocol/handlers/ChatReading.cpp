/*
 * Parses chat and broadcast bodies into records for the main window. ReadHead reads the part that
 * both formats share; ReadChatBody then takes picture entries that are downloaded separately,
 * while ReadBroadcastBody takes pictures whose bytes lie in the body. Both parse the whole picture
 * list before they queue a download or write a file, so a truncated body leaves nothing behind.
 * For a server message TakeServerPrefix must run first, since the readers expect the body to start
 * at the kind. DeliverReadMessage comes last and gives the record away.
 */
#include "ChatReading.h"

#include <QDateTime>
#include <QStringList>

#include "AttachmentReceiver.h"
#include "AudioThread.h"
#include "ByteOrder.h"
#include "ChatTextLimit.h"
#include "ConnectionMessages.h"
#include "FieldRoutines.h"
#include "FileCook.h"
#include "Log.h"
#include "MessageFont.h"
#include "OldContactIds.h"
#include "PostQueue.h"
#include "SessionPaths.h"
#include "TextConversions.h"

namespace {

constexpr QStringView kVoiceCode = u"[\\INSAUDIOID:";
constexpr QStringView kVideoCode = u"[\\INSVIDEOID:";
const QString kDiskFullTip = QStringLiteral("磁盘空间不足，无法完成操作！");

// A cursor over the bytes that arrived; every read is checked against what is left.
struct BodyCursor {
  const std::uint8_t* at;
  std::size_t left;

  bool U32(std::uint32_t& out) { return ReadU32(out, left, at); }
  bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    // A failed read leaves the cursor where it was. The span that is returned points into the
    // body, not to a copy, so it is valid only as long as the body's bytes are.
    if (count > left) return false;
    out = std::span(at, count);
    at += count;
    left -= count;
    return true;
  }
};

// Kind, sender, receivers, the reserved u32 when present, font, text and picture count.
struct BodyHead {
  std::uint32_t kind = 0;
  std::uint32_t sender = 0;
  std::vector<std::uint32_t> receivers;
  std::vector<std::uint8_t> font;  // the 80-byte record and one zero byte
  QString text;
  std::uint32_t pictureCount = 0;
};

// Under ReservedField::kUnlessNotice these kinds come without the reserved u32, so this decides
// where the font length is read.
bool IsNoticeKind(std::uint32_t kind) {
  return kind == 3 || kind == 4 || kind == 6;
}

bool ReadHead(BodyCursor& cursor, ReservedField reserved, BodyHead& head) {
  std::uint32_t count = 0;
  if (!cursor.U32(head.kind) || !cursor.U32(head.sender) || !cursor.U32(count)) return false;
  // Checked before the resize, so that a false count cannot cause a huge allocation: with 10 bytes
  // left, at most 2 receivers are accepted. It also means that the reads in the loop cannot run
  // short.
  if (count > cursor.left / 4) return false;
  head.receivers.resize(count);
  for (std::uint32_t& receiver : head.receivers)
    cursor.U32(receiver);
  const bool hasReserved = reserved == ReservedField::kPresent ||
                           (reserved == ReservedField::kUnlessNotice && !IsNoticeKind(head.kind));
  std::uint32_t ignored = 0;
  // The value is not used but has to be consumed, or it would be taken for the font length.
  if (hasReserved && !cursor.U32(ignored)) return false;
  std::uint32_t fontLength = 0;
  std::span<const std::uint8_t> font;
  if (!cursor.U32(fontLength) || !cursor.Bytes(fontLength, font)) return false;
  // Consumers read a whole 80-byte record: a shorter one is completed with zeros, a longer
  // one cut; none at all stands for the default record.
  std::array<std::uint8_t, MessageFont::kSize> record{};
  if (fontLength == 0) {
    record = MessageFont::Default().ToBytes();
  } else {
    std::copy_n(font.begin(), std::min(font.size(), record.size()), record.begin());
  }
  head.font.assign(record.begin(), record.end());
  head.font.push_back(0);
  std::uint32_t textLength = 0;
  std::span<const std::uint8_t> text;
  if (!cursor.U32(textLength) || !cursor.Bytes(textLength, text)) return false;
  const auto* chars = reinterpret_cast<const char*>(text.data());
  std::string_view utf8(chars, text.size());
  // The text ends at its first NUL. The cursor has already passed the whole field, so bytes after
  // the NUL do not disturb the picture count that follows.
  utf8 = utf8.substr(0, utf8.find('\0'));
  if (utf8.size() > kMaxChatTextBytes) {
    // Cut at the limit, before a character that does not end there.
    std::size_t kept = kMaxChatTextBytes;
    while (kept > 0 && (static_cast<unsigned char>(utf8[kept]) & 0xC0) == 0x80)
      --kept;
    LogInfo(u"received text of %u bytes cut to %u bytes\r\n", static_cast<unsigned>(utf8.size()),
            static_cast<unsigned>(kept));
    utf8 = utf8.substr(0, kept);
  }
  head.text = Utf8ToWide(utf8).value_or(QString());  // invalid UTF-8 gives an empty text
  // The count is required even in a message without pictures; a body that ends before it is
  // rejected.
  return cursor.U32(head.pictureCount);
}

// Ids are written as signed numbers: 4294967295 becomes "-1".
QString IdText(std::uint32_t id) {
  return QString::number(static_cast<std::int32_t>(id));
}

QString ReceiverText(const std::vector<std::uint32_t>& receivers) {
  QStringList ids;
  for (const std::uint32_t id : receivers)
    ids.append(IdText(id));
  return ids.join(u',');
}

// A broadcast's first line lists its receivers: each id found in the map becomes "%d," with
// the current id, the others are dropped.
QString TranslateReceiverLine(const QString& text) {
  // end is moved to just before the line break, so the break stays with the rest of the text. In
  // "12,34\r\nHi" it is 5; if 12 maps to 112 and 34 is not found, the result is "112,\r\nHi".
  qsizetype end = text.indexOf(u'\n');
  if (end < 0) end = text.size();
  if (end > 0 && text.at(end - 1) == u'\r') --end;
  QString line;
  for (const QString& part : text.left(end).split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const std::uint32_t id = part.trimmed().toUInt(&ok);
    if (!ok) continue;
    if (const auto current = CurrentContactId(id)) line += IdText(*current) + u',';
  }
  return line + text.mid(end);
}

// A sender or receiver that is not in the map keeps its old id, unlike the ids in a broadcast's
// first line. This must run before MakeRecord and PicturePath, which build texts and file names
// from the ids.
void TranslateIds(BodyHead& head) {
  if (const auto current = CurrentContactId(head.sender)) head.sender = *current;
  for (std::uint32_t& receiver : head.receivers) {
    if (const auto current = CurrentContactId(receiver)) receiver = *current;
  }
  if (head.kind == 3) head.text = TranslateReceiverLine(head.text);
}

// The sender is written unsigned here, unlike in IdText, so the two texts differ for ids from
// 2147483648 up.
QString PicturePath(const QString& folder, std::uint32_t sender, std::uint32_t id) {
  return QStringLiteral("%1/%2/%3_%4").arg(SessionPaths::UserFolder(), folder).arg(sender).arg(id);
}

// Takes the font out of head, so head.font must not be used afterwards. The numeric receivers are
// copied beside the record's text form, because ChatMessageIdFields needs them as numbers.
ReadMessage MakeRecord(BodyHead& head, const ChatDelivery& delivery) {
  ReadMessage read;
  read.kind = head.kind;
  read.sender = head.sender;
  read.receivers = head.receivers;
  read.record = std::make_unique<ReceivedMessage>();
  ReceivedMessage& record = *read.record;
  record.kind = static_cast<int>(head.kind);
  record.chatType = delivery.chatType;
  record.sender = IdText(head.sender);
  record.receivers = ReceiverText(head.receivers);
  record.content = head.text;
  record.font = std::move(head.font);
  // A stored message keeps the time it was delivered with; a live one gets the local clock.
  record.time = delivery.stored ? delivery.time
                                : static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  record.notNew = delivery.stored ? 1 : 0;
  record.messageId = delivery.messageId;
  record.announcedId = delivery.announcedId;
  record.ownMessage = delivery.ownMessage;
  record.isCatchUp = delivery.catchUp;
  // Only the user's own messages that come in by catch-up start as read.
  record.alreadyRead = delivery.catchUp && delivery.ownMessage == 1;
  return read;
}

struct ChatPictureEntry {
  std::uint32_t type = 0;
  std::uint32_t id = 0;
};

}  // namespace

bool TakeServerPrefix(std::span<const std::uint8_t>& body, ChatDelivery& delivery,
                      std::uint32_t& serverTime) {
  // The prefix is 8 bytes of message id and a u32 time. When it is incomplete, body and delivery
  // stay untouched.
  if (body.size() < 12) return false;
  std::copy_n(body.begin(), 8, delivery.messageId.begin());
  serverTime = LoadU32BE(body.data() + 8);
  body = body.subspan(12);
  return true;
}

// Gives 1 for a voice code, 2 for a video code and 0 for other text. The code must stand at the
// start and hold only digits up to the first bracket; text after the bracket does not matter.
int ClipKindOfText(const QString& text) {
  int kind = 0;
  if (text.startsWith(kVoiceCode)) {
    kind = 1;
  } else if (text.startsWith(kVideoCode)) {
    kind = 2;
  } else {
    return 0;
  }
  // The voice and video prefixes are both 13 characters long, so one size serves for both. In
  // "[\INSAUDIOID:42]" the bracket is at 15. The comparison below rejects a missing bracket (-1)
  // as well as an empty number (13).
  const qsizetype close = text.indexOf(u']', kVoiceCode.size());
  if (close <= kVoiceCode.size()) return 0;
  for (const QChar c : QStringView(text).mid(kVoiceCode.size(), close - kVoiceCode.size())) {
    if (c < u'0' || c > u'9') return 0;
  }
  return kind;
}

std::optional<ReadMessage> ReadChatBody(std::span<const std::uint8_t> body, ReservedField reserved,
                                        const ChatDelivery& delivery) {
  BodyCursor cursor{body.data(), body.size()};
  BodyHead head;
  if (!ReadHead(cursor, reserved, head)) return std::nullopt;
  std::vector<ChatPictureEntry> pictures;
  const bool pictureKind = head.kind == 1 || head.kind == 2 || head.kind == 3 || head.kind == 5;
  // For a message that did not come from the server the entries are not read, so the list stays
  // empty and no download is queued.
  if (delivery.fromServer && pictureKind && head.pictureCount > 0) {
    // Each entry is at least 16 bytes: a count beyond what arrived is a truncated message.
    if (head.pictureCount > cursor.left / 16) return std::nullopt;
    for (std::uint32_t i = 0; i < head.pictureCount; ++i) {
      ChatPictureEntry entry;
      std::uint32_t size = 0;
      std::uint32_t nameLength = 0;
      std::span<const std::uint8_t> name;
      // Size and name are read only to get past them; type and id are all that is kept of an
      // entry.
      if (!cursor.U32(entry.type) || !cursor.U32(entry.id) || !cursor.U32(size) ||
          !cursor.U32(nameLength) || !cursor.Bytes(nameLength, name)) {
        return std::nullopt;
      }
      pictures.push_back(entry);
    }
  }
  if (delivery.translateIds) TranslateIds(head);
  // The text stands for a clip only when exactly one picture came with it. Kind 3 is excluded,
  // whatever its text says.
  const int clipKind = pictures.size() == 1 && head.kind != 3 ? ClipKindOfText(head.text) : 0;
  ReadMessage read = MakeRecord(head, delivery);
  ReceivedMessage& record = *read.record;
  AttachmentReceiver& receiver = AttachmentReceiver::Current();
  const std::uint32_t fileTime = delivery.stored ? delivery.time : 0;
  for (const ChatPictureEntry& entry : pictures) {
    if (delivery.pictureKinds) record.pictureKinds[entry.id].type = entry.type;
    // A picture of type 4 is looked up in the user's public folder: it is neither recorded nor
    // queued, and gets no entry in picturePaths.
    if (entry.type == 4) {
      const QString path =
          QStringLiteral("%1/public/%2").arg(SessionPaths::UserFolder()).arg(entry.id);
      if (delivery.pictureKinds) record.pictureKinds[entry.id].publicPath = path;
      continue;
    }
    const QString path = PicturePath(QStringLiteral("recvpic"), head.sender, entry.id);
    // Recorded before it is queued: a download that ends at once finds its row.
    receiver.RecordFile(path, 1, clipKind, static_cast<int>(fileTime), QString());
    receiver.QueueDownload({head.sender, entry.id, entry.type, path});
    record.picturePaths[entry.id] = path;
    if (clipKind == 1) {
      // The number in the code is replaced by the local path, so the content names the file that
      // the download is to fill.
      record.content = QStringLiteral("语音消息[\\INSAUDIOID:%1.wav]").arg(path);
    } else if (clipKind == 2) {
      record.content = QStringLiteral("视频消息[\\INSVIDEOID:%1.mp4]").arg(path);
    }
  }
  return read;
}

std::optional<ReadMessage> ReadBroadcastBody(std::span<const std::uint8_t> body,
                                             ReservedField reserved, const ChatDelivery& delivery) {
  BodyCursor cursor{body.data(), body.size()};
  BodyHead head;
  if (!ReadHead(cursor, reserved, head)) return std::nullopt;
  struct Embedded {
    std::uint32_t type = 0;
    std::uint32_t id = 0;
    std::span<const std::uint8_t> bytes;
  };
  std::vector<Embedded> pictures;
  // From the server, kind 5 has its pictures read only when the delivery allows it. A broadcast
  // handed back unsent has them read only for kind 3.
  const bool readPictures = delivery.fromServer
                                ? head.kind == 1 || head.kind == 2 || head.kind == 3 ||
                                      (delivery.kindFiveAllowed && head.kind == 5)
                                : head.kind == 3;
  if (readPictures && head.pictureCount > 0) {
    // An entry takes at least 12 bytes here, for type, id and length, as no name field precedes
    // the picture's bytes.
    if (head.pictureCount > cursor.left / 12) return std::nullopt;
    for (std::uint32_t i = 0; i < head.pictureCount; ++i) {
      Embedded entry;
      std::uint32_t length = 0;
      if (!cursor.U32(entry.type) || !cursor.U32(entry.id) || !cursor.U32(length) ||
          !cursor.Bytes(length, entry.bytes)) {
        return std::nullopt;
      }
      pictures.push_back(entry);
    }
  }
  if (delivery.translateIds) TranslateIds(head);
  // Kind 5 can be a voice message only when it was stored; a live one keeps its text unchanged.
  const bool voiceKind = head.kind == 1 || head.kind == 2 || (delivery.stored && head.kind == 5);
  const bool voice =
      delivery.fromServer && voiceKind && head.pictureCount == 1 && ClipKindOfText(head.text) == 1;
  ReadMessage read = MakeRecord(head, delivery);
  ReceivedMessage& record = *read.record;
  for (const Embedded& entry : pictures) {
    const QString path = PicturePath(QStringLiteral("recvpic"), head.sender, entry.id);
    CFileCook file(kDiskFullTip);
    file.SetShowTip(true);
    if (!file.Open(path, CFileCook::modeCreate | CFileCook::modeWrite | CFileCook::typeBinary)) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
      return std::nullopt;
    }
    file.Write(entry.bytes.data(), static_cast<UINT>(entry.bytes.size()));
    file.Close();
    if (delivery.pictureKinds) record.pictureKinds[entry.id].type = entry.type;
    record.picturePaths[entry.id] = path;
    if (voice) {
      record.content = QStringLiteral("语音消息[\\INSAUDIOID:%1.wav]").arg(path);
      // Set only after the file is written and closed, because DeliverReadMessage queues this path
      // for the audio thread.
      read.voiceClip = path;
    }
  }
  return read;
}

// Gives the values under which OnChatMessage checks for repeats and records the message. On false
// that caller skips both steps and still delivers the message, so kinds such as 3 and 4 pass
// unchecked here.
bool ChatMessageIdFields(const ReadMessage& message, MessageIdFields& fields) {
  const auto& receivers = message.receivers;
  switch (message.kind) {
    case 1:
      fields = {1, message.sender, 0};
      return true;
    case 2:
      // Both of the first two receivers are used below, so a shorter list must be turned away
      // before the indexing.
      if (receivers.size() < 2) return false;
      fields = {2, receivers[0], receivers[1]};
      return true;
    case 5:
      if (receivers.empty()) return false;
      fields = {3, 0, receivers[0]};
      return true;
    case 7:
    case 8:
    case 9:
      // Kinds 7, 8 and 9 become types 18, 19 and 20. An empty receiver list is accepted here and
      // gives 0.
      fields = {message.kind + 11, message.sender, receivers.empty() ? 0 : receivers[0]};
      return true;
    default:
      return false;
  }
}

// Ownership of the record passes to the posting call. The clip path is a separate member, so it is
// still intact when it is queued after the post.
void DeliverReadMessage(ReadMessage message, bool fromServer) {
  PostToWindow(GetMainWindowHandle(), fromServer ? kMsgReceivedMessage : kMsgUnsentMessage, 0,
               std::move(message.record));
  if (!message.voiceClip.isEmpty()) AudioQueueAdd(1, message.voiceClip);
}
