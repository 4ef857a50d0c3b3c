// Requests of the small notices: the own picture (39 small, 127 big), the window shake (45)
// and data-line files sent to the user's other devices (224-226).

#include "NoticeRequests.h"

#include <QFileInfo>

#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "DataLineItem.h"
#include "FieldRoutines.h"
#include "FileCook.h"
#include "Log.h"
#include "NoticeRecords.h"
#include "SessionRequests.h"

bool SendAvatarFile(const QString& path, std::uint16_t command) {
  CFileCook file(QStringLiteral("磁盘空间不足，无法完成操作！"));
  if (!file.Open(path, CFileCook::modeRead | CFileCook::shareDenyNone | CFileCook::typeBinary)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    return false;
  }
  const std::int64_t length = file.GetLength();
  if (length < 0 || static_cast<std::uint64_t>(length) > kMaxAvatarBytes) {
    LogError(__FILE__, __LINE__, u"avatar file too large: %s %lld\r\n", path, length);
    return false;
  }
  const auto size = static_cast<std::uint32_t>(length);
  std::vector<std::uint8_t> body(4 + std::size_t{size});
  StoreU32BE(body.data(), size);
  if (size != 0 && file.Read(body.data() + 4, size) != size) {
    LogError(__FILE__, __LINE__, u"file read: %s %s\r\n", path, GetLastErrorText());
    return false;
  }
  file.Close();
  SendMultiPart(body, command);
  return true;
}

void SendWindowShake(std::uint32_t ownId, std::uint32_t peerId) {
  std::uint8_t body[8];
  StoreU32BE(body, ownId);
  StoreU32BE(body + 4, peerId);
  SendQueue.QueueRequest(CMDG_WINDOW_SHAKE, body);
}

bool SendDataLineFile(const DataLineItem& entry) {
  // The entry's device (1, 2 or 3) selects the command; filename is its local path.
  if (entry.device < 1 || entry.device > 3 || entry.filename.isEmpty()) return false;
  const QFileInfo info(entry.filename);
  const std::uint64_t size = info.exists() ? static_cast<std::uint64_t>(info.size()) : 0;
  std::vector<std::uint8_t> body(1044, 0);
  const std::uint32_t own = OwnUserId;
  StoreU32BE(body.data(), own);
  StoreU32BE(body.data() + 4, own);
  StoreU32BE(body.data() + 8, static_cast<std::uint32_t>(entry.fileid));
  StoreU32BE(body.data() + 12, static_cast<std::uint32_t>(size >> 32));
  StoreU32BE(body.data() + 16, static_cast<std::uint32_t>(size));
  // Only the file's name leaves this computer, never the folders above it; a name that does
  // not fit the 1024-byte field (with its NUL) is refused.
  std::uint8_t* cursor = body.data() + 20;
  std::size_t room = 1024;
  if (!AppendUtf8(info.fileName(), cursor, room)) {
    LogError(__FILE__, __LINE__, u"data-line file name too long: %d characters\r\n",
             static_cast<int>(info.fileName().size()));
    return false;
  }
  SendQueue.QueueRequest(static_cast<std::uint16_t>(CMDG_DATA_LINE_FILE_1 - 1 + entry.device),
                         body);
  return true;
}
