/*
 * Records unfinished transfers in a SQLite table and mirrors the attachment rows in a map. Load
 * rebuilds the map from the rows and hands pending work to the two queues; from then on Find reads
 * only the map, while completions and give-ups change the rows, the map or both and then tell
 * windows or the audio worker. Offline downloads are kept, dropped and listed through the rows
 * alone. Statements get their connection from Database, which opens the file on demand, and the
 * helpers ending in Locked expect the caller to hold the mutex.
 */
#include "FileDb.h"

#include <arpa/inet.h>

#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "AudioThread.h"
#include "ConnectionMessages.h"
#include "FeedPictureWindows.h"
#include "Log.h"
#include "SessionPaths.h"
#include "Sqlite.h"

namespace {

constexpr std::int64_t kDownloadAge = 86400;    // a day
constexpr std::int64_t kUploadAge = 5 * 86400;  // five days

// The owner and picture id of a download's file name "<owner>_<picture>", after its last
// separator.
std::optional<std::pair<std::uint32_t, std::uint32_t>> DownloadKey(const QString& fileName) {
  // Both separators are looked for, so either path style works. "/pics/12_34.jpg" gives the name
  // "12_34.jpg", split at its first underscore into owner 12 and picture 34; what follows the
  // digits is ignored.
  const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
  const QString name = fileName.mid(slash + 1);
  const qsizetype underscore = name.indexOf(u'_');
  if (underscore < 0) return std::nullopt;
  // "%d_%d": leading digits of each half.
  const auto leadingNumber = [](QStringView text) -> std::optional<std::uint32_t> {
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
      ++digits;
    bool ok = false;
    const std::uint32_t value = text.left(digits).toUInt(&ok);
    // toUInt fails on an empty run of digits and on a value above 32 bits, so "a_5" yields no key.
    return ok ? std::optional(value) : std::nullopt;
  };
  const auto owner = leadingNumber(QStringView(name).left(underscore));
  const auto picture = leadingNumber(QStringView(name).mid(underscore + 1));
  if (!owner || !picture) return std::nullopt;
  return std::pair(*owner, *picture);
}

}  // namespace

CFileDb::CFileDb(QString databasePath, AttachmentClock clock)
    : m_databasePath(std::move(databasePath)), m_clock(std::move(clock)) {}

CFileDb::~CFileDb() = default;

CFileDb& CFileDb::Instance() {
  static CFileDb table;
  return table;
}

// Worked out afresh on each call, since the user's folder can change between statements. An empty
// result means there is no database to use, and Database then returns null.
QString CFileDb::DatabasePath() const {
  if (!m_databasePath.isEmpty()) return m_databasePath;
  const QString folder = SessionPaths::UserFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/file.db");
}

CSqlite* CFileDb::Database() {
  const QString path = DatabasePath();
  if (path.isEmpty()) return nullptr;
  // A changed path falls through to a new connection, and replacing m_db closes the old one. The
  // returned pointer is therefore good only under the lock and until the next call that may reopen
  // or reset m_db.
  if (m_db && path == m_openPath) return m_db.get();
  m_db = std::make_unique<CSqlite>();
  m_openPath = path;
  if (m_db->Open(path) != 0) {
    // With m_db empty the path comparison above cannot match, so the next statement tries to open
    // the file again.
    m_db.reset();
    return nullptr;
  }
  // The workers write a row per picture: with a write-ahead journal each is one append, not a
  // journal file made, written and removed again. Without it the table still works.
  if (m_db->Execute(QStringLiteral("PRAGMA journal_mode = WAL;")) != 0)
    LogError(__FILE__, __LINE__, u"file.db keeps its rollback journal\r\n");
  return m_db.get();
}

bool CFileDb::Run(const QString& sql, std::initializer_list<SqlValue> params) {
  CSqlite* db = Database();
  if (!db) return false;
  const int rc = db->Execute(sql, params);
  // SQLite's done code, 101, counts as success beside 0. A statement that matches no row succeeds
  // too.
  if (rc == 0 || rc == 101) return true;
  m_db.reset();  // opened afresh for the next statement
  return false;
}

