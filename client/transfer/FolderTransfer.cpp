/*
 * Sends a folder's tree to a peer, or rebuilds it from one, over a link that is already open. The
 * sending side scans the folder and then works in lockstep: one running control number covers
 * sub-folders and files, and nothing follows an announcement until it is answered. The receiving
 * side is a single loop that hands each readable datagram to a message handler, which holds at
 * most one file open and counts bytes over the whole folder. When a windowed path is given up, the
 * receiver starts over with fresh state, and so does a sender that is still announcing
 * sub-folders.
 */
#include "FolderTransfer.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#include "DataPhase.h"
#include "Log.h"
#include "PartWriter.h"
#include "PeerDatagrams.h"
#include "PeerDiscovery.h"
#include "PeerLink.h"
#include "Percentage.h"
#include "ReceivePaths.h"
#include "TextConversions.h"
#include "TransferLimits.h"
#include "TransferPosts.h"
#include "TransferRequests.h"
#include "TransferThread.h"

namespace {

// The posted messages of a folder.
class PostedFolderReport final : public FolderReport {
 public:
  explicit PostedFolderReport(const FolderTransferTask& task) : m_task(task) {}
  void Progress(std::int32_t percent, std::uint64_t bytes) override {
    PostFolderProgress(percent, static_cast<std::int64_t>(bytes), m_task);
  }
  void Failed(const QString& text) override { PostFolderError(text, m_task); }
  void Refuse() override { CancelFolder(m_task.peerId, m_task.ownId, m_task.folderId); }

 private:
  const FolderTransferTask& m_task;
};

// One file's data phase reporting as folder progress over the whole folder.
class FileInFolder final : public PhaseReport {
 public:
  FileInFolder(FolderReport& folder, std::uint64_t before, std::uint64_t total)
      : m_folder(folder), m_before(before), m_total(total) {}
  void Running(std::uint64_t bytes) override {
    // Capped at 99 because 100 marks the end of the folder: with 900 bytes before, 100 in this
    // file and a total of 1000, the share is full but 99 is shown.
    m_folder.Progress(std::min(PercentOf(m_before + bytes, m_total), 99), m_before + bytes);
  }
  // The folder is full only at its end: its last file's end is not yet the folder's.
  void Done(std::uint64_t size, const QString&) override {
    m_folder.Progress(std::min(PercentOf(m_before + size, m_total), 99), m_before + size);
  }
  void Failed(const QString& text) override { m_folder.Failed(text); }
  void Refuse() override { m_folder.Refuse(); }

