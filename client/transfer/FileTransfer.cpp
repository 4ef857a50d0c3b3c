/*
 * Carries one file to or from a peer on a thread of its own. StartFileTransfer finds the peer and
 * passes the open link to RunFileDataPhase, which receives for direction 0 and sends otherwise.
 * Receiving and windowed sending run their phase again as long as it ends in kRestart, and
 * FileReport turns what the phase reports into posted messages.
 */
#include "FileTransfer.h"

#include <QFileInfo>

#include "DataPhase.h"
#include "Log.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "Percentage.h"
#include "ReceivePaths.h"
#include "TransferLimits.h"
#include "TransferPosts.h"
#include "TransferRequests.h"
#include "TransferThread.h"

namespace {

// The file's messages, posted.
class FileReport final : public PhaseReport {
 public:
  explicit FileReport(const FileTransferTask& task) : m_task(task) {}
  void Running(std::uint64_t bytes) override {
    // Capped at 99, because 100 is left to Done: having all bytes does not yet mean the file has
    // its final name.
    PostTransferProgress(static_cast<std::int64_t>(bytes),
                         std::min(PercentOf(bytes, m_task.size), 99), QString(), m_task);
  }
  void Done(std::uint64_t size, const QString& finalPath) override {
    PostTransferProgress(static_cast<std::int64_t>(size), 100,
                         m_task.direction == 0 ? finalPath : QString(), m_task);
  }
  void Failed(const QString& text) override { PostTransferError(text, m_task); }
  void Refuse() override { CancelFile(m_task.peerId, m_task.ownId, m_task.fileId); }

 private:
  const FileTransferTask& m_task;
};

QString LastComponent(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(slash + 1);
}

void Receive(FileTransferTask& task, PeerLink& link, bool windowed, PhaseReport& report) {
  const QString folderPath = QFileInfo(task.path).path();
  const QString offered =
      task.offeredName.isEmpty() ? LastComponent(task.path) : LastComponent(task.offeredName);
  // A name the user chose comes from the task's path, otherwise the peer's offered name is used.
  // Either is cut to its last component, so "../x/a.txt" becomes "a.txt", and ConfinedFileName can
  // still refuse it.
  const auto confined = ConfinedFileName(task.nameChosen != 0 ? LastComponent(task.path) : offered);
  ReceiveFolder folder(folderPath);
  if (!confined || !folder.IsOpen()) {
    report.Failed(QStringLiteral("创建文件失败"));
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", task.path,
             confined ? GetLastErrorText() : QStringLiteral("refused name"));
    report.Refuse();
    return;
  }
  // Settled once before the loop, so a restarted phase goes on under the same name.
  const QString name = task.nameChosen != 0 ? *confined : FreeFileName(folderPath, *confined);
  while (ReceiveFileParts(link, folder, {name}, task.size, windowed, report) ==
         PhaseEnd::kRestart) {
  }
}

}  // namespace

void RunFileDataPhase(FileTransferTask& task, PeerLink& link, bool windowed, PhaseReport& report) {
  if (task.direction == 0) {
    Receive(task, link, windowed, report);
  } else if (windowed) {
    const PartSendStyle style{GetTransferLimits().partResendMs};
    while (SendPartsWindowed(link, task.path, task.size, style, report) == PhaseEnd::kRestart) {
    }
  } else {
    SendPartsStopWait(link, task.path, task.size, 40, report);
  }
  if (task.cancel.IsSet()) task.ended = true;
}

void StartFileTransfer(std::shared_ptr<FileTransferTask> task) {
  // Bound before the move, which leaves task empty. The lambda holds only this reference and
  // relies on the thread to keep the task alive while it runs.
  FileTransferTask& t = *task;
  TransferThread::Start(std::move(task), [&t] {
    FileReport report(t);
    RunWithDiscoveredPeer(
        t.cancel, SignedInDiscoveryRequest(t.ownId, t.peerId, t.fileId, t.size, false),
        [&](const QString& text) { report.Failed(text); },
        [&](PeerLink& link, bool windowed) { RunFileDataPhase(t, link, windowed, report); });
    // Also covers a cancel during discovery, when RunFileDataPhase may not have run.
    if (t.cancel.IsSet()) t.ended = true;
  });
}
