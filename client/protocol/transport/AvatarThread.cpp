/*
 * Downloads avatar pictures over a line-based TCP session and stores them in the user's folder.
 * Run connects, signs in, makes a pass for small pictures and, after a pause, one for big ones. In
 * each pass SyncDomain searches from the stored time and handles the entries found, saving their
 * times in setup.ini as it goes. Reply lines and picture bytes share the buffer m_input, so each
 * reply must be consumed exactly. SetLogin and AddDomain belong before the thread starts, because
 * Run reads their values without a lock.
 */
#include "AvatarThread.h"

#include <QDir>
#include <QFile>

#include <charconv>
#include <chrono>

#include "AppPaths.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "FileCook.h"
#include "Log.h"
#include "NoticeRecords.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "SessionPaths.h"

std::atomic<bool> AvatarThreadRunning{false};

namespace {

constexpr std::size_t kMaxLine = 1023;

// The decimal number at the start of the text (0 when there is none).
std::uint32_t NumberAt(const QByteArray& text, qsizetype from) {
  // The start may lie past the end: for a bare "* avatar get" of 12 characters GetAvatar passes
  // 13.
  if (from >= text.size()) return 0;
  std::uint32_t value = 0;
  // Parsing stops at the first non-digit, so "42 time:7" gives 42. Without a digit, or on
  // overflow, the value stays 0.
  std::from_chars(text.constData() + from, text.constData() + text.size(), value);
  return value;
}

// "* id:<id> time:<time>"; nothing when the line does not match.
std::optional<AvatarEntry> ParseEntry(const QByteArray& line) {
  static const QByteArray idTag("* id:");
  static const QByteArray timeTag(" time:");
  if (!line.startsWith(idTag)) return std::nullopt;
  const qsizetype timeAt = line.indexOf(timeTag);
  if (timeAt < 0) return std::nullopt;
  // In "* id:42 time:7" the id is read from position 5; the time tag is found at 7 and its number
  // read from 13.
  return AvatarEntry{NumberAt(line, idTag.size()), NumberAt(line, timeAt + timeTag.size())};
}

}  // namespace

CAvatarThread::CAvatarThread() = default;

CAvatarThread::~CAvatarThread() {
  // Run has several early returns; clearing the flag here covers them all.
  AvatarThreadRunning = false;
}

void CAvatarThread::SetLogin(const QString& account, const QString& passwordDigest) {
  m_account = account;
  m_passwordDigest = passwordDigest;
}

void CAvatarThread::AddDomain(const QString& domain) {
  m_domains.append(domain);
}

void CAvatarThread::Stop() {
  {
    std::lock_guard lock(m_pauseMutex);
    // Set under the pause mutex so that the timed wait in Run cannot miss it. The socket is
    // stopped too, since the thread may be waiting there instead.
    m_bStop = true;
  }
  m_pauseWake.notify_all();
  m_socket.Stop();
}

bool CAvatarThread::Connect() {
  sockaddr_in address{};
  // A preset server address wins; otherwise the login server's address is combined with the
  // configured avatar port.
  if (m_server) {
    address = *m_server;
  } else {
    const auto main = CCommunicate::Main();
    if (!main) return false;
    const int port =
        ProfileIni::GetInt(AppPaths::DataFileWithDefault(QStringLiteral("conf/server.ini")),
                           QStringLiteral("kiv"), QStringLiteral("AvatarPort"), 12010);
    ServerEndpoint endpoint = main->Servers().login;
    endpoint.port = static_cast<std::uint16_t>(port);
    if (endpoint.address == 0) return false;
    address = endpoint.SocketAddress();
  }
  if (!m_socket.Create(CSocketEx::kStream)) return false;
  return m_socket.Connect(address) == 0;
}

