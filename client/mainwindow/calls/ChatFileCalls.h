#pragma once
// What the main window's offer and transfer handlers ask of a conversation window's file list
// (one-to-one windows) and transfer tree (multi-person and group windows). The chat windows
// register the implementation at start-up; until then each call writes one line to the call
// record. UI thread.

#include <QString>

#include <cstdint>

#include "CallRecorder.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class ChatFileCalls : public UpwardCalls<ChatFileCalls> {
 public:
  // An offer of the peer: a file or folder item in the offered state, its target the path.
  virtual void AddIncomingFileItem(HWND /*window*/, std::uint32_t fileId, const QString& path,
                                   std::int64_t /*size*/, std::uint32_t /*senderId*/,
                                   std::uint32_t /*receiverId*/, bool /*offline*/, bool folder) {
    CallRecorder::Record(
        u"chat files",
        QStringLiteral("add the offered %1 %2").arg(folder ? u"folder" : u"file").arg(fileId),
        path);
  }
  // Receives the offered file or folder at once (the automatic receive).
  virtual void AcceptIncoming(HWND /*window*/, std::uint32_t fileId, bool folder) {
    Record(QStringLiteral("accept the offered %1 %2").arg(folder ? u"folder" : u"file").arg(fileId));
  }
  // The item of the three keys changes state (0 offered, 1 running, 3 cancelled by the peer,
  // 4 failed, 8 interrupted), with its text.
  virtual void PostFileItemState(HWND /*window*/, std::uint32_t fileId, int state,
                                 std::uint32_t /*senderId*/, std::uint32_t /*receiverId*/,
                                 const QString& /*text*/) {
    Record(QStringLiteral("set file %1 to state %2").arg(fileId).arg(state));
  }
  // The offered item of the three keys is an offline download a previous run began: state 8
  // (interrupted, going on from the bytes on disk) or 4 (failed), with no notice.
  virtual void ShowInterruptedFileItem(HWND /*window*/, std::uint32_t fileId,
                                       std::uint32_t /*senderId*/, std::uint32_t /*receiverId*/,
                                       std::int64_t /*bytesOnDisk*/, int state) {
    Record(QStringLiteral("show file %1 interrupted in state %2").arg(fileId).arg(state));
  }
  // The progress of the item of the three keys; text the finished file's path, or empty.
  virtual void UpdateFileItemProgress(HWND /*window*/, std::uint32_t fileId,
                                      std::uint32_t /*senderId*/, std::uint32_t /*receiverId*/,
                                      int percent, std::int64_t /*bytesDone*/,
                                      const QString& /*text*/) {
    Record(QStringLiteral("show file %1 at %2 %").arg(fileId).arg(percent));
  }
  virtual void RemoveFileItemByKey(HWND /*window*/, std::uint32_t fileId,
                                   std::uint32_t /*senderId*/, std::uint32_t /*receiverId*/) {
    Record(QStringLiteral("remove file %1").arg(fileId));
  }
  // The sender's side of a group transfer: one receiver's result (2 accepted, 4 failed, 5
  // cancelled) and progress; allReceivers gives an offline upload's progress to every
  // receiver waiting for it.
  virtual void SetFileItemResult(HWND /*window*/, std::uint32_t fileId, int result,
                                 std::uint32_t receiverId) {
    Record(QStringLiteral("set the result of file %1 for %2 to %3").arg(fileId).arg(receiverId).arg(result));
  }
  virtual void UpdateFileProgress(HWND /*window*/, std::uint32_t fileId,
                                  std::uint32_t /*receiverId*/, int percent,
                                  std::int64_t /*bytesDone*/, bool /*allReceivers*/) {
    Record(QStringLiteral("show the sent file %1 at %2 %").arg(fileId).arg(percent));
  }
  // A group offline upload failed: its receivers waiting for it fail.
  virtual void FailOfflineReceivers(HWND /*window*/, std::uint32_t fileId) {
    Record(QStringLiteral("fail the offline receivers of file %1").arg(fileId));
  }
  // The sent file's item of a group conversation goes.
  virtual void RemoveFileItem(HWND /*window*/, std::uint32_t fileId) {
    Record(QStringLiteral("remove the sent file %1").arg(fileId));
  }
  // A window never shown refuses every offer waiting for it (offered or running): each sender
  // is told, each transfer marked ended, each item refused or cancelled.
  virtual void RefuseWaitingOffers(HWND /*window*/) { Record(u"refuse the waiting offers"); }
  // The user answers the peer's waiting offer of the three keys outside the window (a card's
  // word: 0 receive, 1 save as, 2 refuse), carried out as that word on its card; true when the
  // offer was still waiting in the window.
  virtual bool AnswerFileOffer(HWND /*window*/, int answer, std::uint32_t fileId,
                               std::uint32_t /*senderId*/, std::uint32_t /*receiverId*/) {
    Record(QStringLiteral("answer the offered file %1 with %2").arg(fileId).arg(answer));
    return false;
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"chat files", what); }
};