 private:
  FolderReport& m_folder;
  std::uint64_t m_before;
  std::uint64_t m_total;
};

// The path below the folder as it travels: components joined by backslashes, UTF-8.
std::optional<std::string> WirePath(const QString& root, const QString& full) {
  QString relative = QDir(root).relativeFilePath(full);
  // For the root /a/docs, the file /a/docs/x/y.txt travels as x\y.txt.
  relative.replace(u'/', u'\\');
  return WideToMultiByte(relative);
}

enum class ControlResult { kAcknowledged, kFailed, kLanGivenUp, kWanGivenUp };

// Sends a 42 or 44 until its acknowledgement comes, resending each controlResendMs; after
// controlResends resends it fails with "发送超时".
ControlResult SendControl(PeerLink& link, const std::vector<std::uint8_t>& datagram,
                          std::uint16_t answer, std::uint32_t control, bool followsNotices,
                          const QString& relative, FolderReport& report) {
  const TransferLimits limits = GetTransferLimits();
  PeerDatagram received;
  // The first send is not a resend, so a controlResends of 3 makes four sends.
  for (int sends = 0; sends <= limits.controlResends; ++sends) {
    link.Send(datagram);
    // The deadline is fixed once per send: unrelated datagrams shorten the next wait and neither
    // bring the resend forward nor put it off.
    const std::int64_t until = TransferNowMs() + limits.controlResendMs;
    for (std::int64_t now = TransferNowMs(); now < until; now = TransferNowMs()) {
      const PeerLink::Wait wait = link.Receive(static_cast<int>(until - now), received);
      if (wait == PeerLink::Wait::kStopped) return ControlResult::kFailed;
      if (wait != PeerLink::Wait::kReceived) continue;
      const auto message = ReadPeerMessage(received.Span());
      if (!message) {
        link.NoteMalformed();
      } else if (message->command == answer && message->number == control) {
        // Command and number must both match, or a late answer to an earlier entry would pass for
        // this one's.
        return ControlResult::kAcknowledged;
      } else if (message->command == kPeerProbe) {
        link.SetPeer(received.from);
        link.Send(BuildPeerAck(kPeerProbeAnswer, 0));
      } else if (followsNotices && message->command == kPeerLanGivenUp) {
        // Only sub-folder announcements on a windowed path follow these notices; while a file's
        // announcement waits they are passed over and resending goes on.
        LogError(__FILE__, __LINE__, u"重新获取外网地址\r\n");
        return ControlResult::kLanGivenUp;
      } else if (followsNotices && message->command == kPeerWanGivenUp) {
        LogError(__FILE__, __LINE__, u"重新使用文件代理连接\r\n");
        return ControlResult::kWanGivenUp;
      }
    }
  }
  report.Failed(QStringLiteral("发送超时"));
  LogError(__FILE__, __LINE__, u"%s发送超时\r\n", relative);
  return ControlResult::kFailed;
}

enum class SendEnd { kDone, kEnded, kRestart };

// Numbers run on from sub-folders to files: with two sub-folders and two files the announcements
// are 0 to 3, and the files' parts carry the words 3 and 4. Waiting for each acknowledgement means
// the receiver has dealt with a folder before anything inside it is announced.
SendEnd SendListing(const FolderTransferTask& task, PeerLink& link, bool windowed,
                    FolderReport& report) {
  const QString root = task.folderPath;
  if (!QFileInfo(root).isDir()) {
    report.Failed(QStringLiteral("获取文件夹失败"));
    LogError(__FILE__, __LINE__, u"%s发送失败，文件夹目录不存在\r\n", root);
    return SendEnd::kEnded;
  }
  FolderFileList list;
  list.Scan(root);
  // A restarted sender begins at 0 again, which a new FolderReceiver accepts because it has no
  // last number yet.
  std::uint32_t control = 0;
  const auto failedEntry = [&](const QString& full) {
    if (!link.IsCancelled()) LogError(__FILE__, __LINE__, u"%s发送失败 \r\n", full);
    return SendEnd::kEnded;
  };
  for (const QString& folder : list.folders) {
    const auto path = WirePath(root, folder);
    const auto datagram = path ? BuildPeerFolderEntry(control, *path) : std::nullopt;
    if (!datagram) return failedEntry(folder);
    switch (SendControl(link, *datagram, kPeerFolderEntryAck, control, windowed, folder, report)) {
      case ControlResult::kAcknowledged:
        break;
      case ControlResult::kFailed:
        return failedEntry(folder);
      case ControlResult::kLanGivenUp:
      case ControlResult::kWanGivenUp:
        return SendEnd::kRestart;
    }
    ++control;
  }
  std::uint64_t sent = 0;
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const QString& file = list.files[i];
    const auto path = WirePath(root, file);
    const auto datagram = path ? BuildPeerFolderFile(control, *path, list.sizes[i]) : std::nullopt;
    if (!datagram || SendControl(link, *datagram, kPeerFolderFileAck, control, false, file,
                                 report) != ControlResult::kAcknowledged) {
      return failedEntry(file);
    }
    ++control;
    // The parts name their file by its announcement's number plus one, so that a late copy of
    // the previous file's part is never written into this one.
    const std::uint32_t fileWord = control;
    FileInFolder fileReport(report, sent, task.totalSize);
    const PhaseEnd end =
        windowed
            ? SendPartsWindowed(link, file, list.sizes[i],
                                PartSendStyle{GetTransferLimits().folderPartResendMs, 100,
                                              kPeerFileDone, false, fileWord},
                                fileReport)
            : SendPartsStopWait(link, file, list.sizes[i], kPeerFileDone, fileReport, fileWord);
    if (end != PhaseEnd::kDone) return SendEnd::kEnded;
    sent += list.sizes[i];
  }
  // The end of the folder: the receiver completes on it, also after empty files. Every part
  // was acknowledged before, so nothing follows it; it goes three times against a loss.
  for (int i = 0; i < 3; ++i)
    link.Send(BuildPeerNotice(kPeerEnd));
  report.Progress(100, sent);
  return SendEnd::kDone;
}