bool CAvatarThread::SendLine(const QString& line) {
  const QByteArray bytes = line.toUtf8() + "\r\n";
  // A partly sent line counts as a failure.
  return m_socket.Send(bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
}

bool CAvatarThread::Receive() {
  // The silence limit applies to each wait, not to a whole download, so a slow transfer goes on as
  // long as data keeps arriving.
  if (m_bStop || m_socket.WaitReadable(m_silenceMs) != 1) return false;
  char buffer[4096];
  const long got = m_socket.RecvFrom(buffer, sizeof buffer);
  if (got <= 0) return false;
  // One read may bring several lines, or a line and the start of a picture; what the caller does
  // not use stays in the buffer.
  m_input.append(buffer, static_cast<qsizetype>(got));
  return true;
}

// Returns nothing for an overlong line, silence, a closed connection or a stop alike; callers
// cannot tell these apart.
std::optional<QByteArray> CAvatarThread::ReadLine() {
  for (;;) {
    const qsizetype end = m_input.indexOf('\n');
    if (end >= 0) {
      if (static_cast<std::size_t>(end) > kMaxLine) return std::nullopt;
      QByteArray line = m_input.left(end);
      m_input.remove(0, end + 1);
      if (line.endsWith('\r')) line.chop(1);
      return line;
    }
    // Without this limit, input that never contains a newline would grow the buffer without end.
    if (static_cast<std::size_t>(m_input.size()) > kMaxLine || !Receive()) return std::nullopt;
  }
}

// False means only that the request could not be sent. A missing database or a broken-off list
// still returns true, with the entries gathered so far.
bool CAvatarThread::SearchAvatars(std::uint32_t time, const QString& domain) {
  const QString request = domain.isEmpty()
                              ? QStringLiteral("avatar search %1").arg(time)
                              : QStringLiteral("avatar search %1 %2").arg(domain).arg(time);
  if (!SendLine(request)) return false;
  // The first line ("*avatar list") is not an entry; a search cut short still keeps the
  // entries that arrived.
  const auto first = ReadLine();
  if (!first || *first == "* avatar db file not exists") return true;
  while (const auto line = ReadLine()) {
    if (*line == "*ok avatar search done") break;
    if (const auto entry = ParseEntry(*line); entry && entry->id != 0) m_entries.push_back(*entry);
  }
  return true;
}

// Id 42 gives "avatar_42" for the small picture and "avatar_42_big" for the big one, without an
// extension.
QString CAvatarThread::PicturePath(std::uint32_t id, bool big) const {
  return m_userFolder + QStringLiteral("/avatar/avatar_%1%2")
                            .arg(id)
                            .arg(big ? QLatin1String("_big") : QLatin1String());
}

std::uint32_t CAvatarThread::ReadTime(const QString& domain, bool big) const {
  const QString file = m_userFolder + QStringLiteral("/setup.ini");
  // An empty domain stands for the own one, kept under fixed keys in section "avatar"; other
  // domains are keys in a section of their own per size. WriteTime must use the same layout.
  if (domain.isEmpty())
    return static_cast<std::uint32_t>(
        ProfileIni::GetInt(file, QStringLiteral("avatar"),
                           big ? QStringLiteral("big_time") : QStringLiteral("time"), 0));
  return static_cast<std::uint32_t>(ProfileIni::GetInt(
      file, big ? QStringLiteral("big_avatartime") : QStringLiteral("avatartime"), domain, 0));
}

void CAvatarThread::WriteTime(const QString& domain, bool big, std::uint32_t time) const {
  const QString file = m_userFolder + QStringLiteral("/setup.ini");
  const QString value = QString::number(time);
  if (domain.isEmpty())
    ProfileIni::WriteString(file, QStringLiteral("avatar"),
                            big ? QStringLiteral("big_time") : QStringLiteral("time"), value);
  else
    ProfileIni::WriteString(
        file, big ? QStringLiteral("big_avatartime") : QStringLiteral("avatartime"), domain, value);
}

// False makes SyncDomain give up the rest of this domain; true lets it go on to the next entry.
bool CAvatarThread::GetAvatar(const QString& domain, const AvatarEntry& entry, bool big) {
  if (!SendLine(QString::fromLatin1(big ? "avatar getbig %1" : "avatar get %1").arg(entry.id)))
    return false;
  const auto first = ReadLine();
  static const QByteArray getTag("* avatar get");
  if (!first || !first->startsWith(getTag)) return false;
  // The extra 1 skips the space after the tag: "* avatar get 5120" gives 5120. A size of 0 means
  // no picture data follows, so no file is opened.
  const std::uint32_t size = NumberAt(*first, getTag.size() + 1);
  if (size > kMaxAvatarBytes) return false;
  // Small and big downloads share this name, which works because they run one after the other.
  const QString temp = m_userFolder + QStringLiteral("/avatar/bak_avatar_%1").arg(entry.id);
  if (size != 0) {
    CFileCook file(QStringLiteral("磁盘空间不足，无法完成操作！"));
    if (!file.Open(temp, CFileCook::modeCreate | CFileCook::modeWrite | CFileCook::typeBinary)) {
      LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", temp, GetLastErrorText());
      return false;
    }
    std::uint32_t written = 0;
    while (written < size) {
      if (m_input.isEmpty() && !Receive()) return false;  // the partial download stays
      // Bytes beyond the picture belong to the closing line and must stay in the buffer. For a
      // size of 5000 with 4096 written, a further 921 bytes yield 904 for the file and leave the
      // 17 of "* avatar get ok" with its line end.
      const auto take = std::min<qsizetype>(m_input.size(), size - written);
      file.Write(m_input.constData(), static_cast<UINT>(take));
      m_input.remove(0, take);
      written += static_cast<std::uint32_t>(take);
      // Comparing the length after every write catches data that did not reach the file.
      if (file.GetLength() != static_cast<std::int64_t>(written)) {
        file.Close();
        QFile::remove(temp);
        return false;
      }
    }
    file.Close();
  }
  // The old picture is replaced only after the server confirms the end of the transfer.
  const auto done = ReadLine();
  if (!done || *done != "* avatar get ok") return false;
  const QString target = PicturePath(entry.id, big);
  if (size != 0) {
    // QFile::rename does not overwrite, so the old picture must be removed first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
      QFile::remove(temp);
      return true;
    }
    PostToWindow(GetMainWindowHandle(), kMsgAvatarChanged, big ? 1 : 0,
                 static_cast<LPARAM>(entry.id));
  }
  // Saved only once the picture is in place, so a download that breaks off earlier leaves the
  // previous search time.
  WriteTime(domain, big, entry.time);
  // A changed small picture makes the stored big one stale. Only a big picture that has just been
  // stored is spared.
  if (!big || size == 0) QFile::remove(PicturePath(entry.id, true));
  return true;
}