void CFileDb::Load(CAttachmentRecvList& downloads, CAttachmentSendList& uploads) {
  const std::lock_guard lock(m_mutex);
  // Cleared before the file is opened, so entries of a previous user do not linger when the new
  // file is missing or unreadable.
  m_files.clear();
  CSqlite* opened = Database();
  if (!opened) return;
  CSqlite& db = *opened;
  if (db.ExecuteQuery(QStringLiteral("select * from file")) != 0) {
    m_db.reset();
    return;
  }
  const std::int64_t now = m_clock();
  while (db.NextRow() == 0) {
    const QString fileName = db.GetText(QStringLiteral("filename"));
    Entry entry{db.GetInt(QStringLiteral("filetype")), db.GetInt(QStringLiteral("downtype")),
                db.GetInt(QStringLiteral("addtime"))};
    // A conversation's offline file is no attachment: the conversation offers it again.
    if (entry.filetype == kOfflineFile) continue;
    if (entry.downtype == kDownloadPending) {
      // The limit itself still counts: a row added at 1000 is queued up to 87400 and given up from
      // 87401. Only the map entry changes, so the row is judged again at the next Load.
      if (entry.addtime + kDownloadAge >= now) {
        if (const auto key = DownloadKey(fileName)) {
          AttachmentRecvEntry queued;
          queued.item = AttachmentItem{key->first, key->second, 0, fileName};
          downloads.Retry(std::move(queued));
        }
      } else {
        entry.downtype = kDownloadGivenUp;
      }
    } else if (entry.downtype == kUploadPending) {
      if (entry.addtime + kUploadAge >= now) {
        // The text reads sender, picture, then one or more receivers: "7,15,100,200" is picture 15
        // from 7 to 100 and 200. Fewer than three parts cannot name a receiver.
        const QStringList parts = db.GetText(QStringLiteral("tostring")).split(u',');
        if (parts.size() >= 3 && QFileInfo::exists(fileName)) {
          AttachmentSendItem queued;
          queued.upload.senderId = parts[0].toUInt();
          queued.upload.pictureId = parts[1].toUInt();
          // Only the receivers are put into network byte order; the sender and picture ids stay in
          // host order.
          for (qsizetype i = 2; i < parts.size(); ++i)
            queued.upload.receivers.push_back(htonl(parts[i].toUInt()));
          queued.upload.localPath = fileName;
          queued.upload.uploadKind = 1;
          uploads.Add(std::move(queued));
        }
      } else {
        entry.downtype = kUploadGivenUp;
      }
    }
    // If several rows share a file name, the last one read decides the map entry.
    m_files[fileName] = entry;
  }
  db.Finalize();
}

void CFileDb::Add(const QString& fileName, int downtype, int filetype, std::int32_t addtime,
                  const QString& tostring) {
  const std::lock_guard lock(m_mutex);
  // The map is set whether or not the row can be written, so Find knows the file for this run even
  // without a database.
  m_files[fileName] = Entry{filetype, downtype, addtime};
  Insert(addtime, fileName, downtype, filetype, tostring);
}

bool CFileDb::Insert(std::int32_t addtime, const QString& fileName, int downtype, int filetype,
                     const QString& tostring) {
  const std::int64_t time = addtime != 0 ? addtime : static_cast<std::int64_t>(m_clock());
  // Without a text the column is left out of the statement, so it takes the table's default
  // instead of an empty string.
  if (!tostring.isEmpty()) {
    return Run(QStringLiteral("INSERT  INTO file (filename,downtype,filetype,addtime,tostring) "
                              "VALUES(?,?,?,?,?)"),
               {fileName, downtype, filetype, time, tostring});
  }
  return Run(QStringLiteral("INSERT  INTO file (filename,downtype,filetype,addtime) "
                            "VALUES(?,?,?,?)"),
             {fileName, downtype, filetype, time});
}

void CFileDb::SetDownType(const QString& fileName, int downtype) {
  const std::lock_guard lock(m_mutex);
  SetDownTypeLocked(fileName, downtype);
}

void CFileDb::SetDownTypeLocked(const QString& fileName, int downtype) {
  Run(QStringLiteral("UPDATE file set downtype = ? WHERE filename=?"), {downtype, fileName});
}

void CFileDb::Delete(const QString& fileName) {
  const std::lock_guard lock(m_mutex);
  DeleteLocked(fileName);
}

void CFileDb::DeleteLocked(const QString& fileName) {
  // A DELETE that finds no row also succeeds, so an entry that lives only in the map can still be
  // removed.
  if (Run(QStringLiteral("DELETE from file WHERE filename=?"), {fileName})) m_files.erase(fileName);
}

int CFileDb::Find(const QString& fileName) const {
  const std::lock_guard lock(m_mutex);
  const auto found = m_files.find(fileName);
  return found == m_files.end() ? 0 : found->second.downtype;
}

void CFileDb::OnDownloadFinished(const QString& fileName) {
  const std::lock_guard lock(m_mutex);
  // Copied out before DeleteLocked erases the entry. A file the map does not know keeps 0 and is
  // announced as a picture.
  int filetype = 0;
  if (const auto found = m_files.find(fileName); found != m_files.end()) {
    filetype = found->second.filetype;
    DeleteLocked(fileName);
  }
  if (filetype == 1 || filetype == 2) {
    AudioQueueAdd(filetype, fileName);
    return;
  }
  NotifyClipWindows(kMsgPictureFetched, fileName, true);
  NotifyFeedPictureWindows(fileName);
}