// The receiver's current file.
struct Incoming {
  QStringList name;  // below the folder, without ".part"
  std::uint64_t size = 0;
  std::uint64_t received = 0;
  std::uint32_t expected = 1;
  std::uint32_t word = 0;  // its announcement's number plus one, as its parts name it
  std::vector<std::uint8_t> written;
  int fd = -1;

  QStringList PartName() const {
    QStringList part = name;
    part.back() += QStringLiteral(".part");
    return part;
  }
  // May be called repeatedly. It does not rename, so a file closed before it is whole stays under
  // its ".part" name.
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// One attempt at receiving the folder. A restart needs a new object, since the byte count, the
// last number and the silence timer are not reset here.
class FolderReceiver {
 public:
  FolderReceiver(const FolderTransferTask& task, PeerLink& link, bool windowed,
                 FolderReport& report)
      : m_task(task),
        m_link(link),
        m_windowed(windowed),
        m_report(report),
        m_folder(task.folderPath) {}
  ~FolderReceiver() { m_file.Close(); }

  PhaseEnd Run();

 private:
  // Failures after which the receiver ends: progress with the bytes so far first.
  PhaseEnd Fail(const QString& text, bool refuse) {
    m_file.Close();
    m_report.Progress(std::min(PercentOf(m_bytes, m_task.totalSize), 99), m_bytes);
    m_report.Failed(text);
    if (refuse) m_report.Refuse();
    return PhaseEnd::kFailed;
  }
  PhaseEnd CreateFailed(const QString& shown) {
    // errno is read first, while it still belongs to the failed call: logging and closing could
    // change it.
    const bool full = errno == ENOSPC;
    if (!full)
      LogError(__FILE__, __LINE__, u"file open: %s\\%s %s\r\n", m_task.folderPath, shown,
               GetLastErrorText());
    return Fail(
        full ? QStringLiteral("磁盘空间不足，创建文件失败！") : QStringLiteral("创建文件失败"),
        true);
  }
  // The complete current file under its name.
  bool Finish() {
    // The writer may still hold bytes for this descriptor, so they go out before the close, and
    // the name changes only after both.
    if (!m_writer.Flush()) return false;
    m_file.Close();
    return m_folder.Rename(m_file.PartName(), m_file.name);
  }
  // Judges by the errno of the failed step; a full disk also refuses the folder to the sender. The
  // result always holds a value, which Run relies on when it dereferences it.
  std::optional<PhaseEnd> WriteFailed() {
    if (errno == ENOSPC) return Fail(QStringLiteral("磁盘空间不足，接收失败"), true);
    LogError(__FILE__, __LINE__, u"%s\\%s 文件写入失败\r\n", m_task.folderPath,
             m_file.name.join(u'\\'));
    return Fail(QStringLiteral("文件写入失败"), false);
  }
  std::optional<PhaseEnd> OnMessage(const PeerMessage& message, const PeerDatagram& datagram);
  std::optional<PhaseEnd> OnData(const PeerMessage& message);

