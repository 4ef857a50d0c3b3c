#include "HistoryImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

#include "AppPaths.h"
#include "DisplayNames.h"
#include "FileResultText.h"
#include "HistoryKind.h"
#include "HistorySearchIndex.h"
#include "Log.h"
#include "MsrPictures.h"
#include "SqlTransaction.h"
#include "StatementSupport.h"
#include "TextHelpers.h"
#include "WalCheckpoint.h"

namespace {

constexpr const char* kLogSource = "HistoryImport";
// The page cache of the import's connection to the main database, in KiB.
constexpr int kCacheKib = 32768;
// The journal's pages from which the import copies it into the file before its next
// transaction: the engine's automatic point.
constexpr int kCheckpointPages = 1000;

using IdMap = std::map<std::int32_t, std::int32_t>;

// One row of a file table: the values to insert, in the table's insert order, and its file
// row id.
struct FileRow {
  std::int64_t rowid = 0;
  std::int32_t sender = 0;
  std::int32_t recver = 0;
  std::int32_t chatType = 0;
  std::int32_t messageType = 0;
  std::int32_t multilogId = 0;
  std::int32_t createId = 0;
  std::int32_t chatId = 0;
  bool hasConversation = false;  // the file carries the message's (create_id, chat_id)
  QString subject;
  QString partner;
  QString style;
  QString content;
  std::int64_t logtime = 0;
};

class Importer {
 public:
  Importer(const ImportRequest& request, const MsrKeyRow& key, TransferOutcome& outcome)
      : m_request(request), m_key(key), m_outcome(outcome) {}

  bool Run() {
    if (MsrExportFile::OpenForImport(m_file, m_request.path) != 0)
      return Fail(QStringLiteral("open file: ") + m_request.path);
    if (m_key.newtype == 0) m_ids = HistoryImport::LoadIdRemap();
    if (!OpenMain()) return false;
    // The rows the database held before: a row written now is no duplicate of a later one.
    for (const char16_t* name : {u"singlelog", u"systemlog", u"broadcastlog", u"multilogatt"}) {
      const QString table = QString::fromUtf16(name);
      if (m_main.ExecuteQuery(QStringLiteral("SELECT ifnull(max(id),0) FROM %1").arg(table)) != 0 ||
          m_main.NextRow() != 0) {
        m_main.Finalize();
        return Fail(table + QStringLiteral(": ") + m_main.GetErrorMessage());
      }
      m_before[table] = m_main.GetInt64At(0);
      m_main.Finalize();
    }
    bool done = false;
    switch (m_key.chattype) {
      case HistoryKind::kSingle:
      case HistoryKind::kVisitorWeb:
      case HistoryKind::kVisitorWeChat:
      case HistoryKind::kVisitorApp:
        done = ImportSingleLog();
        break;
      case HistoryKind::kMultiPerson:
      case HistoryKind::kGroup:
        done = ImportMultiLog();
        break;
      case HistoryKind::kSystem:
        done = ImportSystemLog();
        break;
      case HistoryKind::kBroadcast:
        done = ImportBroadcastLog();
        break;
      default:
        return Fail(QStringLiteral("no import of chattype %1").arg(m_key.chattype));
    }
    if (!done) {
      // An import that stopped takes back what it wrote: the database is as it was.
      Undo();
      return false;
    }
    if (m_anyNew) ImportPictures();
    return m_outcome.failedRows == 0;
  }

  bool Fail(const QString& error) {
    LogError(kLogSource, __LINE__, u"%s\r\n", error);
    if (m_outcome.error.isEmpty()) m_outcome.error = error;
    return false;
  }

 private:
  std::int32_t Id(std::int32_t id) const {
    return m_key.newtype == 0 ? HistoryImport::RemapId(m_ids, id) : id;
  }
  // Member lists keep only their numbers (the map is empty for a file of current ids).
  QString IdList(const QString& list) const { return HistoryImport::RemapIdList(m_ids, list); }

