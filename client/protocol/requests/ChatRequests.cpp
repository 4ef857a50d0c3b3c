// The builders of chat messages (74, 270), broadcasts (17) and the missed-message request
// (209).

#include "ChatRequests.h"

#include <arpa/inet.h>

#include <limits>

#include "AttachmentReceiver.h"
#include "BodyBytes.h"
#include "ByteOrder.h"
#include "ChatTextLimit.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "FileCook.h"
#include "Log.h"
#include "PartAssembler.h"
#include "PictureUploadQueue.h"
#include "SessionRequests.h"
#include "TextLists.h"
#include "TimingMarks.h"

namespace {

// A public picture's name travels in a 256-byte field on the receiving side: at most 255
// bytes, cut at a character boundary.
constexpr qsizetype kMaxPictureName = 255;

// Kind, sender, n and the receivers.
void WriteAddress(BodyBytes& writer, std::uint32_t kind, std::uint32_t sender,
                  const std::vector<std::uint32_t>& receivers) {
  writer.U32(kind);
  writer.U32(sender);
  // The count is taken from the same vector as the ids, so the two cannot disagree; an empty list
  // is written as a count of 0.
  writer.U32(static_cast<std::uint32_t>(receivers.size())).U32s(receivers);
}

// Font length, font record, text length and text.
void WriteFontAndText(BodyBytes& writer, const std::array<std::uint8_t, 80>& font,
                      const QByteArray& text) {
  writer.U32(static_cast<std::uint32_t>(font.size())).Bytes(font);
  writer.U32(static_cast<std::uint32_t>(text.size())).Bytes(text);
}

QByteArray BoundedUtf8(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  if (utf8.size() <= kMaxPictureName) return utf8;
  // Byte 255 is the first one to be dropped. While it is a continuation byte (10xxxxxx), the cut
  // moves back to the start of that character. One ASCII letter followed by 3-byte characters has
  // a character starting at 253, so 253 bytes are kept.
  qsizetype end = kMaxPictureName;
  while (end > 0 && (static_cast<std::uint8_t>(utf8.at(end)) & 0xC0) == 0x80)
    --end;
  return utf8.left(end);
}

struct PictureEntry {
  std::uint32_t type = 0;
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  QByteArray name;
};

// The file-table text of an uploaded picture; empty when the kind records nothing.
QString UploadRecordText(std::uint32_t kind, std::uint32_t sender, std::uint32_t pictureId,
                         const std::vector<std::uint32_t>& receivers) {
  std::vector<std::int32_t> ids;
  // Needs at least three receivers. The first two places are overwritten with the sender and the
  // picture id: receivers 7, 8, 9 with sender 5 and picture 3 give 5, 3, 9.
  if (kind == 2 && receivers.size() > 2) {
    ids.assign(receivers.begin(), receivers.end());
    ids[0] = static_cast<std::int32_t>(sender);
    ids[1] = static_cast<std::int32_t>(pictureId);
  } else if (kind == 1 && receivers.size() == 1) {
    ids = {static_cast<std::int32_t>(sender), static_cast<std::int32_t>(pictureId),
           static_cast<std::int32_t>(receivers[0])};
  } else {
    return {};
  }
  QString text;
  JoinIdList(ids, text);
  return text;
}

void QueuePictureUploads(std::uint32_t kind, std::uint32_t sender,
                         const std::vector<std::uint32_t>& receivers,
                         const std::map<std::uint32_t, ChatPicture>& pictures) {
  for (const auto& [id, picture] : pictures) {
    // Type 4 is a public picture, which the message names by its public id; it is not uploaded.
    if (picture.type == 4) continue;
    PictureUpload upload;
    // The upload queue is given the receiver ids in network byte order, while the file record
    // below uses them as they are.
    for (const std::uint32_t receiver : receivers)
      upload.receivers.push_back(htonl(receiver));
    upload.pictureId = id;
    upload.localPath = picture.localPath;
    upload.senderId = sender;
    // Recorded before it is queued: an upload that ends at once finds its row.
    const QString text = UploadRecordText(kind, sender, id, receivers);
    // An empty text skips only the file record; the upload is queued all the same. The 2 marks an
    // upload, where the visitor messages record their downloads with 1.
    if (!text.isEmpty()) AttachmentReceiver::Current().RecordFile(picture.localPath, 2, 0, 0, text);
    PictureUploadQueue::Current().QueueUpload(upload);
  }
}

}  // namespace

