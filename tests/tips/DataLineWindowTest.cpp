// The data-line window over a main database made from the template and the generated skin:
// the history's pages, what the window sends and refuses, and what another terminal sends; the
// window's requests and threads go to a recording host.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

#include <memory>
#include <vector>

#include "DataLineDlg.h"
#include "DataLineHost.h"
#include "DataLineItem.h"
#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "FileTransferTask.h"
#include "GeneratedSkin.h"
#include "MessageViewMessages.h"
#include "OfflineFileThreads.h"
#include "RichEditCtrlEx.h"
#include "SessionRecord.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "TestSupport.h"

namespace {

using namespace Qt::StringLiterals;

// Drives CDataLineDlg by typed keys, a posted message and direct calls, then checks three places:
// the text in the view, the rows in the dataline table and what the host recorded. Tests set the
// host's fields first, because the window takes its clock, online state, chosen files and read
// stamps from there. The host starts no transfer, so a download's progress on disk has to be
// written by the test. Each window is a local of its test and goes before the host it refers to.
constexpr std::uint32_t kOwnId = 1001;
constexpr std::int64_t kNow = 1'700'000'000;

class RecordingDataLineHost final : public DataLineHost {
 public:
  std::int64_t Now() override { return kNow; }
  bool Online() override { return online; }
  // Hands back the prepared list; an empty one plays a cancelled dialog. The flag is kept to show
  // which chooser the window asked for.
  QStringList ChooseFiles(QWidget*, bool pictures) override {
    chosePictures = pictures;
    return chosen;
  }
  void Tell(QWidget*, const QString& text) override { told.push_back(text); }
  void SendText(const DataLineItem& item) override { texts.push_back(item.content); }
  bool Announce(const DataLineItem& item) override {
    announced.push_back(item.fileid);
    return true;
  }
  // Keeping the shared pointers lets a test read a task's path and cancel flag after the window
  // has moved on.
  void StartUpload(std::shared_ptr<SessionRecord> task) override { uploads.push_back(task); }
  void StartDownload(std::shared_ptr<FileTransferTask> task) override { downloads.push_back(task); }
  void OpenFolder(const QString& folder) override { opened.push_back(folder); }
  // operator[] adds a missing kind with stamp 0, so a kind the test did not set reads the same as
  // one without a stamp.
  std::int64_t LatestStamp(int kind) override { return stamps[kind]; }
  void ReportRead(int kind, std::int64_t stamp) override { reported.emplace_back(kind, stamp); }

