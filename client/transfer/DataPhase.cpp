/*
 * Moves one file between peers as numbered parts in datagrams, each part acknowledged by its
 * number. A sender either keeps a growing window of parts in flight or sends one part and waits
 * for its answer; the receiver handles both ways and collects the bytes in a ".part" file that
 * gets its real name only when complete. Around the data, the loops answer probes, watch for
 * cancelling and silence, and report progress. After the last part the receiver lingers, answering
 * parts that are sent again because an acknowledgement was lost.
 */
#include "DataPhase.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <array>
#include <cerrno>
#include <map>
#include <vector>

#include "Log.h"
#include "PartReader.h"
#include "PartWriter.h"
#include "PeerDatagrams.h"
#include "PeerLink.h"
#include "ReceivePaths.h"
#include "TransferLimits.h"

namespace {

// Whether an acknowledgement answers a part of this file: a late copy of one for the previous
// file of a folder names that file (a receiver that names none answers every file).
bool AnswersFile(const PeerMessage& ack, std::uint32_t file) {
  return ack.file == 0 || ack.file == file;
}

// An open file descriptor, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(int fd = -1) : m_fd(fd) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return m_fd; }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    // Without the reset, the destructor would close the same number again after an early Close,
    // when it may already belong to another open file.
    m_fd = -1;
  }

 private:
  int m_fd;
};

int OpenForReading(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

void AnswerProbe(PeerLink& link, const PeerDatagram& datagram) {
  // The peer is set first so that the answer goes to the address the probe came from.
  link.SetPeer(datagram.from);
  link.Send(BuildPeerAck(kPeerProbeAnswer, 0));
}

// A sent part, kept with its header until it is acknowledged, so that a resend needs no second
// read of the file. The length includes the header, and sentAt restarts at each resend.
struct Part {
  std::int64_t sentAt = 0;
  std::size_t length = 0;
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> bytes;
};

// Also the end for a file that shrank while being sent: the size was fixed beforehand, so a part
// that cannot be filled fails the transfer.
PhaseEnd ReadFailed(const QString& path, std::size_t asked, std::size_t got, PhaseReport& report) {
  report.Failed(QStringLiteral("读取文件失败"));
  LogError(__FILE__, __LINE__, u"file read: %s %d %d\r\n", path, static_cast<int>(asked),
           static_cast<int>(got));
  return PhaseEnd::kFailed;
}

PhaseEnd OpenFailed(const QString& path, PhaseReport& report) {
  report.Failed(QStringLiteral("打开文件失败"));
  LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
  return PhaseEnd::kFailed;
}

PhaseEnd SendTimedOut(PhaseReport& report) {
  report.Failed(QStringLiteral("发送超时"));
  LogError(__FILE__, __LINE__, u"发送超时\r\n");
  return PhaseEnd::kFailed;
}

}  // namespace