// The two domains differ for the own one: the big pass names it in the search, while its time is
// still kept under the empty name.
void CAvatarThread::SyncDomain(const QString& searchDomain, const QString& timeDomain, bool big) {
  m_entries.clear();
  if (!SearchAvatars(ReadTime(timeDomain, big), searchDomain)) return;
  for (const AvatarEntry& entry : m_entries) {
    if (m_bStop) return;
    const auto index = m_avatarIndexes.find(entry.id);
    // Only ids indexed as having their own picture are downloaded. For others the time is recorded
    // and any big picture removed.
    if (entry.id != 0 && index != m_avatarIndexes.end() && index->second == kOwnPicture) {
      if (!GetAvatar(timeDomain, entry, big)) return;
    } else {
      WriteTime(timeDomain, big, entry.time);
      QFile::remove(PicturePath(entry.id, true));
    }
  }
}

void CAvatarThread::SyncAvatars(bool big) {
  // Takes the part after the last "@"; an account without one gives the whole account.
  const QString ownDomain = m_account.section(QLatin1Char('@'), -1);
  // The small pass never names the own domain; the big pass always does.
  SyncDomain(big ? ownDomain : QString(), QString(), big);
  for (const QString& domain : m_domains) {
    if (m_bStop) return;
    SyncDomain(domain, domain, big);
  }
}

void CAvatarThread::Run() {
  m_userFolder = SessionPaths::UserFolder();
  if (m_userFolder.isEmpty()) return;
  // The folder must exist before GetAvatar opens its temporary file there.
  QDir().mkpath(m_userFolder + QStringLiteral("/avatar"));
  if (!Connect()) return;
  const auto greeting = ReadLine();
  if (!greeting || *greeting != "connect success") return;
  if (!SendLine(QStringLiteral("sevo_login %1 %2").arg(m_account, m_passwordDigest))) return;
  const auto login = ReadLine();
  if (!login || *login != "* login success") return;
  SyncAvatars(false);
  {
    std::unique_lock lock(m_pauseMutex);
    // Returns true as soon as a stop is requested, and false after the full pause, when the big
    // pass begins.
    if (m_pauseWake.wait_for(lock, std::chrono::milliseconds(m_pauseMs),
                             [this] { return m_bStop.load(); }))
      return;
  }
  SyncAvatars(true);
  m_socket.Close();
}