  const FolderTransferTask& m_task;
  PeerLink& m_link;
  bool m_windowed;
  FolderReport& m_report;
  ReceiveFolder m_folder;
  Incoming m_file;
  PartWriter m_writer;  // the current file's parts
  std::uint64_t m_bytes = 0;
  std::optional<std::uint32_t> m_lastControl;  // the last 42 or 44 taken
  // Renewed by announcements and by parts that fit, not by probes or unreadable datagrams, so a
  // peer that merely probes still runs into the silence limit.
  std::int64_t m_lastValid = TransferNowMs();
};

// Takes or drops a part that OnMessage has already acknowledged; a value comes back only when
// writing failed.
std::optional<PhaseEnd> FolderReceiver::OnData(const PeerMessage& message) {
  if (m_file.fd < 0) return std::nullopt;
  // A part that names another file is a late copy from before this file's announcement (a
  // sender that names none leaves the word 0).
  if (message.file != 0 && message.file != m_file.word) return std::nullopt;
  const std::uint64_t p = message.number;
  const std::size_t n = message.data.size();
  bool take = false;
  if (m_windowed) {
    // With parts of 1000 bytes and a file of 2500 there are 3 blocks: parts 1 and 2 must hold 1000
    // bytes, part 3 exactly 500. The range test also keeps p - 1 from wrapping and from indexing
    // past written.
    const std::uint64_t blocks = m_file.written.size();
    const bool fits =
        p >= 1 && p <= blocks &&
        (p < blocks ? n == kPeerPartBytes : n == m_file.size - (p - 1) * kPeerPartBytes);
    if (fits) m_lastValid = TransferNowMs();
    // A repeated part renews the silence timer but is not counted twice, so received reaches size
    // only when every block is in.
    take = fits && m_file.written[p - 1] == 0;
    if (take) m_file.written[p - 1] = 1;
  } else if (p == m_file.expected && n <= m_file.size - m_file.received) {
    // The test admits no more than what remains, so received never exceeds size and the
    // subtraction cannot wrap.
    take = true;
    ++m_file.expected;
    m_lastValid = TransferNowMs();
  }
  if (!take) return std::nullopt;
  // Part 3 of 1000-byte parts goes to offset 2000; without a window the parts are taken in order
  // and follow on from the bytes received.
  const std::uint64_t offset = m_windowed ? (p - 1) * kPeerPartBytes : m_file.received;
  if (!m_writer.Put(message.data, offset)) return WriteFailed();
  m_file.received += n;
  m_bytes += n;
  if (m_file.received == m_file.size) {
    m_link.Flush();  // the sender goes on while the file is written and takes its name
    if (!Finish()) return WriteFailed();
  }
  return std::nullopt;
}

std::optional<PhaseEnd> FolderReceiver::OnMessage(const PeerMessage& message,
                                                  const PeerDatagram& datagram) {
  switch (message.command) {
    case kPeerProbe:
      m_link.SetPeer(datagram.from);
      m_link.Send(BuildPeerAck(kPeerProbeAnswer, 0));
      return std::nullopt;
    case kPeerEnd:
      m_file.Close();
      m_report.Progress(100, m_bytes);
      return PhaseEnd::kDone;
    case kPeerLanGivenUp:
    case kPeerWanGivenUp:
      if (!m_windowed) return std::nullopt;
      if (message.command == kPeerLanGivenUp) LogError(__FILE__, __LINE__, u"重新获取外网地址\r\n");
      m_file.Close();
      return PhaseEnd::kRestart;
    case kPeerData:
      m_link.SetPeer(datagram.from);
      // Acknowledged before OnData judges it: a copy sent again because its answer was lost must
      // be answered too, or the sender would keep resending it. Windowed answers are deferred and
      // leave at a later Flush.
      if (m_windowed) {
        m_link.Defer(BuildPeerAck(kPeerDataAck, message.number, 1, message.file));
      } else {
        m_link.Send(BuildPeerAck(kPeerDataAck, message.number, 1, message.file));
      }
      return OnData(message);
    case kPeerFolderEntry:
    case kPeerFolderFile:
      break;
    default:
      return std::nullopt;
  }
  m_link.SetPeer(datagram.from);
  m_lastValid = TransferNowMs();
  const bool isFile = message.command == kPeerFolderFile;
  const auto ack = BuildPeerAck(isFile ? kPeerFolderFileAck : kPeerFolderEntryAck, message.number);
  // A 42 or 44 sent again because its answer was lost: already taken.
  if (m_lastControl && message.number <= *m_lastControl) {
    m_link.Send(ack);
    return std::nullopt;
  }
  const auto text = Utf8ToWide(message.path);
  if (!text) {  // not UTF-8: acknowledged, nothing made
    m_lastControl = message.number;
    m_link.Send(ack);
    return std::nullopt;
  }
  const auto name = ConfinedComponents(*text);
  if (!name) {
    LogError(__FILE__, __LINE__, u"file open: %s\\%s refused name\r\n", m_task.folderPath, *text);
    return Fail(QStringLiteral("创建文件失败"), true);
  }
  m_lastControl = message.number;
  if (!isFile) {
    if (!m_folder.MakeFolders(*name)) return CreateFailed(*text);
    m_link.Send(ack);
    return std::nullopt;
  }
  // Closed before the reset below, which would otherwise lose the descriptor.
  m_file.Close();
  m_file = Incoming{};
  m_file.name = *name;
  // Matches the sender's numbering: announcement 2 gives the word 3. Announcement 0 gives 1, which
  // leaves 0 for parts that name no file.
  m_file.word = message.number + 1;
  m_file.size = message.size;
  m_file.fd = m_folder.CreateFile(m_file.PartName());
  if (m_file.fd < 0) return CreateFailed(*text);
  m_writer.Start(m_file.fd);
  // Rounded up: 2500 bytes in parts of 1000 give (2500 + 999) / 1000 = 3.
  if (m_windowed) m_file.written.assign((m_file.size + kPeerPartBytes - 1) / kPeerPartBytes, 0);
  // An empty file gets no data part that could complete it, so it takes its name here.
  if (m_file.size == 0 && !Finish()) return Fail(QStringLiteral("文件写入失败"), false);
  m_link.Send(ack);
  return std::nullopt;
}

PhaseEnd FolderReceiver::Run() {
  const TransferLimits limits = GetTransferLimits();
  if (!m_folder.IsOpen()) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", m_task.folderPath, GetLastErrorText());
    return Fail(QStringLiteral("创建文件失败"), true);
  }
  std::int64_t lastProgress = TransferNowMs();
  PeerDatagram datagram;
  for (;;) {
    if (m_link.IsCancelled()) return PhaseEnd::kStopped;
    // What arrived together is answered together; once nothing more waits, the answers go
    // first and the held bytes then, while the sender takes its answers.
    PeerLink::Wait wait = m_link.Receive(0, datagram);
    if (wait == PeerLink::Wait::kTimedOut) {
      m_link.Flush();
      if (!m_writer.Flush()) return *WriteFailed();
      // The short wait lets cancel, progress and silence be checked even when nothing arrives.
      wait = m_link.Receive(10, datagram);
    }
    if (wait == PeerLink::Wait::kStopped) return PhaseEnd::kStopped;
    if (wait == PeerLink::Wait::kReceived) {
      if (const auto message = ReadPeerMessage(datagram.Span())) {
        if (const auto end = OnMessage(*message, datagram)) return *end;
      } else {
        m_link.NoteMalformed();
      }
    }
    const std::int64_t now = TransferNowMs();
    if (now - lastProgress >= limits.progressMs) {
      lastProgress = now;
      m_report.Progress(std::min(PercentOf(m_bytes, m_task.totalSize), 99), m_bytes);
    }
    // The time runs from construction, so a sender that never announces anything ends here too.
    if (now - m_lastValid > limits.silenceMs) {
      LogError(__FILE__, __LINE__, u"%s\\%s 接收超时\r\n", m_task.folderPath,
               m_file.name.join(u'\\'));
      return Fail(QStringLiteral("接收超时"), false);
    }
  }
}

}  // namespace

