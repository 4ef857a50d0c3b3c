#pragma once
// One file moved peer to peer in one direction. The user-interface thread makes it (when the
// user sends a file or an offer arrives), keeps it in the file list (FileTransferList.h) and
// starts the transfer thread with it; the thread holds it by shared ownership and reads it, so
// a record taken out of the list lives until its thread has ended. While a thread runs the
// user-interface thread changes only the cancel flag; a free name the receiving thread chooses
// travels in its progress messages, never back into the record.

#include <QString>

#include <atomic>
#include <cstdint>

#include "TransferCancel.h"

struct FileTransferTask {
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;  // the own id for a transfer to one of the user's own devices
  std::uint32_t fileId = 0;  // as the offer, accept and cancel requests carry it (25, 29, 27)
  std::uint64_t size = 0;
  // Sending: the local file. Receiving: the target the chat window chose (its folder is the
  // receive folder).
  QString path;
  QString offeredName;          // receiving: the name the sender offered
  std::uint8_t nameChosen = 0;  // 1: the user picked the target in a save dialog
  std::uint8_t direction = 1;   // 1 sending, 0 receiving
  std::uint8_t group = 0;       // the file belongs to a group or multi-person conversation
  std::uint32_t groupCreatorId = 0;
  std::uint32_t groupChatId = 0;
  // Receiving a conversation's offline file: the download is kept in the file table from its
  // first byte until it is whole or can never be, so that the next sign-in offers it again.
  std::uint8_t kept = 0;
  // The offline download waits for a peer thread of the same file to stop (set by the chat
  // window), and the peer thread sets ended when it stops after a cancel.
  std::atomic<bool> waitForPrevious{false};
  std::atomic<bool> ended{false};
  // The peer cancelled, refused or switched to an offline file: later progress and failures
  // of the transfer are ignored.
  std::atomic<bool> peerEnded{false};
  TransferCancel cancel;
};
