// Broadcasts, avatar files, window shakes, data-line files and locations.

#include <QDir>
#include <QFile>

#include <ctime>
#include <memory>

#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "DataLineItem.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "FileCook.h"
#include "KeptMessageHandlers.h"
#include "Log.h"
#include "NoticeRecords.h"
#include "OfflineFileTask.h"
#include "PostQueue.h"
#include "SessionPaths.h"
#include "TransferFields.h"

namespace {

constexpr std::size_t kDataLineFixedSize = 32;  // offsets 12 to 43 of the packet

}  // namespace

bool HandleDataLineFile(std::uint16_t command, std::span<const std::uint8_t> fields,
                        bool replayed) {
  if (command < 224 || command > 226 || fields.size() < kDataLineFixedSize) {
    LogError(__FILE__, __LINE__, u"data-line notice %u too short (%u bytes)\r\n", command,
             static_cast<std::uint32_t>(fields.size()));
    return false;
  }
  const std::uint8_t* p = fields.data();
  const std::uint64_t sid = (std::uint64_t{LoadU32BE(p)} << 32) | LoadU32BE(p + 4);
  const std::uint32_t device = LoadU32BE(p + 8);
  const std::uint32_t first = LoadU32BE(p + 12);
  const std::uint32_t second = LoadU32BE(p + 16);
  const std::uint32_t fileId = LoadU32BE(p + 20);
  const std::uint64_t size = (std::uint64_t{LoadU32BE(p + 24)} << 32) | LoadU32BE(p + 28);
  const std::uint8_t* cursor = p + kDataLineFixedSize;
  std::size_t remaining = fields.size() - kDataLineFixedSize;
  QString name;
  if (!ReadUtf8Field(remaining, cursor, remaining, name)) {
    LogError(__FILE__, __LINE__, u"data-line notice %u: the file name is not UTF-8\r\n", command);
    return false;
  }
  // The file's name is the user's own: it is not logged.
  LogError(__FILE__, __LINE__, u"recvdatalinefile fileid:%ld recvsid:%lld filesize:%ld\r\n",
           static_cast<std::int32_t>(fileId), static_cast<std::int64_t>(sid),
           static_cast<std::int32_t>(size));
  // Only the user's own terminals send data-line files.
  if (device != OwnUserId.load()) {
    LogError(__FILE__, __LINE__, u"data-line notice %u from user %lu refused\r\n", command, device);
    return false;
  }
  if (size == 0) return true;
  // The name comes from another device, which may send its local path: only the last
  // component is kept, confined to its folder.
  const auto confined = ReceivedFileName(name);
  if (!confined) {
    LogError(__FILE__, __LINE__, u"data-line notice %u: file name refused\r\n", command);
    return false;
  }
  const std::uint32_t kind = command - 223u;
  // The id is recorded with the two ids of the sender's request and the time it arrived: the
  // update time orders the ids that the next sign-in reloads for its duplicate checks, and a
  // device id there would put the record behind all of them.
  PostUiRecord(static_cast<std::uint32_t>(sid), static_cast<std::uint32_t>(sid >> 32), 13 + kind,
               static_cast<std::uint32_t>(std::time(nullptr)), first, second);
  auto record = std::make_unique<DataLineFileRecord>();
  record->item.id = static_cast<std::int32_t>(device);
  record->item.device = static_cast<std::int32_t>(kind);
  record->item.fileid = static_cast<std::int32_t>(fileId);
  record->item.filesize = static_cast<std::int64_t>(size);
  record->item.filename = *confined;
  record->task = OfflineFileTask{first, second, fileId, size, *confined, QString(), 0};
  if (!PostToAppCenter(replayed ? kMsgDataLineFileStored : kMsgDataLineFile, 0,
                       std::move(record))) {
    LogError(__FILE__, __LINE__, u"data-line file %ld: no application centre\r\n",
             static_cast<std::int32_t>(fileId));
    return false;
  }
  return true;
}

namespace CommandHandlers {

void OnAvatarFile(const InboundPacket& message, int /*origin*/) {
  // User id, n, then n picture bytes; nothing happens unless all n arrived.
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t userId = 0;
  std::uint32_t size = 0;
  if (!ReadU32(userId, remaining, cursor) || !ReadU32(size, remaining, cursor) ||
      size > remaining) {
    return;
  }
  if (size > kMaxAvatarBytes) {
    LogError(__FILE__, __LINE__, u"avatar of %u too large (%u bytes)\r\n", userId, size);
    return;
  }
  const QString folder = SessionPaths::UserFolder();
  if (folder.isEmpty()) return;
  const QString avatars = folder + QStringLiteral("/avatar");
  QDir().mkpath(avatars);
  const QString path =
      avatars + QStringLiteral("/avatar_") + QString::number(static_cast<std::int32_t>(userId));
  CFileCook file(QStringLiteral("磁盘空间不足，无法完成操作！"));
  if (!file.Open(path, CFileCook::modeCreate | CFileCook::modeWrite | CFileCook::typeBinary)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    return;
  }
  file.Write(cursor, size);
  const bool failed = file.GetLength() != static_cast<std::int64_t>(size);
  file.Close();
  if (failed) {
    // A picture cut short is not announced.
    LogError(__FILE__, __LINE__, u"file write: %s %s\r\n", path, GetLastErrorText());
    QFile::remove(path);
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgAvatarChanged, 0, static_cast<LPARAM>(userId));
}

void OnWindowShake(const InboundPacket& message, int /*origin*/) {
  if (message.Size() < 20) {
    LogError(__FILE__, __LINE__, u"window shake too short (%u bytes)\r\n",
             static_cast<std::uint32_t>(message.Size()));
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgWindowShake, 0,
               std::make_unique<WindowShakeRecord>(WindowShakeRecord{
                   LoadU32BE(message.Data() + 12), LoadU32BE(message.Data() + 16)}));
}

void OnDataLineFile(const InboundPacket& message, int /*origin*/) {
  if (message.Size() < 12) return;
  HandleDataLineFile(message.Command(), std::span(message.Data() + 12, message.Size() - 12), false);
}

// 210, types 14, 15, 16: the whole notice of 224, 225 or 226, header included, replayed.
void OnMissedDataLineFile(const KeptMessage& kept) {
  if (kept.inner.size() < 12) return;
  const auto command = static_cast<std::uint16_t>(CMDG_DATA_LINE_FILE_1 + kept.innerType - 14);
  HandleDataLineFile(command, kept.inner.subspan(12), true);
}

}  // namespace CommandHandlers
