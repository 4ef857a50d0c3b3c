#pragma once
// The heap records that the file and folder signalling handlers post to the main window. The
// window takes each into a std::unique_ptr and frees it; the file transfer windows read the
// fields named here.

#include <QString>

#include <cstdint>
#include <vector>

// An offer, acceptance, refusal or switch to offline of one file (25, 27, 29, 113) and an
// offline file left for the user (41, 289, 294, 295).
struct FileOfferRecord {
  std::uint32_t senderId = 0;    // who offers the file
  std::uint32_t receiverId = 0;  // to whom it is offered
  std::uint32_t fileId = 0;      // the sender's number for this transfer
  std::uint64_t size = 0;
  QString name;               // a base name, confined to the receive folder
  std::uint8_t accepted = 0;  // 1 only in the acceptance record
};

// A file sent, or an offline file left, in a multi-person conversation (33, 43).
struct FileNoticeRecord {
  std::uint32_t senderId = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t conversationId = 0;
  std::uint32_t fileId = 0;
  std::uint64_t size = 0;
  QString name;  // at most 259 bytes of UTF-8 taken, confined to the receive folder
  std::vector<std::uint32_t> memberIds;
};

// An offer, acceptance or refusal of one folder (49, 51, 53).
struct FolderOfferRecord {
  std::uint32_t senderId = 0;
  std::uint32_t receiverId = 0;
  std::uint32_t transferId = 0;
  std::uint64_t size = 0;
  QString name;
  std::uint8_t direction = 0;  // 1 when the own user is the sender (an acceptance)
};

// A folder offered in a multi-person conversation (55).
struct FolderNoticeRecord {
  std::uint32_t senderId = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t conversationId = 0;
  std::uint32_t transferId = 0;
  std::uint64_t size = 0;
  QString name;
  std::vector<std::uint32_t> offlineIds;  // members who could not be offered the folder
};
