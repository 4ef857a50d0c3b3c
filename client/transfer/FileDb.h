#pragma once
// The local file table: which chat pictures and clips are still to be downloaded from or
// uploaded to the attachment server, per signed-in user and across runs. Two layers: the table
// `file` of the user's file.db (every value bound) and an in-memory map of the same rows that
// every thread consults under one lock. The file stays open between statements, under that
// lock (opening a keyed file costs milliseconds, and a picture arrives in less); it is opened
// again when the signed-in user's folder changes or a statement failed.
//
// The message views ask whether a picture is still on its way (Find), the attachment workers
// report completions, and at sign-in Load puts unfinished work back into the attachment
// queues. The offline files a conversation downloads are kept in the same table (filetype 3,
// the partial file's path as file name) from their first byte until they are whole or can
// never be, so that the next sign-in offers to go on with them. Lock order: this table's lock
// first, then a queue's or the audio worker's; nothing called under it calls back in.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "AttachmentQueues.h"
#include "SqlValue.h"
#include "Sqlite.h"

class CFileDb {
 public:
  // The states (downtype); 3 and 4 live only in the map, except for uploads whose file is gone.
  static constexpr int kDownloadPending = 1;
  static constexpr int kUploadPending = 2;
  static constexpr int kDownloadGivenUp = 3;
  static constexpr int kUploadGivenUp = 4;

  // The filetype of a conversation's offline-file download.
  static constexpr int kOfflineFile = 3;

  struct Entry {
    int filetype = 0;  // 0 picture, 1 voice clip, 2 video clip, 3 offline file
    int downtype = 0;
    std::int32_t addtime = 0;
    bool operator==(const Entry&) const = default;
  };

  // databasePath empty: the signed-in user's file.db; clock: seconds since 1970.
  explicit CFileDb(QString databasePath = {}, AttachmentClock clock = AttachmentNow);
  ~CFileDb();
  CFileDb(const CFileDb&) = delete;
  CFileDb& operator=(const CFileDb&) = delete;

  // Empties the map and reads every row: downloads younger than a day are queued again
  // (Retry), uploads younger than five days whose file still exists likewise (Add); older
  // rows are marked given up in the map.
  void Load(CAttachmentRecvList& downloads, CAttachmentSendList& uploads);
  // Sets the map entry and inserts the row (addtime 0: now).
  void Add(const QString& fileName, int downtype, int filetype, std::int32_t addtime,
           const QString& tostring);
  void SetDownType(const QString& fileName, int downtype);
  // Deletes the rows; the map entry goes only when the statement succeeded.
  void Delete(const QString& fileName);
  // The entry's downtype, or 0 when the file is not in the map.
  int Find(const QString& fileName) const;
  // A download completed: the entry goes; a picture is announced to the message views (4023)
  // and the feed windows (3156), a clip is handed to the audio worker.
  void OnDownloadFinished(const QString& fileName);
  // A download that has used up its tries: the map says so (the row stays pending, for the
  // next sign-in of the day), and a picture is announced to the message views (4023) as
  // failed.
  void OnDownloadGivenUp(const QString& fileName);
  // An upload completed: its entry and rows go.
  void OnUploadFinished(const QString& fileName);
  // An upload or download that can never complete: the rows and the map say so.
  void GiveUp(const QString& fileName, int givenUpState);

  // An offline file a conversation downloads; its row's tostring holds the fields after the
  // path, in this order, in decimal, separated by commas.
  struct OfflineDownload {
    QString partialPath;  // the partial file beside the target
    std::uint32_t senderId = 0;
    std::uint32_t fileId = 0;
    std::uint64_t size = 0;
    bool nameChosen = false;  // the user picked the target's name
    bool group = false;       // sent into a multi-person conversation or a group
    std::uint32_t creatorId = 0;
    std::uint32_t chatId = 0;
    std::int32_t addtime = 0;  // when the download began (0: now)
    bool operator==(const OfflineDownload&) const = default;
  };
  // Keeps the download in the table, in place of a row of the same partial file.
  void KeepOfflineDownload(const OfflineDownload& download);
  // The download is whole or can never be: its row goes.
  void DropOfflineDownload(const QString& partialPath);
  // Every kept download, read from the table; rows that do not read as one are left out
  // (logged).
  std::vector<OfflineDownload> OfflineDownloads();

  // The table of the program.
  static CFileDb& Instance();

 private:
  QString DatabasePath() const;
  bool Insert(std::int32_t addtime, const QString& fileName, int downtype, int filetype,
              const QString& tostring);
  bool Run(const QString& sql, std::initializer_list<SqlValue> params);
  void DeleteLocked(const QString& fileName);
  void SetDownTypeLocked(const QString& fileName, int downtype);

  // The open file.db (of m_openPath), or none.
  CSqlite* Database();

  QString m_databasePath;
  AttachmentClock m_clock;
  std::unique_ptr<CSqlite> m_db;
  QString m_openPath;
  mutable std::recursive_mutex m_mutex;
  std::map<QString, Entry> m_files;
};