  // Reads the next batch of a file table after the row id; false when the read failed.
  bool ReadBatch(const QString& table, std::int64_t after, std::vector<FileRow>& rows,
                 bool conversations = false) {
    rows.clear();
    const QString sql =
        QStringLiteral("SELECT rowid AS pq_rowid,* FROM %1 WHERE rowid>? ORDER BY rowid LIMIT ?")
            .arg(table);
    if (m_file.ExecuteQuery(sql, {after, HistoryImport::kBatchRows}) != 0)
      return Fail(table + QStringLiteral(": ") + m_file.GetErrorMessage());
    const int createColumn = m_file.GetColumnIndex(u"create_id");
    const int chatColumn = m_file.GetColumnIndex(u"chat_id");
    int rc = 0;
    while ((rc = m_file.NextRow()) == 0) {
      FileRow row;
      row.rowid = m_file.GetInt64At(0);
      row.sender = m_file.GetInt(QStringLiteral("sender"));
      row.recver = m_file.GetInt(QStringLiteral("recver"));
      row.chatType = m_file.GetInt(QStringLiteral("chat_type"));
      row.messageType = m_file.GetInt(QStringLiteral("message_type"));
      row.multilogId = m_file.GetInt(QStringLiteral("multilog_id"));
      row.createId = m_file.GetIntAt(createColumn);
      row.chatId = m_file.GetIntAt(chatColumn);
      row.hasConversation = !conversations && createColumn >= 0 && chatColumn >= 0 &&
                            m_file.GetTypeAt(createColumn) != 5 &&
                            m_file.GetTypeAt(chatColumn) != 5;
      row.subject = m_file.GetText(QStringLiteral("subject"));
      row.partner = m_file.GetText(QStringLiteral("partner"));
      row.style = m_file.GetText(QStringLiteral("style"));
      row.content = m_file.GetText(QStringLiteral("content"));
      row.logtime = MsrExportFile::ReadTime(m_file.GetInt64(QStringLiteral("logtime")));
      rows.push_back(std::move(row));
    }
    m_file.Finalize();
    if (rc != 101) return Fail(table + QStringLiteral(": ") + m_file.GetErrorMessage());
    return true;
  }

  // Runs each batch of the file table through write (duplicate check and insert; the id of the
  // row it inserted into the table, if any) in transactions of the main database on the
  // import's own connection, each spending about kMaxHoldMs on its rows. The main database
  // writes through the write-ahead journal, so the user-interface thread's reads never wait for
  // the import, and its writes wait for at most one transaction. The messages of a transaction
  // enter the search index together at its end; the ids of a committed transaction are kept for
  // Undo.
  bool ForEachBatch(const QString& table,
                    const std::function<std::optional<std::int64_t>(CSqlite&, FileRow&)>& write,
                    bool conversations = false) {
    using Clock = std::chrono::steady_clock;
    std::vector<FileRow> rows;
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (true) {
      if (!ReadBatch(table, after, rows, conversations)) return false;
      if (rows.empty()) return true;
      after = rows.back().rowid;
      std::size_t next = 0;
      while (next < rows.size()) {
        // A statement of the user-interface thread waiting for the database goes first; then the
        // journal is copied, what it wrote included, so that the transaction starts it afresh.
        CSqlite::LetWaitersFirst();
        CopyJournal();
        SqlTransaction transaction(m_main);
        if (!transaction.IsOpen()) return Fail(m_main.GetErrorMessage());
        const Clock::time_point start = Clock::now();
        std::vector<std::int64_t> inserted;
        SearchIndexBulk search(m_main, table);
        do {
          if (const std::optional<std::int64_t> id = write(m_main, rows[next])) {
            inserted.push_back(*id);
            search.Added(*id);
          }
          ++next;
        } while (next < rows.size() &&
                 Clock::now() - start < std::chrono::milliseconds(HistoryImport::kMaxHoldMs));
        if (!search.Finish() || !transaction.Commit()) {
          // Nothing of the transaction stayed.
          if (!conversations) m_outcome.failedRows += static_cast<std::int64_t>(inserted.size());
          return Fail(m_main.GetErrorMessage());
        }
        if (!conversations) m_outcome.rows += static_cast<std::int64_t>(inserted.size());
        if (!inserted.empty()) m_anyNew = true;
        std::vector<std::int64_t>& written = m_written[table];
        written.insert(written.end(), inserted.begin(), inserted.end());
      }
    }
  }