PhaseEnd SendPartsWindowed(PeerLink& link, const QString& path, std::uint64_t size,
                           const PartSendStyle& style, PhaseReport& report) {
  const TransferLimits limits = GetTransferLimits();
  FileHandle file(OpenForReading(path));
  if (file.Get() < 0) return OpenFailed(path, report);
  PartReader reader(file.Get());
  std::map<std::uint32_t, Part> window;
  // Counted in parts. Each newly acknowledged part adds 4 until 40 is reached, which takes eight
  // of them: 12, 16 and so on up to 40.
  std::size_t windowSize = 8;
  std::uint64_t sent = 0;
  std::uint64_t acknowledged = 0;
  std::uint32_t nextNumber = 1;
  std::int64_t lastAck = TransferNowMs();
  std::int64_t lastProgress = lastAck;
  PeerDatagram datagram;
  for (;;) {
    if (link.IsCancelled()) return PhaseEnd::kStopped;
    std::int64_t now = TransferNowMs();
    int resent = 0;
    for (auto& [number, part] : window) {
      // With at most four resends and four fresh parts, a pass puts out no more than eight parts
      // before it listens again. The map runs in ascending order, so the lowest overdue numbers go
      // first.
      if (resent == 4) break;
      if (now - part.sentAt >= style.resendMs) {
        part.sentAt = now;
        link.Defer({part.bytes.data(), part.length});
        ++resent;
      }
    }
    // An empty file has no parts: 0 < 0 fails, 0 >= 0 holds, and the end notice goes out in the
    // first pass.
    if (sent < size) {
      for (int fresh = 0; fresh < 4 && window.size() < windowSize && sent < size; ++fresh) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPeerPartBytes, size - sent));
        const auto data = reader.Next(want);
        if (data.size() != want) return ReadFailed(path, want, data.size(), report);
        Part& part = window[nextNumber];
        part.length = BuildPeerDataPart(nextNumber, data, part.bytes.data(), style.file);
        part.sentAt = TransferNowMs();
        link.Defer({part.bytes.data(), part.length});
        sent += want;
        ++nextNumber;
      }
    } else if (acknowledged >= size) {
      link.Send(BuildPeerNotice(style.endCommand));
      report.Done(size, path);
      return PhaseEnd::kDone;
    }
    // The pass's parts go together; then every datagram waiting is taken in this pass, the
    // first wait lasting up to style.waitMs.
    link.Flush();
    int waitMs = style.waitMs;
    for (;;) {
      const PeerLink::Wait wait = link.Receive(waitMs, datagram);
      if (wait == PeerLink::Wait::kStopped) return PhaseEnd::kStopped;
      if (wait == PeerLink::Wait::kTimedOut) break;
      waitMs = 0;
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message) {
        link.NoteMalformed();
        continue;
      }
      if (message->command == kPeerDataAck && AnswersFile(*message, style.file)) {
        const auto found = window.find(message->number);
        // A second acknowledgement of a part finds nothing in the window, so its bytes are not
        // counted twice and it does not put off the silence limit.
        if (found == window.end()) continue;
        // The stored length includes the header, which is not part of the file and must not count
        // towards its size.
        acknowledged += found->second.length - kPeerDataHeader;
        window.erase(found);
        lastAck = TransferNowMs();
        if (windowSize < 40) windowSize += 4;
      } else if (message->command == kPeerProbe) {
        AnswerProbe(link, datagram);
      } else if (style.restartsOnNotices &&
                 (message->command == kPeerLanGivenUp || message->command == kPeerWanGivenUp)) {
        if (message->command == kPeerLanGivenUp)
          LogError(__FILE__, __LINE__, u"重新获取外网地址\r\n");
        return PhaseEnd::kRestart;
      }
    }
    // The time is read again because the receive loop above may have waited.
    now = TransferNowMs();
    if (now - lastAck >= limits.silenceMs) return SendTimedOut(report);
    if (now - lastProgress >= limits.progressMs) {
      lastProgress = now;
      report.Running(acknowledged);
    }
  }
}

// Sends one part at a time and moves to the next number only when the current one is acknowledged;
// answers to other numbers are ignored. The sent count therefore covers acknowledged bytes only,
// and the end notice follows the answer to the last part.
PhaseEnd SendPartsStopWait(PeerLink& link, const QString& path, std::uint64_t size,
                           std::uint16_t endCommand, PhaseReport& report, std::uint32_t fileWord) {
  const TransferLimits limits = GetTransferLimits();
  FileHandle file(OpenForReading(path));
  if (file.Get() < 0) return OpenFailed(path, report);
  if (link.IsCancelled()) return PhaseEnd::kStopped;
  std::uint64_t sent = 0;
  std::uint32_t number = 1;
  std::int64_t lastProgress = TransferNowMs();
  PeerDatagram datagram;
  std::array<std::uint8_t, kPeerDataHeader + kPeerPartBytes> part;
  PartReader reader(file.Get());
  while (sent < size) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPeerPartBytes, size - sent));
    const auto data = reader.Next(want);
    if (data.size() != want) return ReadFailed(path, want, data.size(), report);
    const std::size_t length = BuildPeerDataPart(number, data, part.data(), fileWord);
    link.Send({part.data(), length});
    const std::int64_t firstSent = TransferNowMs();
    // Resends are due at fixed steps from the first sending. With a step of 500 ms they fall at
    // 500, 1000 and 1500 ms, however long each wait really took.
    std::int64_t threshold = firstSent + limits.stopWaitResendMs;
    for (bool acknowledged = false; !acknowledged;) {
      const std::int64_t now = TransferNowMs();
      // Waits in slices of at most 100 ms, and not at all once the resend is due. A threshold 250
      // ms away is reached in waits of about 100, 100 and 50 ms.
      const int waitMs = static_cast<int>(std::clamp<std::int64_t>(threshold - now, 0, 100));
      const PeerLink::Wait wait = link.Receive(waitMs, datagram);
      if (wait == PeerLink::Wait::kStopped) return PhaseEnd::kStopped;
      if (wait == PeerLink::Wait::kReceived) {
        const auto message = ReadPeerMessage(datagram.Span());
        if (!message) {
          link.NoteMalformed();
        } else if (message->command == kPeerDataAck && message->number == number &&
                   AnswersFile(*message, fileWord)) {
          acknowledged = true;
        } else if (message->command == kPeerProbe) {
          AnswerProbe(link, datagram);
        }
        continue;
      }
      // Measured from the first sending of this part, so resending it does not extend the limit.
      if (TransferNowMs() - firstSent >= limits.silenceMs) return SendTimedOut(report);
      if (TransferNowMs() >= threshold) {
        threshold += limits.stopWaitResendMs;
        link.Send({part.data(), length});
      }
    }
    sent += want;
    ++number;
    if (TransferNowMs() - lastProgress >= limits.progressMs) {
      lastProgress = TransferNowMs();
      report.Running(sent);
    }
    if (link.IsCancelled()) return PhaseEnd::kStopped;
  }
  link.Send(BuildPeerNotice(endCommand));
  report.Done(size, path);
  return PhaseEnd::kDone;
}