  bool online = true;
  bool chosePictures = false;
  QStringList chosen;
  std::vector<QString> told;
  std::vector<QString> texts;
  std::vector<std::int32_t> announced;
  std::vector<std::shared_ptr<SessionRecord>> uploads;
  std::vector<std::shared_ptr<FileTransferTask>> downloads;
  std::vector<QString> opened;
  std::map<int, std::int64_t> stamps;
  std::vector<std::pair<int, std::int64_t>> reported;
};

class DataLineWindow : public StatementFixture {
 protected:
  // The base set-up comes first, as the folder is built from UserFolder(). The trailing slash
  // matters: file names are appended to m_folder directly.
  void SetUp() override {
    StatementFixture::SetUp();
    m_folder = UserFolder() + u"/MobileFile/"_qs;
    ASSERT_TRUE(QDir().mkpath(m_folder));
  }
  // The window is created hidden and its history is not started until Open, so a test can store
  // rows in between.
  std::unique_ptr<CDataLineDlg> Make() {
    auto window = std::make_unique<CDataLineDlg>(m_host, kOwnId, m_folder);
    window->CreateHidden();
    return window;
  }
  // Inserts past the window, so the row is in the table but not in the view until history is read.
  // Logtype 0 makes a row that history skips.
  static std::int32_t StoreText(int logtype, const QString& text, int device = 3) {
    DataLineItem item;
    item.device = device;
    item.logtype = logtype;
    item.logtime = static_cast<std::int32_t>(kNow);
    item.content = text;
    return InsertDataLine(item);
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = UserFolder() + u"/"_qs + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString ViewText(CDataLineDlg& window) { return window.View()->toPlainText(); }

  GeneratedSkin m_skin;
  QString m_folder;
  RecordingDataLineHost m_host;
};

TEST_F(DataLineWindow, HistoryPagesOfThreeThenTwentySkipDeletedRows) {
  for (int i = 1; i <= 27; ++i)
    ASSERT_GT(StoreText(i == 26 || i == 10 ? 0 : 1, u"text %1"_qs.arg(i)), 0);
  const auto window = Make();
  EXPECT_FALSE(window->HistoryStarted());
  window->Open();
  ShowActive(window.get());
  // The expected ids in rising order, without the skipped ones.
  const auto ids = [](int from, int to, std::initializer_list<int> skipped) {
    std::vector<std::int32_t> list;
    for (int i = from; i <= to; ++i)
      if (std::find(skipped.begin(), skipped.end(), i) == skipped.end()) list.push_back(i);
    return list;
  };
  // Skipped rows do not use up the page: the newest three are 27, 25 and 24, because 26 has
  // logtype 0.
  EXPECT_EQ(window->ShownRows(), ids(24, 27, {26}));
  EXPECT_TRUE(window->MoreShown());
  SaveScreenshot(Grab(window.get()), u"DataLineWindow-first-page"_qs);
  // The picture for more history asks for the next page.
  ::PostMessage(window->GetSafeHwnd(), kMsgHistoryLinkClicked, 0, 0);
  // The message is posted, not sent, so the page arrives once the event loop runs. 3 rows plus 20
  // make 23: ids 23 down to 3 are 21, less the deleted 10.
  ASSERT_TRUE(WaitUntil([&] { return window->ShownRows().size() == 23; }));
  EXPECT_EQ(window->ShownRows(), ids(3, 27, {10, 26}));
  EXPECT_TRUE(window->MoreShown());
  // Rows 2 and 1 are all that is left, fewer than twenty, so the link for more goes away.
  window->ShowHistory();
  EXPECT_EQ(window->ShownRows(), ids(1, 27, {10, 26}));
  EXPECT_FALSE(window->MoreShown());
  const QString text = ViewText(*window);
  // The line feed keeps "text 1" from matching "text 11" and its like.
  EXPECT_LT(text.indexOf(u"text 1\n"_qs), text.indexOf(u"text 27"_qs));
  EXPECT_FALSE(text.contains(u"text 26"_qs));
  // Opening again shows the same window without reading the history anew.
  window->Open();
  EXPECT_EQ(window->ShownRows().size(), 25U);
}

TEST_F(DataLineWindow, TextsAreSentStoredAndRefusedWhenBlankOrOffline) {
  const auto window = Make();
  window->Open();
  ShowActive(window.get());
  // Typed characters go to the focused widget, so the input needs the focus first.
  window->Input()->setFocus();
  TypeText(u"   "_qs);
  PressKey(window.get(), Qt::Key_Return);
  EXPECT_TRUE(m_host.texts.empty());
  EXPECT_TRUE(ViewText(*window).contains(u"请输入内容！"_qs));
  window->Input()->clear();
  TypeText(u" 你好 phone "_qs);
  PressKey(window.get(), Qt::Key_Return);
  // Blanks at both ends are cut and the one inside stays; the stored content is the same trimmed
  // text.
  ASSERT_EQ(m_host.texts, std::vector<QString>{u"你好 phone"_qs});
  EXPECT_TRUE(window->Input()->toPlainText().isEmpty());
  EXPECT_EQ(QueryText(u"select content from dataline where logtype=1"_qs), u"你好 phone"_qs);
  // The window's own text is stored as device 1, which the view heads with 我的PC.
  EXPECT_EQ(QueryInt(u"select device from dataline where logtype=1"_qs), 1);
  EXPECT_TRUE(ViewText(*window).contains(u"我的PC "_qs));

  m_host.online = false;
  window->Input()->setPlainText(u"later"_qs);
  window->SendInput();
  EXPECT_EQ(m_host.texts.size(), 1U);
  EXPECT_TRUE(ViewText(*window).contains(u"您已离线，请先上线后再尝试"_qs));
  // Still the one row of the text that went out: neither the blank nor the offline attempt was
  // stored.
  EXPECT_EQ(QueryInt(u"select count(*) from dataline"_qs), 1);

  // A text from the phone is stored and shown at the end.
  DataLineItem phone;
  phone.device = 3;
  phone.logtype = 1;
  phone.logtime = static_cast<std::int32_t>(kNow);
  phone.content = u"from the phone"_qs;
  // Device 3 selects the 我的iPhone heading; the row is stored by this call, not by the test.
  window->ReceiveText(phone);
  EXPECT_TRUE(ViewText(*window).endsWith(u"from the phone\n"_qs));
  EXPECT_TRUE(ViewText(*window).contains(u"我的iPhone "_qs));
  EXPECT_EQ(QueryInt(u"select count(*) from dataline where device=3"_qs), 1);
}

TEST_F(DataLineWindow, ChosenFilesAreAllCheckedBeforeAnyIsSent) {
  const auto window = Make();
  window->Open();
  // This good file stands first in both refused lists, so checking and sending one by one would
  // already have uploaded it before reaching the bad one.
  const QString a = Write(u"a.txt"_qs, "aaaa");
  const QString empty = Write(u"empty.txt"_qs, "");
  const QString b = Write(u"b.png"_qs, "bb");
  const struct Case {
    const char* what;
    QStringList chosen;
    const char* told;
  } refused[] = {
      {"an empty file among them", {a, empty, b}, "不能传空文件！"},
      {"a missing file among them", {a, UserFolder() + u"/gone.txt"_qs}, "文件不存在！"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    // The comparison below wants exactly one message, so the previous case's must go.
    m_host.told.clear();
    m_host.chosen = c.chosen;
    window->ChooseAndSend(false);
    EXPECT_EQ(m_host.told, std::vector<QString>{QString::fromUtf8(c.told)});
    EXPECT_TRUE(m_host.uploads.empty());
    EXPECT_EQ(QueryInt(u"select count(*) from dataline"_qs), 0);
  }
  m_host.chosen = {a, b};
  window->ChooseAndSend(true);
  EXPECT_TRUE(m_host.chosePictures);
  ASSERT_EQ(m_host.uploads.size(), 2U);
  EXPECT_EQ(m_host.uploads[0]->path, a);
  EXPECT_EQ(m_host.uploads[0]->receivers, std::vector<std::uint32_t>{kOwnId});
  // Progress and the item's buttons find a transfer by its file id, so two files sent together
  // need different ones.
  EXPECT_NE(m_host.uploads[0]->fileId, m_host.uploads[1]->fileId);
  // Both rows get logtype 2, a.txt included: the picture chooser decides the type, not the file's
  // extension.
  EXPECT_EQ(QueryInt(u"select count(*) from dataline where logtype=2 and filestate=4"_qs), 2);
  EXPECT_EQ(QueryInt(u"select filesize from dataline where filename=?"_qs, {a}), 4);
  // Cancelled: nothing.
  m_host.chosen.clear();
  window->ChooseAndSend(false);
  EXPECT_EQ(m_host.uploads.size(), 2U);
}

TEST_F(DataLineWindow, AnAnnouncedFileIsDownloadedIntoTheReceiveFolder) {
  const auto window = Make();
  window->Open();
  DataLineItem announced;
  announced.device = 2;
  announced.logtype = 3;
  announced.logtime = static_cast<std::int32_t>(kNow);
  announced.fileid = 77;
  announced.filesize = 10;
  // The name comes from the other terminal and carries a folder part. Just the last part may be
  // used, or the file would land outside the receive folder.
  announced.filename = u"../report.pdf"_qs;
  window->ReceiveFile(announced);
  ASSERT_EQ(m_host.downloads.size(), 1U);
  EXPECT_EQ(m_host.downloads[0]->path, m_folder + u"report.pdf"_qs);
  // ReceiveFile stores the row itself and marks it running as it hands the task to the host.
  EXPECT_EQ(QueryInt(u"select filestate from dataline where fileid=77"_qs), kRunning);
  ShowActive(window.get());
  SaveScreenshot(Grab(window.get()), u"DataLineWindow-file"_qs);
}

// What a phone sent is reported read once for each newer stamp of its kind; the computer's own
// items need no report.
TEST_F(DataLineWindow, ItemsFromPhonesAreReportedReadOncePerNewerStamp) {
  const auto window = Make();
  window->Open();
  // The file id is built from device and logtype, so the two files differ: device 2 with logtype 3
  // gives 523, device 3 with logtype 2 gives 532.
  const auto item = [](int device, int logtype) {
    DataLineItem made;
    made.device = device;
    made.logtype = logtype;
    made.logtime = static_cast<std::int32_t>(kNow);
    made.content = u"x"_qs;
    made.fileid = 500 + device * 10 + logtype;
    made.filesize = 5;
    made.filename = u"f%1.bin"_qs.arg(made.fileid);
    return made;
  };
  // The kind follows from device and logtype: a text from device 3 asks for 20 and from device 2
  // for 19, a file of logtype 3 from device 2 for 15, and one of logtype 2 from device 3 for 16.
  m_host.stamps = {{19, 700}, {20, 800}, {15, 900}, {16, 0}};
  window->ReceiveText(item(3, 1));
  window->ReceiveText(item(3, 1));  // the same stamp again: nothing
  window->ReceiveText(item(2, 1));
  window->ReceiveFile(item(2, 3));
  window->ReceiveFile(item(3, 2));  // no stamp of the kind yet
  window->ReceiveText(item(1, 1));  // another computer: no report
  // One more than the reported 800 is enough for a new report.
  m_host.stamps[20] = 801;
  window->ReceiveText(item(3, 1));
  // Reports come in the order of the calls, and each kind remembers its own stamp: 700 for kind 19
  // goes out although 800 was already reported for kind 20.
  EXPECT_EQ(m_host.reported, (std::vector<std::pair<int, std::int64_t>>{
                                 {20, 800}, {19, 700}, {15, 900}, {20, 801}}));
}

// The file item's buttons stop a download and go on with it from its bytes on disk, and its
// 删除 hides the row from the history.
TEST_F(DataLineWindow, AnItemsButtonsStopGoOnAndHideItsTransfer) {
  const auto window = Make();
  window->Open();
  DataLineItem announced;
  announced.device = 2;
  announced.logtype = 3;
  announced.logtime = static_cast<std::int32_t>(kNow);
  announced.fileid = 88;
  announced.filesize = 10;
  announced.filename = u"notes.txt"_qs;
  window->ReceiveFile(announced);
  ASSERT_EQ(m_host.downloads.size(), 1U);
  // The host downloads nothing, so the test puts 4 of the 10 bytes where the task would keep its
  // unfinished file.
  const QString partial = OfflinePartialPath(*m_host.downloads[0]);
  ASSERT_TRUE(WriteFileBytes(partial, "abcd"));
  // Stopping sets the flag on the task already handed out and the row's state; the partial file is
  // left for going on.
  window->StopOrGoOn(88, false);
  EXPECT_TRUE(m_host.downloads[0]->cancel.IsSet());
  EXPECT_EQ(QueryInt(u"select filestate from dataline where fileid=88"_qs), kStopped);
  window->StopOrGoOn(88, true);
  // Going on makes a second task instead of reviving the cancelled one.
  ASSERT_EQ(m_host.downloads.size(), 2U);
  EXPECT_EQ(QueryInt(u"select filestate from dataline where fileid=88"_qs), kRunning);
  // The count is taken from the 4 bytes on disk, as no progress was ever reported.
  EXPECT_EQ(QueryInt(u"select filetransize from dataline where fileid=88"_qs), 4);
  // A running one is not started twice.
  window->StopOrGoOn(88, true);
  EXPECT_EQ(m_host.downloads.size(), 2U);
  // Hiding keeps the row and sets its logtype to 0, the value history skips, and also cancels the
  // transfer still running under it.
  window->HideItem(88);
  EXPECT_EQ(QueryInt(u"select logtype from dataline where fileid=88"_qs), 0);
  EXPECT_TRUE(m_host.downloads[1]->cancel.IsSet());
}

}  // namespace
