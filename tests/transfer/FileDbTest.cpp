// The local file table: rows survive in file.db with every value bound (apostrophes in paths),
// sign-in queues again only what is young enough, and a finished download is announced to the
// message views and feed windows (pictures) or handed to the audio worker (clips). The offline
// files a conversation downloads are kept there too, one row per partial file, and never
// taken for attachments.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <any>

#include "AudioThread.h"
#include "ConnectionMessages.h"
#include "FeedPictureWindows.h"
#include "FileDb.h"
#include "RecordingWindow.h"
#include "Sqlite.h"
#include "TestSupport.h"

namespace {

constexpr std::uint32_t kNow = 1'700'000'000;

class FileTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_db = m_dir.filePath("file.db");
    CSqlite db;
    ASSERT_EQ(db.Open(m_db), 0);
    ASSERT_EQ(db.Execute("CREATE TABLE file (filename TEXT, downtype INTEGER, filetype INTEGER, "
                         "addtime INTEGER, tostring TEXT)"),
              0);
  }

  int Rows(const QString& fileName) {
    CSqlite db;
    EXPECT_EQ(db.Open(m_db), 0);
    EXPECT_EQ(db.ExecuteQuery("select count(*) from file where filename=?", {fileName}), 0);
    EXPECT_EQ(db.NextRow(), 0);
    return db.GetIntAt(0);
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }

  QTemporaryDir m_dir;
  QString m_db;
  std::uint32_t m_now = kNow;
  CAttachmentRecvList m_downloads{[this] { return m_now; }};
  CAttachmentSendList m_uploads{[this] { return m_now; }};
};

TEST_F(FileTable, RowsAreFoundByNamesWithApostrophesAndGoneWhenDone) {
  CFileDb table(m_db, [this] { return m_now; });
  const QString name = Path("it's a 'picture'.png");
  EXPECT_EQ(table.Find(name), 0);
  table.Add(name, CFileDb::kDownloadPending, 0, 0, QString());
  table.Add(Path("o'clock.png"), CFileDb::kUploadPending, 0, 0, "1,2,3");
  EXPECT_EQ(table.Find(name), CFileDb::kDownloadPending);
  EXPECT_EQ(Rows(name), 1);
  table.OnUploadFinished(Path("o'clock.png"));
  EXPECT_EQ(Rows(Path("o'clock.png")), 0);
  EXPECT_EQ(table.Find(Path("o'clock.png")), 0);
  // Added with time 0: stored with the clock's time, which Load reads back.
  CFileDb reread(m_db, [this] { return m_now + 86400; });
  reread.Load(m_downloads, m_uploads);
  EXPECT_EQ(reread.Find(name), CFileDb::kDownloadPending);
  EXPECT_EQ(Rows(name), 1);
  table.Delete(name);
  EXPECT_EQ(Rows(name), 0);
  // A table that cannot be opened keeps the map entry on delete.
  CFileDb nowhere(Path("missing/folder/file.db"));
  nowhere.Add(name, 1, 0, 0, QString());
  nowhere.Delete(name);
  EXPECT_EQ(nowhere.Find(name), 1);
}

TEST_F(FileTable, LoadQueuesAgainOnlyWhatIsYoungEnough) {
  CFileDb table(m_db, [this] { return m_now; });
  const QString present = Path("sendpic/present.png");
  ASSERT_TRUE(QDir().mkpath(Path("sendpic")));
  ASSERT_TRUE(WriteFileBytes(present, "png"));
  struct Row {
    QString name;
    int downtype;
    std::int64_t age;
    QString tostring;
    int state;   // the map's state after Load
    bool queued;
  };
  const std::vector<Row> rows = {
      {Path("recvpic/5_6"), 1, 86400, {}, 1, true},
      {Path("recvpic/7_8"), 1, 86401, {}, 3, false},
      {Path("recvpic/public9"), 1, 0, {}, 1, false},  // no "_": not queued
      {present, 2, 5 * 86400, "10,11,12,13", 2, true},
      {Path("sendpic/gone.png"), 2, 0, "10,12,13", 2, false},  // the file is gone
      {Path("sendpic/short.png"), 2, 0, "10,12", 2, false},
      {Path("sendpic/old.png"), 2, 5 * 86400 + 1, "10,14,13", 4, false},
  };
  for (const Row& row : rows) {
    table.Add(row.name, row.downtype, 0, static_cast<std::int32_t>(kNow - row.age), row.tostring);
  }
  table.Load(m_downloads, m_uploads);
  for (const Row& row : rows)
    EXPECT_EQ(table.Find(row.name), row.state) << row.name.toStdString();

  ASSERT_EQ(m_downloads.Size(), 1u);
  EXPECT_FALSE(m_downloads.Pop().has_value()) << "a download queued at sign-in waits a second";
  ++m_now;
  const auto download = m_downloads.Pop();
  ASSERT_TRUE(download.has_value());
  EXPECT_EQ(download->item.firstId, 5u);
  EXPECT_EQ(download->item.secondId, 6u);
  EXPECT_EQ(download->tries, 1);

  ASSERT_EQ(m_uploads.Size(), 1u);
  const auto upload = m_uploads.Pop();
  ASSERT_TRUE(upload.has_value());
  EXPECT_EQ(upload->upload.senderId, 10u);
  EXPECT_EQ(upload->upload.pictureId, 11u);
  EXPECT_EQ(upload->upload.receivers, (std::vector<std::uint32_t>{htonl(12), htonl(13)}));
  EXPECT_EQ(upload->upload.localPath, present);
  EXPECT_EQ(upload->upload.uploadKind, 1u);

  // Five days later every row is given up, and the table still holds them.
  m_now = kNow + 5 * 86400 + 2;
  m_downloads.Clear();
  m_uploads.Clear();
  table.Load(m_downloads, m_uploads);
  EXPECT_EQ(table.Find(Path("recvpic/5_6")), CFileDb::kDownloadGivenUp);
  EXPECT_EQ(table.Find(present), CFileDb::kUploadGivenUp);
  EXPECT_EQ(m_downloads.Size() + m_uploads.Size(), 0u);
  EXPECT_EQ(Rows(present), 1);
}

