// Request builders of file offers, offline files, folder transfers and remote assistance.

#include "TransferRequests.h"

#include <QFileInfo>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "SendQueue.h"
#include "SessionRequests.h"
#include "TransferFields.h"

namespace {

// Common body of accepting, cancelling and switching to offline, for files and folders: 12 bytes,
// with only the command telling the cases apart. The order sender, receiver, id is part of the
// layout.
void QueueTransferIds(std::uint16_t command, std::uint32_t senderId, std::uint32_t receiverId,
                      std::uint32_t id) {
  BodyBytes body;
  body.U32(senderId).U32(receiverId).U32(id);
  SendQueue.QueueRequest(command, body.Get());
}

// The base name of the path, logged when it cannot be offered.
std::optional<std::string> NameToOffer(const QString& path, std::uint16_t command) {
  // OfferedName decides whether the path yields a usable name. The refusal is logged here, so
  // callers only have to return false.
  auto name = OfferedName(path);
  if (!name) LogError(__FILE__, __LINE__, u"命令%u的文件名无效：%s\r\n", command, path);
  return name;
}

// Takes the size from the caller and never looks at the disk, which lets files and folders share
// it. True means that the offer was queued, not that the peer has it.
bool QueueOffer(const QString& path, std::uint64_t size, std::uint32_t senderId,
                std::uint32_t receiverId, std::uint32_t id, std::uint16_t command) {
  // An empty path is refused quietly; without this test it would go on to NameToOffer.
  if (path.isEmpty()) return false;
  const auto name = NameToOffer(path, command);
  if (!name) return false;
  SendQueue.QueueRequest(command, WriteFileOffer(senderId, receiverId, id, size, *name));
  return true;
}

// A notice about a file of the conversation: nothing for an empty path or a missing file.
bool QueueFileNotice(std::uint16_t command, const std::vector<std::uint32_t>& receiverIds,
                     const std::vector<std::uint32_t>& memberIds, const QString& path,
                     std::uint32_t fileId, std::uint32_t creatorId, std::uint32_t conversationId,
                     std::uint32_t senderId) {
  if (path.isEmpty()) return false;
  // Existence is tested before the name, so a missing file is logged as missing, and size() below
  // is asked only of a file that was there.
  const QFileInfo file(path);
  if (!file.exists()) {
    LogError(__FILE__, __LINE__, u"文件不存在：%s\r\n", path);
    return false;
  }
  const auto name = NameToOffer(path, command);
  if (!name) return false;
  // The writer takes its arguments in another order than this function: sender first, then the two
  // lists, creator, conversation, file, size and name. The ids are all 32-bit numbers, so the
  // compiler would not notice a swap. The notice goes in parts because both lists vary in length.
  SendMultiPart(WriteConversationNotice(senderId, receiverIds, memberIds, creatorId, conversationId,
                                        fileId, static_cast<std::uint64_t>(file.size()), *name),
                command);
  return true;
}

}  // namespace

bool SendFileRequest(const QString& path, std::uint32_t senderId, std::uint32_t receiverId,
                     std::uint32_t fileId) {
  return SendFileInfo(path, senderId, receiverId, fileId, CMDG_FILE_REQUEST);
}

// The command is a parameter so that other offers with the same body can use it; SendFileRequest
// passes CMDG_FILE_REQUEST.
bool SendFileInfo(const QString& path, std::uint32_t senderId, std::uint32_t receiverId,
                  std::uint32_t fileId, std::uint16_t command) {
  const QFileInfo file(path);
  // A missing file does not stop the offer, as it does in QueueFileNotice: its size is given as 0,
  // and only an empty path or an unusable name returns false.
  const std::uint64_t size = file.exists() ? static_cast<std::uint64_t>(file.size()) : 0;
  return QueueOffer(path, size, senderId, receiverId, fileId, command);
}

void AcceptFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId) {
  QueueTransferIds(CMDG_FILE_ACCEPT, senderId, receiverId, fileId);
}

void CancelFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId) {
  QueueTransferIds(CMDG_FILE_CANCEL, senderId, receiverId, fileId);
}

