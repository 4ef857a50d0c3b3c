#pragma once
// The data phases of a peer transfer, after the path to the peer is open (PeerLink): the
// windowed phase on a direct path (up to 40 parts of 1400 bytes in flight, each acknowledged
// and placed by its number) and the stop-and-wait phase through the file relay (one part at a
// time). The same phases move a single file and each file of a folder; the differences are in
// PartSendStyle and in the report.

#include <QString>
#include <QStringList>

#include <cstdint>

class PeerLink;
class ReceiveFolder;

enum class PhaseEnd { kDone, kFailed, kStopped, kRestart };

// How a phase reports; the transfer thread turns it into its posted messages.
class PhaseReport {
 public:
  virtual ~PhaseReport() = default;
  // Every progress tick while the phase runs: the bytes of this file so far.
  virtual void Running(std::uint64_t bytes) = 0;
  // The file is complete (receiving: under its final path).
  virtual void Done(std::uint64_t size, const QString& finalPath) = 0;
  virtual void Failed(const QString& text) = 0;
  // The receiver cannot create or fill the file: tells the peer's side through the service.
  virtual void Refuse() = 0;
};

struct PartSendStyle {
  int resendMs = 2000;            // a windowed part unacknowledged this long is resent
  int waitMs = 10;                // the longest wait for a datagram per pass
  std::uint16_t endCommand = 40;  // after the last acknowledgement (46 in a folder)
  bool restartsOnNotices = true;  // a 48 or 49 starts the phase again
  std::uint32_t file = 0;         // the parts' file word (BuildPeerDataPart)
};

// Sends the file's data; the log lines go under logSource.
PhaseEnd SendPartsWindowed(PeerLink& link, const QString& path, std::uint64_t size,
                           const PartSendStyle& style, PhaseReport& report);
PhaseEnd SendPartsStopWait(PeerLink& link, const QString& path, std::uint64_t size,
                           std::uint16_t endCommand, PhaseReport& report, std::uint32_t file = 0);

// Receives one file into "<name>.part" below the folder and renames it to its name when
// complete (an empty file too); then lingers, answering late parts until a 40 or the linger
// time. windowed: the parts go to their own places and 48 or 49 restart the phase;
// otherwise only the expected part is taken.
PhaseEnd ReceiveFileParts(PeerLink& link, ReceiveFolder& folder, const QStringList& name,
                          std::uint64_t size, bool windowed, PhaseReport& report);

// Answers late data parts with their acknowledgement for the linger time, until a 40.
void Linger(PeerLink& link);