// Keeps answering after the file is complete. If the last acknowledgement was lost, the sender
// repeats its part, and without an answer it would time out on a file that has arrived. The wait
// ends at the sender's end message, on cancelling or when the linger time is over.
void Linger(PeerLink& link) {
  const std::int64_t end = TransferNowMs() + GetTransferLimits().lingerMs;
  PeerDatagram datagram;
  for (std::int64_t now = TransferNowMs(); now < end; now = TransferNowMs()) {
    // Capped so that the last wait does not run past the end: with 2500 ms left and nothing
    // arriving, the waits are 1000, 1000 and 500 ms.
    if (link.Receive(static_cast<int>(std::min<std::int64_t>(end - now, 1000)), datagram) !=
        PeerLink::Wait::kReceived) {
      if (link.IsCancelled()) return;
      continue;
    }
    const auto message = ReadPeerMessage(datagram.Span());
    if (!message) continue;
    if (message->command == kPeerEnd) return;
    if (message->command == kPeerData) {
      link.DeferTo(BuildPeerAck(kPeerDataAck, message->number), datagram.from);
    }
  }
}

// Receives one file in either sending style. Windowed parts may come in any order and are placed
// by number; otherwise only the next expected number is taken and appended. The name must have at
// least one component, because its last one is changed below.
PhaseEnd ReceiveFileParts(PeerLink& link, ReceiveFolder& folder, const QStringList& name,
                          std::uint64_t size, bool windowed, PhaseReport& report) {
  const TransferLimits limits = GetTransferLimits();
  QStringList partName = name;
  // Only the last component changes: the folder "a" with the file "b.txt" gives "a/b.txt.part".
  partName.back() += QStringLiteral(".part");
  const QString shownPath = folder.Path() + u'/' + name.join(u'/');
  FileHandle file(folder.CreateFile(partName));
  if (file.Get() < 0) {
    if (errno == ENOSPC) {
      report.Failed(QStringLiteral("磁盘空间不足，创建文件失败！"));
    } else {
      report.Failed(QStringLiteral("创建文件失败"));
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", shownPath, GetLastErrorText());
    }
    report.Refuse();
    return PhaseEnd::kFailed;
  }
  PartWriter writer(file.Get());
  // A failed write: the failure posted, the file closed.
  const auto writeFailed = [&] {
    // The error number is read before Close, which could overwrite it.
    const bool full = errno == ENOSPC;
    file.Close();
    if (full) {
      report.Failed(QStringLiteral("磁盘空间不足，接收失败"));
      report.Refuse();
    } else {
      report.Failed(QStringLiteral("文件写入失败"));
      LogError(__FILE__, __LINE__, u"文件写入失败\r\n");
    }
    return PhaseEnd::kFailed;
  };
  // Rounds up so that a short last part counts. If a part held 1000 bytes, a file of 2500 would
  // give (2500 + 999) / 1000 = 3 parts.
  const std::uint64_t blocks = (size + kPeerPartBytes - 1) / kPeerPartBytes;
  // One mark for each part already taken, needed only when parts can arrive out of order or
  // repeated within a window.
  std::vector<std::uint8_t> written(windowed ? blocks : 0, 0);
  std::uint64_t received = 0;
  std::uint32_t expected = 1;
  std::int64_t lastValid = TransferNowMs();
  std::int64_t lastProgress = lastValid;
  PeerDatagram datagram;
  for (;;) {
    if (link.IsCancelled()) break;
    // Each part is counted once, so this holds only when every byte has been taken. An empty file
    // passes at once and is created without any part.
    if (received >= size) {
      link.Flush();
      // The held bytes are written and the file closed before the renaming, so the final name does
      // not appear on a file that is still incomplete.
      if (!writer.Flush()) return writeFailed();
      file.Close();
      if (!folder.Rename(partName, name)) {
        report.Failed(QStringLiteral("文件写入失败"));
        LogError(__FILE__, __LINE__, u"文件写入失败\r\n");
        return PhaseEnd::kFailed;
      }
      report.Done(size, shownPath);
      Linger(link);
      return PhaseEnd::kDone;
    }
    // What arrived together is answered together; once nothing more waits, the answers go
    // first and the held bytes then, while the sender takes its answers.
    PeerLink::Wait wait = windowed ? link.Receive(0, datagram) : PeerLink::Wait::kTimedOut;
    // Without a window the wait starts out as timed out, so each pass goes straight to flushing
    // and then blocks for up to a second. That bound also lets the silence check below run when
    // nothing arrives.
    if (wait == PeerLink::Wait::kTimedOut) {
      link.Flush();
      if (!writer.Flush()) return writeFailed();
      wait = link.Receive(1000, datagram);
    }
    if (wait == PeerLink::Wait::kStopped) break;
    if (wait == PeerLink::Wait::kReceived) {
      const auto message = ReadPeerMessage(datagram.Span());
      if (!message) {
        link.NoteMalformed();
      } else if (message->command == kPeerProbe) {
        AnswerProbe(link, datagram);
      } else if (windowed &&
                 (message->command == kPeerLanGivenUp || message->command == kPeerWanGivenUp)) {
        if (message->command == kPeerLanGivenUp)
          LogError(__FILE__, __LINE__, u"重新获取外网地址\r\n");
        return PhaseEnd::kRestart;
      } else if (message->command == kPeerData) {
        link.SetPeer(datagram.from);
        // Windowed acknowledgements go together once nothing more waits; one part in
        // flight waits for its own at once.
        const auto ack = BuildPeerAck(kPeerDataAck, message->number);
        // A repeated part is answered again, because its first acknowledgement may have been lost
        // and the sender would otherwise go on resending it.
        if (windowed) {
          link.Defer(ack);
        } else {
          link.Send(ack);
        }
        const std::uint64_t p = message->number;
        const std::size_t n = message->data.size();
        bool take = false;
        if (windowed) {
          // Part numbers start at 1, every part but the last must be full, and the last must hold
          // exactly the rest. With 1000-byte parts and a size of 2500, part 3 must have 2500 - 2 *
          // 1000 = 500 bytes. The range is tested first because p - 1 then indexes the marks.
          const bool fits =
              p >= 1 && p <= blocks &&
              (p < blocks ? n == kPeerPartBytes : n == size - (p - 1) * kPeerPartBytes);
          // A repeated part that fits still shows that the sender is alive, so it restarts the
          // silence limit although its data is not taken.
          if (fits) lastValid = TransferNowMs();
          take = fits && written[p - 1] == 0;
          if (take) written[p - 1] = 1;
        } else if (p == expected && n <= size - received) {
          take = true;
          ++expected;
          lastValid = TransferNowMs();
        }
        if (take) {
          // Windowed parts go to the place their number gives, so part 3 of 1000-byte parts starts
          // at byte 2000. In the other style the parts come strictly in order, and the count
          // received so far is the offset.
          const std::uint64_t offset = windowed ? (p - 1) * kPeerPartBytes : received;
          if (!writer.Put(message->data, offset)) return writeFailed();
          received += n;
        }
      }
    }
    const std::int64_t now = TransferNowMs();
    if (received < size && now - lastProgress >= limits.progressMs) {
      lastProgress = now;
      report.Running(received);
    }
    if (now - lastValid > limits.silenceMs) {
      report.Failed(QStringLiteral("接收超时"));
      LogError(__FILE__, __LINE__, u"接收超时\r\n");
      return PhaseEnd::kFailed;
    }
  }
  // Both breaks out of the loop mean a stop, so the partial file is closed and then removed.
  file.Close();
  folder.Remove(partName);
  return PhaseEnd::kStopped;
}
