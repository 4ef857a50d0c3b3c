#include "ReplyRoutines.h"

#include <QString>

#include <atomic>
#include <cstdint>

#include "AttachmentReceiver.h"
#include "CopyFields.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "OfflineFileReceiver.h"
#include "PostQueue.h"
#include "QuickReplyGroupRecord.h"
#include "QuickReplyPhraseRecord.h"
#include "ReplyStatements.h"
#include "StatementSupport.h"

namespace {

constexpr std::uint16_t kDeleted = 1;

std::atomic<HWND> g_quickReplyWindow{};

void PostReload() {
  PostToWindow(GetMainWindowHandle(), kMsgQuickRepliesChanged, 0, 0);
}

std::int32_t Signed(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

// A text of L bytes: its length, then the bytes up to the first zero.
bool ReadText(CopyBody& body, QString& text) {
  std::uint32_t length = 0;
  return ReadU32(length, body.remaining, body.cursor) &&
         ReadUtf8Field(length, body.cursor, body.remaining, text);
}

// The fields every entry starts with after its own leading ids: update time and state.
bool ReadTimeAndState(CopyBody& body, std::int32_t& time, std::int32_t& state) {
  std::uint32_t updateTime = 0;
  std::uint16_t entryState = 0;
  if (!ReadU32(updateTime, body.remaining, body.cursor) ||
      !ReadU16(entryState, body.remaining, body.cursor))
    return false;
  time = Signed(updateTime);
  state = entryState;
  return true;
}

bool ReadU32To(CopyBody& body, std::int32_t& value) {
  std::uint32_t read = 0;
  if (!ReadU32(read, body.remaining, body.cursor)) return false;
  value = Signed(read);
  return true;
}

// Runs readEntry for each of the body's entries; the tree is reloaded only when every entry
// was read whole.
template <typename ReadEntry>
void ApplyEntries(const PacketCopy& copy, ReadEntry readEntry) {
  CopyBody body = ReassembledBody(copy);
  std::uint32_t count = 0;
  if (!ReadU32(count, body.remaining, body.cursor) || count == 0) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!readEntry(body)) {
      LogError(__FILE__, __LINE__, u"快捷回复列表不完整\r\n");
      return;
    }
  }
  PostReload();
}

bool ApplyPrivateReply(CopyBody& body) {
  QuickReplyPhraseRecord reply;
  if (!ReadU32To(body, reply.id) || !ReadU32To(body, reply.sid) ||
      !ReadTimeAndState(body, reply.update_time, reply.state))
    return false;
  if (reply.state == kDeleted) {
    SetPrivateReplyState(reply);
    return true;
  }
  if (!ReadU32To(body, reply.sort) || !ReadText(body, reply.content)) return false;
  // A reply changed on another device is known here by its sid: its row takes the change.
  QuickReplyPhraseRecord stored;
  if (reply.sid != 0 && GetPrivateReplyBySid(stored, reply.sid)) {
    reply.id = stored.id;
    UpdatePrivateReply(reply);
  } else {
    InsertPrivateReply(reply);
  }
  return true;
}

bool ApplyPublicReply(CopyBody& body) {
  QuickReplyPhraseRecord reply;
  if (!ReadU32To(body, reply.sid) || !ReadTimeAndState(body, reply.update_time, reply.state))
    return false;
  if (reply.state == kDeleted) {
    SetPublicReplyState(reply);
    return true;
  }
  if (!ReadU32To(body, reply.sort) || !ReadText(body, reply.content)) return false;
  QuickReplyPhraseRecord stored;
  if (GetPublicReplyBySid(stored, static_cast<std::uint32_t>(reply.sid))) {
    reply.id = stored.id;
    UpdatePublicReply(reply);
  } else {
    InsertPublicReply(reply);
  }
  return true;
}

// Downloads a new public file into the user folder's public folder, where the quick-reply
// panel looks for it (PublicFileLocalPath); a name that would leave the folder is not used.
void DownloadPublicFile(const QuickReplyGroupRecord& file) {
  const auto fileId = static_cast<std::uint32_t>(file.fileid);
  if (file.type != 0 && file.type != 1) return;
  const std::optional<QString> path = PublicFileLocalPath(file);
  if (!path) {
    LogError(__FILE__, __LINE__, u"公共文件名无效(%lu)\r\n", fileId);
    return;
  }
  if (file.type == 1) {
    AttachmentReceiver& receiver = AttachmentReceiver::Current();
    // Recorded before it is queued: a download that ends at once finds its row.
    receiver.RecordFile(*path, 1, 0, 0, QString());
    receiver.QueueDownload(AttachmentItem{0, fileId, 1, *path});
  } else {
    OfflineFileTask task;
    task.fileId = fileId;
    task.size = static_cast<std::uint32_t>(file.filesize);
    task.localPath = *path;
    OfflineFileReceiver::Current().Download(task);
  }
}

bool ApplyPublicFile(CopyBody& body) {
  QuickReplyGroupRecord file;
  if (!ReadU32To(body, file.fileid) || !ReadTimeAndState(body, file.update_time, file.state))
    return false;
  if (file.state == kDeleted) {
    SetPublicFileState(file);
    return true;
  }
  if (!ReadU32To(body, file.type) || !ReadU32To(body, file.sort) ||
      !ReadU32To(body, file.filesize) || !ReadText(body, file.filename))
    return false;
  QuickReplyGroupRecord stored;
  if (GetPublicFile(stored, static_cast<std::uint32_t>(file.fileid))) {
    file.id = stored.id;
    UpdatePublicFile(file);
  } else {
    InsertPublicFile(file);
    DownloadPublicFile(file);
  }
  return true;
}

}  // namespace

HWND GetQuickReplyWindowHandle() {
  return g_quickReplyWindow.load();
}

void SetQuickReplyWindowHandle(HWND window) {
  g_quickReplyWindow.store(window);
}

void OnAddMyReplyAck(const PacketCopy& copy) {
  QuickReplyPhraseRecord reply;
  reply.id = Signed(CopyU32(copy, 16));
  const std::uint32_t result = CopyU32(copy, 24);
  if (result != 0) {
    // A refused reply would stay without a sid and never show: its row goes.
    if (reply.id != 0) DeletePrivateReply(reply.id);
    if (const HWND window = GetQuickReplyWindowHandle(); window != HWND{})
      PostToWindow(window, kMsgQuickReplyAddFailed, 2, static_cast<LPARAM>(result));
    return;
  }
  if (!GetPrivateReplyById(reply, reply.id)) return;
  reply.sid = Signed(CopyU32(copy, 20));
  reply.update_time = Signed(CopyU32(copy, 28));
  UpdatePrivateReply(reply);
  PostReload();
}

void OnMyReplyChanged(const PacketCopy& copy) {
  if (CopyU32(copy, 20) == 0) {
    PostReload();
    return;
  }
  LogError(__FILE__, __LINE__, u"失败：服务器修改我的回复transid=%lu,update_time=%lu\r\n",
           CopyU32(copy, 12), CopyU32(copy, 24));
}

void OnPrivateReplies(const PacketCopy& copy) {
  ApplyEntries(copy, ApplyPrivateReply);
}

void OnPublicReplies(const PacketCopy& copy) {
  ApplyEntries(copy, ApplyPublicReply);
}

void OnPublicFiles(const PacketCopy& copy) {
  ApplyEntries(copy, ApplyPublicFile);
}