// Appends to the lists and calls itself for each sub-folder. A folder is entered before its
// contents are scanned, so parents precede children; files and sizes share their index.
void FolderFileList::Scan(const QString& folder) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QFileInfo& entry : entries) {
    // Tested first because isDir and isFile follow links: a link to a folder above would make the
    // recursion go round.
    if (entry.isSymLink()) continue;
    if (entry.isDir()) {
      folders.push_back(entry.filePath());
      Scan(entry.filePath());
    } else if (entry.isFile()) {
      files.push_back(entry.filePath());
      sizes.push_back(static_cast<std::uint64_t>(entry.size()));
      totalSize += static_cast<std::uint64_t>(entry.size());
    }
  }
}

void RunFolderDataPhase(FolderTransferTask& task, PeerLink& link, bool windowed,
                        FolderReport& report) {
  if (task.direction == 1) {
    while (SendListing(task, link, windowed, report) == SendEnd::kRestart) {
    }
  } else {
    for (;;) {
      FolderReceiver receiver(task, link, windowed, report);
      if (receiver.Run() != PhaseEnd::kRestart) break;
    }
  }
  if (task.cancel.IsSet()) task.ended = true;
}

void StartFolderTransfer(std::shared_ptr<FolderTransferTask> task) {
  // Taken before the move empties the pointer; the object stays alive because the thread holds it.
  FolderTransferTask& t = *task;
  TransferThread::Start(std::move(task), [&t] {
    PostedFolderReport report(t);
    RunWithDiscoveredPeer(
        t.cancel, SignedInDiscoveryRequest(t.ownId, t.peerId, t.folderId, t.totalSize, true),
        [&](const QString& text) { report.Failed(text); },
        [&](PeerLink& link, bool windowed) { RunFolderDataPhase(t, link, windowed, report); });
    // Set here as well, since after a cancel during discovery RunFolderDataPhase may not have run.
    if (t.cancel.IsSet()) t.ended = true;
  });
}