void CFileDb::OnDownloadGivenUp(const QString& fileName) {
  const std::lock_guard lock(m_mutex);
  int filetype = 0;
  if (const auto found = m_files.find(fileName); found != m_files.end()) {
    filetype = found->second.filetype;
    found->second.downtype = kDownloadGivenUp;
  }
  // Clips fail without a message here; their map entry still turns to given up, which Find then
  // reports. An unknown file counts as a picture.
  if (filetype == 0) NotifyClipWindows(kMsgPictureFetched, fileName, false);
}

void CFileDb::OnUploadFinished(const QString& fileName) {
  const std::lock_guard lock(m_mutex);
  if (m_files.contains(fileName)) DeleteLocked(fileName);
}

void CFileDb::GiveUp(const QString& fileName, int givenUpState) {
  const std::lock_guard lock(m_mutex);
  SetDownTypeLocked(fileName, givenUpState);
  // SetDownTypeLocked writes only the rows, so the map is changed here. A file without an entry
  // gets none.
  if (const auto found = m_files.find(fileName); found != m_files.end())
    found->second.downtype = givenUpState;
}

void CFileDb::KeepOfflineDownload(const OfflineDownload& download) {
  const std::lock_guard lock(m_mutex);
  // Sender 5, file 9, 2048 bytes, a chosen name, no group, creator 0 and chat 77 become
  // "5,9,2048,1,0,0,77". OfflineDownloads reads the fields back by position, so both places must
  // change together.
  const QString fields = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                             .arg(download.senderId)
                             .arg(download.fileId)
                             .arg(download.size)
                             .arg(download.nameChosen ? 1 : 0)
                             .arg(download.group ? 1 : 0)
                             .arg(download.creatorId)
                             .arg(download.chatId);
  // The insert runs only after the delete succeeded, so a failed delete cannot lead to two rows
  // for one partial file. The filetype condition spares an attachment row of the same name.
  if (!Run(QStringLiteral("DELETE from file WHERE filename=? and filetype=?"),
           {download.partialPath, kOfflineFile}) ||
      !Insert(download.addtime, download.partialPath, kDownloadPending, kOfflineFile, fields)) {
    LogError(__FILE__, __LINE__, u"offline download %u of %u not kept\r\n", download.fileId,
             download.senderId);
  }
}

void CFileDb::DropOfflineDownload(const QString& partialPath) {
  const std::lock_guard lock(m_mutex);
  if (!Run(QStringLiteral("DELETE from file WHERE filename=? and filetype=?"),
           {partialPath, kOfflineFile})) {
    LogError(__FILE__, __LINE__, u"kept offline download not dropped\r\n");
  }
}

std::vector<CFileDb::OfflineDownload> CFileDb::OfflineDownloads() {
  const std::lock_guard lock(m_mutex);
  std::vector<OfflineDownload> downloads;
  CSqlite* opened = Database();
  if (!opened) return downloads;
  CSqlite& db = *opened;
  // Rowid order follows insertion, so a download kept again moves to the end of the list.
  if (db.ExecuteQuery(
          QStringLiteral(
              "select filename,addtime,tostring from file where filetype=? order by rowid"),
          {kOfflineFile}) != 0) {
    m_db.reset();
    return downloads;
  }
  while (db.NextRow() == 0) {
    const QStringList fields = db.GetTextAt(2).split(u',');
    std::vector<std::uint64_t> numbers;
    bool numeric = fields.size() == 7;
    for (const QString& field : fields) {
      bool ok = false;
      numbers.push_back(field.toULongLong(&ok));
      numeric = numeric && ok;
    }
    OfflineDownload download;
    download.partialPath = db.GetTextAt(0);
    const auto isId = [&](std::size_t i) { return numbers[i] <= UINT32_MAX; };
    // numeric has to be tested first: it is true only for exactly seven numeric fields, which
    // makes the indexes used by isId valid. The size, field 2, may exceed 32 bits and is not
    // checked as an id.
    if (!numeric || download.partialPath.isEmpty() || !isId(0) || !isId(1) || !isId(5) ||
        !isId(6)) {
      LogError(__FILE__, __LINE__, u"a kept offline download does not read as one\r\n");
      continue;
    }
    download.senderId = static_cast<std::uint32_t>(numbers[0]);
    download.fileId = static_cast<std::uint32_t>(numbers[1]);
    download.size = numbers[2];
    download.nameChosen = numbers[3] != 0;
    download.group = numbers[4] != 0;
    download.creatorId = static_cast<std::uint32_t>(numbers[5]);
    download.chatId = static_cast<std::uint32_t>(numbers[6]);
    download.addtime = db.GetIntAt(1);
    downloads.push_back(std::move(download));
  }
  db.Finalize();
  return downloads;
}