  // The import's own connection to the main database, opened once, with a page cache that keeps
  // the pages of the tables' indexes from one transaction to the next; it copies the journal
  // into the file itself, so that no write of the user-interface thread does it.
  bool OpenMain() {
    if (m_main.Handle()) return true;
    if (m_main.OpenOwnConnection(MainDatabasePath()) != 0 ||
        m_main.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKib)) != 0) {
      m_main.Close();
      return Fail(QStringLiteral("main database: open"));
    }
    m_checkpoints.emplace(m_main.Handle(), kCheckpointPages);
    return true;
  }

  // Before a transaction: the journal copied into the file once the last commit left
  // kCheckpointPages in it (a failure is logged; the next copy takes its pages).
  void CopyJournal() {
    if (m_checkpoints->CopyIfDue() != 0)
      LogError(kLogSource, __LINE__, u"import checkpoint: %s\r\n", m_main.GetErrorMessage());
  }

  // True when the query finds a row that the database held before the import.
  bool Exists(CSqlite& db, const QString& table, const QString& condition, SqlParams params) {
    // A table that held no row can hold no duplicate.
    if (m_before[table] == 0) return false;
    params.push_back(m_before[table]);
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND id<=? LIMIT 1").arg(table, condition);
    if (db.ExecuteQuery(sql, params) != 0) return false;
    const bool found = db.NextRow() == 0;
    db.Finalize();
    return found;
  }

  // Inserts; a failure is counted and logged. The new row's id when it was written.
  std::optional<std::int64_t> Insert(CSqlite& db, const QString& sql, const SqlParams& params) {
    if (db.Execute(sql, params) == 0) return db.GetLastInsertId();
    ++m_outcome.failedRows;
    Fail(db.GetErrorMessage());
    return std::nullopt;
  }

  // Deletes the rows of the committed transactions, the messages before their conversations,
  // in transactions of at most kBatchRows ids (runs of consecutive ids as ranges); the search
  // index follows through the delete triggers. The outcome then counts no row, imported or not.
  void Undo() {
    for (const char16_t* name :
         {u"singlelog", u"multilogatt", u"multilog", u"systemlog", u"broadcastlog"}) {
      const QString table = QString::fromUtf16(name);
      std::vector<std::int64_t>& ids = m_written[table];
      std::sort(ids.begin(), ids.end());
      for (std::size_t first = 0; first < ids.size();) {
        CSqlite::LetWaitersFirst();
        CopyJournal();
        SqlTransaction transaction(m_main);
        if (!transaction.IsOpen()) return UndoFailed(table, m_main);
        const std::size_t end = std::min(ids.size(), first + HistoryImport::kBatchRows);
        while (first < end) {
          std::size_t last = first;
          while (last + 1 < end && ids[last + 1] == ids[last] + 1)
            ++last;
          if (m_main.Execute(QStringLiteral("DELETE FROM %1 WHERE id>=? AND id<=?").arg(table),
                             {ids[first], ids[last]}) != 0)
            return UndoFailed(table, m_main);
          first = last + 1;
        }
        if (!transaction.Commit()) return UndoFailed(table, m_main);
      }
    }
    m_outcome.rows = 0;
    m_outcome.failedRows = 0;
  }

  void UndoFailed(const QString& table, CSqlite& db) {
    LogError(kLogSource, __LINE__, u"import not taken back (%s): %s\r\n", table,
             db.GetErrorMessage());
  }

  bool ImportSingleLog() {
    return ForEachBatch(
        QStringLiteral("singlelog"),
        [this](CSqlite& db, FileRow& row) -> std::optional<std::int64_t> {
          row.sender = Id(row.sender);
          row.recver = Id(row.recver);
          MsrPictures::RewriteRefs(row.content);
          if (Exists(db, QStringLiteral("singlelog"),
                     QStringLiteral("recver=? AND logtime=? AND content=? AND chat_type=?"),
                     {row.recver, row.logtime, row.content, row.chatType}))
            return std::nullopt;
          return Insert(
              db,
              QStringLiteral("insert into singlelog (sender,recver,chat_type,message_type,"
                             "style,content,logtime) values(?,?,?,?,?,?,?)"),
              {row.sender, row.recver, row.chatType, row.messageType, row.style, row.content,
               row.logtime});
        });
  }

  bool ImportSystemLog() {
    return ForEachBatch(
        QStringLiteral("systemlog"),
        [this](CSqlite& db, FileRow& row) -> std::optional<std::int64_t> {
          if (Exists(db, QStringLiteral("systemlog"),
                     QStringLiteral("style=? AND logtime=? AND content=?"),
                     {row.style, row.logtime, row.content}))
            return std::nullopt;
          return Insert(
              db,
              QStringLiteral("insert into systemlog (sender,subject,style,content,logtime) "
                             "values(?,?,?,?,?)"),
              {row.sender, row.subject, row.style, row.content, row.logtime});
        });
  }

  bool ImportBroadcastLog() {
    return ForEachBatch(
        QStringLiteral("broadcastlog"),
        [this](CSqlite& db, FileRow& row) -> std::optional<std::int64_t> {
          row.sender = Id(row.sender);
          row.partner = IdList(row.partner);
          if (Exists(db, QStringLiteral("broadcastlog"),
                     QStringLiteral("sender=? AND logtime=? AND content=?"),
                     {row.sender, row.logtime, row.content}))
            return std::nullopt;
          return Insert(db,
                        QStringLiteral("insert into broadcastlog (sender,partner,style,content,"
                                       "logtime) values(?,?,?,?,?)"),
                        {row.sender, row.partner, row.style, row.content, row.logtime});
        });
  }

  // The conversation's id in the main database: found by (create_id, chat_id) or inserted
  // (inserted tells which).
  std::optional<std::int64_t> PlaceConversation(CSqlite& db, const FileRow& row, bool& inserted) {
    inserted = false;
    if (db.ExecuteQuery(QStringLiteral("SELECT id FROM multilog WHERE create_id=? AND chat_id=? "
                                       "ORDER BY id LIMIT 1"),
                        {row.createId, row.chatId}) != 0)
      return std::nullopt;
    std::optional<std::int64_t> id;
    if (db.NextRow() == 0) id = db.GetInt64At(0);
    db.Finalize();
    if (id) return id;
    if (db.Execute(QStringLiteral("insert into multilog (chat_id,create_id,partner,subject,"
                                  "logtime) values(?,?,?,?,?)"),
                   {row.chatId, row.createId, row.partner, row.subject, row.logtime}) != 0) {
      Fail(db.GetErrorMessage());
      return std::nullopt;
    }
    inserted = true;
    return db.GetLastInsertId();
  }

  // Whether the database held the message before: stored file-result notices compare in the
  // readable form in which files carry them.
  bool IsStoredMessage(CSqlite& db, const FileRow& row, std::int64_t conversation) {
    if (Exists(db, QStringLiteral("multilogatt"),
               QStringLiteral("multilog_id=? AND sender=? AND logtime=? AND content=?"),
               {conversation, row.sender, row.logtime, row.content}))
      return true;
    if (row.sender != -2) return false;
    if (db.ExecuteQuery(QStringLiteral("SELECT content FROM multilogatt WHERE multilog_id=? AND "
                                       "sender=-2 AND logtime=? AND id<=?"),
                        {conversation, row.logtime, m_before[QStringLiteral("multilogatt")]}) != 0)
      return false;
    std::vector<QString> notices;
    while (db.NextRow() == 0)
      notices.push_back(db.GetTextAt(0));
    db.Finalize();
    for (const QString& notice : notices) {
      if (IsFileResultNotice(-2, notice) &&
          FileResultText(notice, [this](std::int32_t id) { return NameOf(id); }) == row.content)
        return true;
    }
    return false;
  }

  QString NameOf(std::int32_t id) {
    if (!m_names) {
      m_names.emplace();
      LoadPartnerNameMap(*m_names);
    }
    const auto found = m_names->find(id);
    return found == m_names->end() || found->second.displayName.isEmpty()
               ? QString::number(id)
               : found->second.displayName;
  }

  bool ImportMultiLog() {
    // (create_id, chat_id) -> the conversation's id here.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t> placed;
    // The file's conversation rows by the id of the exporting database is unknown; messages
    // of files of the earlier format keep the multilog_id they carry.
    const bool conversationsDone = ForEachBatch(
        QStringLiteral("multilog"),
        [&](CSqlite& db, FileRow& row) -> std::optional<std::int64_t> {
          row.createId = Id(row.createId);
          row.partner = IdList(row.partner);
          bool inserted = false;
          const std::optional<std::int64_t> id = PlaceConversation(db, row, inserted);
          if (!id) return std::nullopt;
          placed[{row.createId, row.chatId}] = *id;
          return inserted ? id : std::nullopt;
        },
        true);
    if (!conversationsDone) return false;
    return ForEachBatch(
        QStringLiteral("multilogatt"),
        [&](CSqlite& db, FileRow& row) -> std::optional<std::int64_t> {
          row.sender = Id(row.sender);
          std::int64_t conversation = row.multilogId;
          if (row.hasConversation) {
            const auto found = placed.find({Id(row.createId), row.chatId});
            if (found == placed.end()) {
              ++m_outcome.failedRows;
              Fail(QStringLiteral("message without its conversation: %1,%2")
                       .arg(row.createId)
                       .arg(row.chatId));
              return std::nullopt;
            }
            conversation = found->second;
          }
          MsrPictures::RewriteRefs(row.content);
          if (IsStoredMessage(db, row, conversation)) return std::nullopt;
          return Insert(
              db,
              QStringLiteral("insert into multilogatt (multilog_id,sender,message_type,style,"
                             "content,logtime) values(?,?,?,?,?,?)"),
              {conversation, row.sender, row.messageType, row.style, row.content, row.logtime});
        });
  }

  // One picture at a time; a picture that cannot be written does not change the outcome.
  void ImportPictures() {
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (true) {
      if (m_file.ExecuteQuery(QStringLiteral("SELECT rowid,path,datalen,content FROM pic WHERE "
                                             "rowid>? ORDER BY rowid LIMIT 1"),
                              {after}) != 0 ||
          m_file.NextRow() != 0) {
        m_file.Finalize();
        return;
      }
      after = m_file.GetInt64At(0);
      const QString path = m_file.GetTextAt(1);
      const std::int64_t datalen = m_file.GetInt64At(2);
      const QByteArray blob = m_file.GetBlobAt(3);
      m_file.Finalize();
      WritePicture(path, datalen, blob);
    }
  }

  static void WritePicture(const QString& path, std::int64_t datalen, const QByteArray& blob) {
    const QString name = MsrPictures::FileName(path);
    if (!MsrPictures::IsSafeFileName(name)) {
      LogError(kLogSource, __LINE__, u"picture name refused: %s\r\n", path);
      return;
    }
    const QString folder = UserFolderPath();
    if (QFileInfo::exists(folder + QStringLiteral("/sendpic/") + name) ||
        QFileInfo::exists(folder + QStringLiteral("/recvpic/") + name))
      return;
    if (datalen <= 0) return;
    const QByteArray bytes =
        blob.left(static_cast<qsizetype>(std::min<std::int64_t>(datalen, blob.size())));
    if (!MsrPictures::IsPictureData(bytes)) {
      LogError(kLogSource, __LINE__, u"not a picture: %s\r\n", path);
      return;
    }
    const QString target = MsrPictures::ImportedPath(path);
    AppPaths::MakePrivateFolder(QFileInfo(target).path());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size()) {
      LogError(kLogSource, __LINE__, u"file write err\r\n%s\r\n", file.errorString());
      file.remove();
    }
  }

  const ImportRequest& m_request;
  const MsrKeyRow& m_key;
  TransferOutcome& m_outcome;
  CSqlite m_file;
  CSqlite m_main;
  std::optional<WalCheckpointTurn> m_checkpoints;  // goes before the connection closes
  IdMap m_ids;
  std::map<QString, std::int64_t> m_before;
  // The ids each table got from the committed transactions.
  std::map<QString, std::vector<std::int64_t>> m_written;
  bool m_anyNew = false;
  std::optional<std::map<std::int32_t, PartnerName>> m_names;
};

}  // namespace