void SendChatMessage(std::uint32_t kind, std::uint32_t sender,
                     const std::vector<std::uint32_t>& receivers,
                     const std::map<std::uint32_t, ChatPicture>& pictures,
                     const QByteArray& textUtf8, const std::array<std::uint8_t, 80>& font,
                     std::uint16_t command) {
  // Checked before anything is opened or queued, so a refused message leaves no upload behind. The
  // caller learns of it only through the log.
  if (static_cast<std::size_t>(textUtf8.size()) > kMaxChatTextBytes) {
    LogError(__FILE__, __LINE__, u"chat message not sent: text of %d bytes too long\r\n",
             static_cast<int>(textUtf8.size()));
    return;
  }
  std::vector<PictureEntry> entries;
  for (const auto& [id, picture] : pictures) {
    CFileCook file(QString{});
    if (!file.Open(picture.localPath, CFileCook::modeRead | CFileCook::shareDenyNone)) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", picture.localPath, GetLastErrorText());
      // A picture that cannot be opened gets no entry, and the message still goes out with the
      // rest.
      continue;
    }
    PictureEntry entry;
    entry.type = picture.type;
    // The file is opened just for its size; its bytes are not part of this message.
    entry.size = static_cast<std::uint32_t>(file.GetLength());  // the low 32 bits
    if (picture.type == 4) {
      entry.id = picture.publicId;
      entry.name = BoundedUtf8(picture.name);
    } else {
      entry.id = id;
      // Sender 5 and picture 9 give "5_9", the same form that received attachments have under
      // recvpic.
      entry.name = QByteArray::number(sender) + '_' + QByteArray::number(id);
    }
    entries.push_back(std::move(entry));
  }
  BodyBytes writer;
  WriteAddress(writer, kind, sender, receivers);
  writer.U32(0);  // reserved
  WriteFontAndText(writer, font, textUtf8);
  // Counts the entries built above, not the pictures passed in, so that a picture left out does
  // not upset the reading of the list.
  writer.U32(static_cast<std::uint32_t>(entries.size()));
  for (const PictureEntry& entry : entries) {
    writer.U32(entry.type);
    writer.U32(entry.id);
    writer.U32(entry.size);
    writer.U32(static_cast<std::uint32_t>(entry.name.size())).Bytes(entry.name);
  }
  QueuePictureUploads(kind, sender, receivers, pictures);
  // Before it is queued: the process thread may put it on the wire at once.
  TimingMarks::Mark("send.queued");
  SendMultiPart(writer.Get(), command);
}

bool SendBroadcastMessage(std::uint32_t sender, const std::vector<std::uint32_t>& receivers,
                          const std::map<std::uint32_t, QString>& pictures,
                          const QByteArray& textUtf8, const std::array<std::uint8_t, 80>& font) {
  // Each picture file is read once, whole: its size and its bytes come from the same look.
  struct Embedded {
    std::uint32_t id;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Embedded> embedded;
  // The 104 fixed bytes are kind, sender, receiver count, font length, text length and picture
  // count (4 each, 24) and the 80-byte font record. Three receivers and 10 bytes of text give 104
  // + 12 + 10 = 126. A change to the layout written below must be made here too.
  std::size_t total = 104 + 4 * receivers.size() + static_cast<std::size_t>(textUtf8.size());
  if (static_cast<std::size_t>(textUtf8.size()) > kMaxChatTextBytes ||
      total > CPartAssembler::kMaxMessageBytes) {
    LogError(__FILE__, __LINE__, u"broadcast not sent: text too long\r\n");
    return false;
  }
  for (const auto& [id, path] : pictures) {
    CFileCook file(QString{});
    if (!file.Open(path, CFileCook::modeRead | CFileCook::shareDenyNone)) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
      // Only a file that cannot be opened is left out; one that is too large or cannot be read
      // whole stops the broadcast.
      continue;
    }
    const std::int64_t length = file.GetLength();
    // The sign is tested first, because a negative length would become a huge number in the
    // unsigned comparison.
    if (length < 0 ||
        static_cast<std::uint64_t>(length) > CPartAssembler::kMaxMessageBytes - total) {
      LogError(__FILE__, __LINE__, u"broadcast not sent: picture %s too large\r\n", path);
      return false;
    }
    Embedded entry{id, std::vector<std::uint8_t>(static_cast<std::size_t>(length))};
    // An empty file skips the read and is sent as an entry of length 0.
    if (length > 0 && file.Read(entry.bytes.data(), static_cast<UINT>(length)) != length) {
      LogError(__FILE__, __LINE__, u"broadcast not sent: %s could not be read whole\r\n", path);
      return false;
    }
    // Type, id and length take 12 bytes ahead of the picture's own: a file of 1000 bytes adds
    // 1012.
    total += 12 + entry.bytes.size();
    embedded.push_back(std::move(entry));
  }
  BodyBytes writer;
  // The kind is fixed at 3, and no reserved word follows the receivers as it does in
  // SendChatMessage.
  WriteAddress(writer, 3, sender, receivers);
  WriteFontAndText(writer, font, textUtf8);
  writer.U32(static_cast<std::uint32_t>(embedded.size()));
  for (const Embedded& entry : embedded) {
    // Each entry is type, id, length and the file's bytes. There is no name, and nothing goes to
    // the upload queue.
    writer.U32(4);
    writer.U32(entry.id);
    writer.U32(static_cast<std::uint32_t>(entry.bytes.size())).Bytes(entry.bytes);
  }
  SendMultiPart(writer.Get(), CMDG_BROADCAST);
  // True means that the broadcast was handed on, even when a picture that could not be opened is
  // absent from it.
  return true;
}

void RequestMessagesSince(std::int64_t newestId) {
  // The id is made unsigned before it is split, so the shift brings in no sign bits. The high half
  // goes first: 4294967298 (0x100000002) is sent as 1, then 2, behind the user's own id.
  const auto bits = static_cast<std::uint64_t>(newestId);
  std::uint8_t body[12];
  StoreU32BE(body, OwnUserId.load());
  StoreU32BE(body + 4, static_cast<std::uint32_t>(bits >> 32));
  StoreU32BE(body + 8, static_cast<std::uint32_t>(bits));
  SendQueue.QueueRequest(CMDG_MESSAGES_SINCE, body);
}
