#pragma once
// The avatar server client. Contacts who use a picture of their own (avatar index 10000)
// keep it on the avatar server. After the contact list has been loaded the main window
// starts one CAvatarThread: it connects to the avatar server (the signed-in server's address,
// conf/server.ini [kiv] AvatarPort, default 12010; through the proxy when one is set), signs
// in with one text line, asks which pictures changed since the last synchronisation, fetches
// each into <user folder>/avatar, records the synchronisation time in the user's setup.ini
// and tells the main window (3072: wparam 1 big / 0 small, lparam the contact id). Two
// passes: the small pictures, then (after a pause of 3 s) the big ones, each over the own
// domain and then every further domain of the organisation.
//
// The protocol is line-oriented UTF-8 text, every line ending in CR LF:
//   server: "connect success"              client: "sevo_login <account> <digest>"
//   server: "* login success"
//   client: "avatar search [<domain> ]<time>"
//   server: "*avatar list", "* id:<id> time:<time>" ..., "*ok avatar search done"
//           (or "* avatar db file not exists")
//   client: "avatar get <id>" / "avatar getbig <id>"
//   server: "* avatar get <size>", exactly <size> picture bytes, "* avatar get ok"
// The picture bytes are read as raw bytes, exactly the announced number, never as text.
// Silence of 30 s ends the exchange in progress; failures end the thread without a word.
//
// Synchronisation times (setup.ini of the user folder): [avatar] time and big_time for the
// own domain, [avatartime] / [big_avatartime] keyed by the domain name for further domains.

#include <netinet/in.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "SocketEx.h"
#include "Thread.h"

// Set by the creator before it creates the thread; cleared by the thread's destructor. No
// second thread is created while it is set.
extern std::atomic<bool> AvatarThreadRunning;

struct AvatarEntry {
  std::uint32_t id = 0;
  std::uint32_t time = 0;
};

class CAvatarThread : public CThread {
 public:
  static constexpr std::int32_t kOwnPicture = 10000;

  CAvatarThread();
  ~CAvatarThread() override;

  void SetLogin(const QString& account, const QString& passwordDigest);
  void AddDomain(const QString& domain);
  // Another server than the signed-in one's address and the configured port (tests).
  void SetServer(const sockaddr_in& address) { m_server = address; }
  // Shorter waits (tests): silence that ends an exchange, pause between the passes.
  void SetTimeouts(int silenceMs, int pauseMs) {
    m_silenceMs = silenceMs;
    m_pauseMs = pauseMs;
  }

  // Contact id → avatar index, filled by the creator before Start.
  std::map<std::uint32_t, std::int32_t> m_avatarIndexes;

 protected:
  void Run() override;
  void Stop() override;

 private:
  bool Connect();
  bool SendLine(const QString& line);
  // Appends what arrives within the silence time to the input; false on silence, end or error.
  bool Receive();
  // The next line without its CR LF; nothing when receiving ends first or it exceeds 1023 bytes.
  std::optional<QByteArray> ReadLine();
  bool SearchAvatars(std::uint32_t time, const QString& domain);
  bool GetAvatar(const QString& domain, const AvatarEntry& entry, bool big);
  void SyncAvatars(bool big);
  void SyncDomain(const QString& searchDomain, const QString& timeDomain, bool big);
  std::uint32_t ReadTime(const QString& domain, bool big) const;
  void WriteTime(const QString& domain, bool big, std::uint32_t time) const;
  QString PicturePath(std::uint32_t id, bool big) const;

  CSocketEx m_socket;
  QString m_account;
  QString m_passwordDigest;
  std::vector<AvatarEntry> m_entries;
  QStringList m_domains;
  QString m_userFolder;
  QByteArray m_input;
  std::optional<sockaddr_in> m_server;
  int m_silenceMs = 30000;
  int m_pauseMs = 3000;
  std::mutex m_pauseMutex;
  std::condition_variable m_pauseWake;
};