TEST_F(FileTable, GivingUpIsKeptInTheTable) {
  CFileDb table(m_db, [this] { return m_now; });
  const QString name = Path("sendpic/vanished.png");
  table.Add(name, CFileDb::kUploadPending, 0, 0, "1,2,3");
  table.GiveUp(name, CFileDb::kUploadGivenUp);
  EXPECT_EQ(table.Find(name), CFileDb::kUploadGivenUp);
  CFileDb reread(m_db, [this] { return m_now; });
  reread.Load(m_downloads, m_uploads);
  EXPECT_EQ(reread.Find(name), CFileDb::kUploadGivenUp);
  EXPECT_EQ(m_uploads.Size(), 0u);
}

TEST_F(FileTable, FinishedPicturesAreAnnouncedAndClipsGoToTheAudioWorker) {
  AudioQueueClear();
  CRecordingWindow view, feed;
  view.Accept(kMsgPictureFetched, [](RecordedMessage& record, WPARAM, LPARAM lParam) {
    record.text = *kMsgPictureFetched.Take(lParam);
  });
  feed.Accept(kMsgFeedPictureFetched, [](RecordedMessage& record, WPARAM, LPARAM lParam) {
    record.text = *kMsgFeedPictureFetched.Take(lParam);
  });
  RegisterClipWindow(view.GetSafeHwnd());
  RegisterFeedPictureWindow(feed.GetSafeHwnd());
  CFileDb table(m_db, [this] { return m_now; });
  const QString picture = Path("recvpic/1_2");
  const QString voice = Path("recvpic/1_3");
  table.Add(picture, CFileDb::kDownloadPending, 0, 0, QString());
  table.Add(voice, CFileDb::kDownloadPending, 1, 0, QString());
  table.OnDownloadFinished(picture);
  table.OnDownloadFinished(voice);
  ASSERT_TRUE(DrainPostedMessages());
  UnregisterClipWindow(view.GetSafeHwnd());
  UnregisterFeedPictureWindow(feed.GetSafeHwnd());

  const auto shown = view.Find(kMsgPictureFetched);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->wParam, 1u);
  EXPECT_EQ(shown->text, picture);
  EXPECT_EQ(view.Count(kMsgPictureFetched), 1u) << "a clip is not a picture";
  ASSERT_TRUE(feed.Find(kMsgFeedPictureFetched).has_value());
  EXPECT_EQ(feed.Find(kMsgFeedPictureFetched)->text, picture);
  EXPECT_EQ(table.Find(picture), 0);
  EXPECT_EQ(Rows(picture) + Rows(voice), 0);
  QString clip;
  int kind = 0;
  ASSERT_TRUE(AudioQueueTakeClip(clip, kind));
  EXPECT_EQ(clip, voice);
  EXPECT_EQ(kind, 1);
  AudioQueueClear();
}

// A kept download is read back with every field, replaced in place when kept again, gone when
// dropped; its row (whose name holds "_") is never queued as an attachment at sign-in, and a
// row that does not read as a download is left out.
TEST_F(FileTable, KeptOfflineDownloadsAreReadBackAndNeverTakenForAttachments) {
  CFileDb table(m_db, [this] { return m_now; });
  CFileDb::OfflineDownload one;
  one.partialPath = Path("recvfiles/5_6 it's.bin.1001-4242.part");
  one.senderId = 1001;
  one.fileId = 4242;
  one.size = 5'000'000'000;
  one.addtime = static_cast<std::int32_t>(kNow);
  CFileDb::OfflineDownload two = one;
  two.partialPath = Path("elsewhere/chosen.bin.1002-7.part");
  two.senderId = 1002;
  two.fileId = 7;
  two.size = 10;
  two.nameChosen = true;
  two.group = true;
  two.creatorId = 0;
  two.chatId = 4'000'000'000u;
  table.KeepOfflineDownload(one);
  table.KeepOfflineDownload(two);
  table.KeepOfflineDownload(one);  // the download went on after a restart
  table.Add(Path("recvfiles/bad.part"), CFileDb::kDownloadPending, CFileDb::kOfflineFile, 0,
            "1001,x,3,0,0,0,0");
  table.Add(Path("recvfiles/short.part"), CFileDb::kDownloadPending, CFileDb::kOfflineFile, 0,
            "1001,5,3");
  EXPECT_EQ(Rows(one.partialPath), 1);
  EXPECT_EQ(table.OfflineDownloads(), (std::vector<CFileDb::OfflineDownload>{two, one}));

  table.Load(m_downloads, m_uploads);
  EXPECT_EQ(m_downloads.Size() + m_uploads.Size(), 0u);
  EXPECT_EQ(table.Find(one.partialPath), 0);

  table.DropOfflineDownload(two.partialPath);
  EXPECT_EQ(table.OfflineDownloads(), std::vector<CFileDb::OfflineDownload>{one});
  EXPECT_EQ(Rows(two.partialPath), 0);
}

}  // namespace
