#pragma once
// The client of the attachment server: one TCP connection (through the configured proxy when
// there is one), a login, then any number of uploads and downloads in sequence. Pictures and
// clips of chat messages and feed posts are named on that server by two numbers, the owner's
// user id and the picture id. Each attachment worker owns one object at a time; only Stop may
// be called from another thread.
//
// Every receive waits at most one second: a server that stalls longer fails the transfer, and
// a download resumes after the bytes already on disk at its next attempt.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "SocketEx.h"

class TransferCancel;

class CAttachment {
 public:
  // Results of SendFile besides 0, -1 and the server's refusals 2, 3 and 10.
  static constexpr int kFileMissing = -2;  // the local file cannot be opened
  static constexpr int kFileTooLarge = -3;  // over 4 GiB: the size field has 32 bits
  // The client code of the workers' login.
  static constexpr std::uint32_t kClientCode = 9;

  CAttachment();
  ~CAttachment();
  CAttachment(const CAttachment&) = delete;
  CAttachment& operator=(const CAttachment&) = delete;

  // Connects to a dotted IPv4 address or a host name: 0 when connected, 1 when not.
  int Connect(const QString& host, std::uint16_t port);
  // The login answer's result (0 accepted), or -1 when the request or answer fell short.
  int Login(const QString& account, const QString& digest, std::uint32_t clientCode);
  // Uploads a local file; receivers are in network byte order. 0 done (also when the server
  // already holds the whole file), -1 failed, kFileMissing, kFileTooLarge, or the server's
  // refusal 2 (size limit), 3 (verification) or 10.
  int SendFile(const std::vector<std::uint32_t>& receivers, const QString& path,
               std::uint32_t pictureId, std::uint32_t ownerId, std::uint16_t kind);
  // Downloads into path (empty: "<user folder>/recvpic/<owner>_<picture>"), resuming after the
  // bytes already there. 0 complete, -1 failed, or the server's code 1 or 4 (not there), 2
  // (bad start: the local file is emptied for the next attempt) or 10.
  int RecvFile(std::uint32_t ownerId, std::uint32_t pictureId, const QString& path);

  // The whole buffer out in pieces of at most 64 KiB: the length, or 0 on failure.
  long SendAll(const void* buffer, long length);
  // Receives until length bytes arrived or a receive ends: the count received.
  long RecvAll(void* buffer, long length);

  // Lets a cancel flag wake this connection's waits (null: none).
  void AttachCancel(TransferCancel* cancel);

  static QString DefaultPath(std::uint32_t ownerId, std::uint32_t pictureId);

 private:
  bool m_loggedIn = false;
  std::unique_ptr<CSocketEx> m_socket;
  TransferCancel* m_cancel = nullptr;
};