HistoryImport::Check HistoryImport::CheckFile(const ImportRequest& request, MsrKeyRow& key) {
  CSqlite file;
  if (MsrExportFile::OpenForImport(file, request.path) != 0) {
    LogError(kLogSource, __LINE__, u"导入失败，打开文件失败！ 打开表key失败\r\n");
    return Check::kCannotOpen;
  }
  if (!MsrExportFile::ReadKey(file, key)) {
    LogError(kLogSource, __LINE__, u"%s\r\n导入失败，打开文件失败！ 查询表key失败\r\n",
             file.GetErrorMessage());
    return Check::kNoKeyTable;
  }
  if (key.newtype == 0) key.id = RemapId(LoadIdRemap(), key.id);
  if (key.id != request.ownId || key.account != request.account) {
    LogError(kLogSource, __LINE__, u"导入失败，打开文件失败！ id strAccount 不对\r\n");
    return Check::kOtherAccount;
  }
  return Check::kOk;
}

TransferOutcome HistoryImport::ImportMsr(const ImportRequest& request, const MsrKeyRow& key) {
  TransferOutcome outcome;
  Importer importer(request, key, outcome);
  outcome.ok = importer.Run();
  return outcome;
}

std::map<std::int32_t, std::int32_t> HistoryImport::LoadIdRemap() {
  IdMap map;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT id,id_old FROM contact WHERE id_old<>0")) != 0) {
    LogError(kLogSource, __LINE__, u"id_old: %s\r\n", db.GetErrorMessage());
    return map;
  }
  while (db.NextRow() == 0)
    map[db.GetIntAt(1)] = db.GetIntAt(0);
  return map;
}

std::int32_t HistoryImport::RemapId(const IdMap& map, std::int32_t id) {
  const auto found = map.find(id);
  return found == map.end() ? id : found->second;
}

QString HistoryImport::RemapIdList(const IdMap& map, const QString& list) {
  QStringList ids;
  for (const QString& piece : list.split(u',', Qt::SkipEmptyParts)) {
    bool number = false;
    const std::int32_t id = piece.trimmed().toInt(&number);
    if (number) ids << QString::number(RemapId(map, id));
  }
  return ids.join(u',');
}
