#pragma once
// The request builders of file and folder offers, offline files and remote assistance.
// Any thread.

#include <QString>

#include <cstdint>
#include <vector>

// File offers and offline files (TransferRequests.cpp). The offer and notice builders send
// the base name of the path and its size (0 when the file is gone); they send nothing and
// return false for an empty path or a name that does not fit the 1024-byte field. The notice
// builders also refuse a missing file.
bool SendFileRequest(const QString& path, std::uint32_t senderId, std::uint32_t receiverId,
                     std::uint32_t fileId);
bool SendFileInfo(const QString& path, std::uint32_t senderId, std::uint32_t receiverId,
                  std::uint32_t fileId, std::uint16_t command);
void AcceptFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId);
void CancelFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId);
void SwitchToOfflineFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId);
bool SendFileNotice(const std::vector<std::uint32_t>& receiverIds,
                    const std::vector<std::uint32_t>& memberIds, const QString& path,
                    std::uint32_t fileId, std::uint32_t creatorId, std::uint32_t conversationId,
                    std::uint32_t senderId);
bool SendOfflineFileNotice(const std::vector<std::uint32_t>& receiverIds,
                           const std::vector<std::uint32_t>& memberIds, const QString& path,
                           std::uint32_t fileId, std::uint32_t creatorId,
                           std::uint32_t conversationId, std::uint32_t senderId,
                           bool withoutMembers);
// Folder transfers (TransferRequests.cpp); the folder's base name is sent.
bool SendFolderRequest(const QString& folderName, std::uint64_t size, std::uint32_t senderId,
                       std::uint32_t receiverId, std::uint32_t transferId);
void AcceptFolder(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t transferId);
void CancelFolder(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t transferId);
bool SendFolderNotice(const QString& folderName, std::uint64_t size, std::uint32_t transferId,
                      std::uint32_t creatorId, std::uint32_t conversationId, std::uint32_t ownId,
                      const std::vector<std::uint32_t>& offeredIds,
                      const std::vector<std::uint32_t>& offlineIds);
// Remote assistance (TransferRequests.cpp): type 0 asks for help, 1 offers it.
void SendRemoteAssistRequest(std::uint16_t type, std::uint32_t ownId, std::uint32_t peerId);
void SendRemoteAssistReply(std::uint32_t code, std::uint32_t ownId, std::uint32_t peerId,
                           std::uint32_t idHigh, std::uint32_t idLow);