// Sends the same three ids as AcceptFile and CancelFile, and neither reads nor uploads the file.
void SwitchToOfflineFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId) {
  QueueTransferIds(CMDG_FILE_TO_OFFLINE, senderId, receiverId, fileId);
}

bool SendFileNotice(const std::vector<std::uint32_t>& receiverIds,
                    const std::vector<std::uint32_t>& memberIds, const QString& path,
                    std::uint32_t fileId, std::uint32_t creatorId, std::uint32_t conversationId,
                    std::uint32_t senderId) {
  return QueueFileNotice(CMDG_FILE_NOTICE, receiverIds, memberIds, path, fileId, creatorId,
                         conversationId, senderId);
}

bool SendOfflineFileNotice(const std::vector<std::uint32_t>& receiverIds,
                           const std::vector<std::uint32_t>& memberIds, const QString& path,
                           std::uint32_t fileId, std::uint32_t creatorId,
                           std::uint32_t conversationId, std::uint32_t senderId,
                           bool withoutMembers) {
  // With withoutMembers set the notice carries an empty member list in place of memberIds, while
  // the receivers stay as they are. The temporary vector lives until the call returns, so passing
  // it by reference is sound.
  return QueueFileNotice(CMDG_OFFLINE_FILE_NOTICE, receiverIds,
                         withoutMembers ? std::vector<std::uint32_t>{} : memberIds, path, fileId,
                         creatorId, conversationId, senderId);
}

// The folder name takes the place of the path, and the caller must have worked out the total size,
// since nothing here measures the folder.
bool SendFolderRequest(const QString& folderName, std::uint64_t size, std::uint32_t senderId,
                       std::uint32_t receiverId, std::uint32_t transferId) {
  return QueueOffer(folderName, size, senderId, receiverId, transferId, CMDG_FOLDER_REQUEST);
}

void AcceptFolder(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t transferId) {
  QueueTransferIds(CMDG_FOLDER_ACCEPT, senderId, receiverId, transferId);
}

void CancelFolder(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t transferId) {
  QueueTransferIds(CMDG_FOLDER_CANCEL, senderId, receiverId, transferId);
}

// Does not check that the folder exists, unlike the file notices, and uses the given size. An
// empty name or one that cannot be offered returns false with nothing queued.
bool SendFolderNotice(const QString& folderName, std::uint64_t size, std::uint32_t transferId,
                      std::uint32_t creatorId, std::uint32_t conversationId, std::uint32_t ownId,
                      const std::vector<std::uint32_t>& offeredIds,
                      const std::vector<std::uint32_t>& offlineIds) {
  if (folderName.isEmpty()) return false;
  const auto name = NameToOffer(folderName, CMDG_FOLDER_NOTICE);
  if (!name) return false;
  // The offered ids go where a file notice has its receivers, and the offline ids where it has its
  // members. Swapping the lists would still compile.
  SendMultiPart(WriteConversationNotice(ownId, offeredIds, offlineIds, creatorId, conversationId,
                                        transferId, size, *name),
                CMDG_FOLDER_NOTICE);
  return true;
}

void SendRemoteAssistRequest(std::uint16_t type, std::uint32_t ownId, std::uint32_t peerId) {
  // The assistance id (8 bytes) is filled in by the server.
  BodyBytes body;
  // The body is 20 bytes: 8 + 4 + 4 + 2 + 2.
  body.Zeros(8).U32(ownId).U32(peerId).U16(type).Zeros(2);
  SendQueue.QueueRequest(CMDG_REMOTE_ASSIST_REQUEST, body.Get());
}

// The id comes back in two halves, high half first, in the 8 bytes that the request leaves zero:
// for the id 0x100000002 they are 1 and 2. The 32-bit code takes the place of the type and its two
// zeros, so the reply also has 20 bytes.
void SendRemoteAssistReply(std::uint32_t code, std::uint32_t ownId, std::uint32_t peerId,
                           std::uint32_t idHigh, std::uint32_t idLow) {
  BodyBytes body;
  body.U32(idHigh).U32(idLow).U32(ownId).U32(peerId).U32(code);
  SendQueue.QueueRequest(CMDG_REMOTE_ASSIST_REPLY, body.Get());
}
