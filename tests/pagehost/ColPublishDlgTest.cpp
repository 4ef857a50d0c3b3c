// The publish window driven as the user drives it: the pictures it accepts and the message of
// the first it refuses, the strip of five with its arrows, the post it hands over (the text with
// emoticon codes and its mentions cut out, the pictures copied to sendpic and queued for upload)
// without waiting, the recently mentioned colleagues it writes, and how its answer and closing
// end the publishing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppPaths.h"
#include "ColPublishDlg.h"
#include "ComboxList.h"
#include "CompressThread.h"
#include "FeedConnection.h"
#include "GeneratedSkin.h"
#include "PictureUploadQueue.h"
#include "ProgramModule.h"
#include "RichEditCtrlEx.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "UserFolders.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::int32_t kOwnId = 1001, kBob = 1002, kCarol = 1003, kDave = 1004;

class ColPublishDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString program = qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_s;
    ProgramModule::SetFolder(program);
    AppPaths::SetProgramFolder(program);
    ASSERT_TRUE(m_account.Ready());
    ASSERT_TRUE(m_files.isValid());
    CCompressThread::ClearQueue();
    m_compressor.Start();
    Open();
  }
  void TearDown() override {
    m_window.reset();
    m_compressor.StopAndWait();
    CCompressThread::ClearQueue();
  }

  // A new window over the recent mentions of the moment.
  void Open() {
    CColPublishDlg::Host host;
    host.storeOwnFeed = [this](const FeedPost& post) {
      m_posts.push_back(post);
      return true;
    };
    host.candidates = [this] { return m_people; };
    host.contactName = [](std::int32_t id) {
      return id == kBob     ? u"Bob"_s
             : id == kCarol ? u"Carol"_s
             : id == kDave  ? u"Dave"_s
                            : QString();
    };
    host.choosePictures = [this](QWidget*) { return m_chosen; };
    host.tell = [this](QWidget*, const QString& text) { m_told << text; };
    host.upload = [this](const PictureUpload& upload) { m_uploads.push_back(upload); };
    host.recentAt = [this] { return m_recent; };
    host.setRecentAt = [this](std::vector<std::int32_t> ids) { m_recent = std::move(ids); };
    host.now = [] { return std::int64_t{1'781'870'400}; };
    host.ownId = [] { return kOwnId; };
    host.locate = m_locate;
    host.locateLimitMs = m_locateLimitMs;
    m_window = std::make_unique<CColPublishDlg>(std::move(host));
    m_window->Create();
  }

  // A picture file of the size given (0: as the encoder writes it).
  QString Picture(const QString& name, qint64 size = 0, QColor colour = Qt::red) {
    const QString path = m_files.filePath(name);
    QImage image(140, 100, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    if (size > 0) {
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::Append));
      file.write(QByteArray(static_cast<int>(size - file.size()), '\0'));
    }
    return path;
  }
  void Choose(const QStringList& files) {
    m_chosen = files;
    m_window->OnControlClick(CColPublishDlg::kAddPictures);
  }
  void Type(const QString& text) {
    m_window->Input().setFocus();
    m_window->Input().ReplaceSelWithinLimit(text);
  }
  CExControl& At(int id) { return m_window->ElementAt(id); }

  CCompressThread m_compressor;
  const GeneratedSkin m_skin;
  SignedInAccount m_account;
  QTemporaryDir m_files;
  std::unique_ptr<CColPublishDlg> m_window;
  QStringList m_chosen;
  QStringList m_told;
  std::vector<FeedPost> m_posts;
  std::vector<PictureUpload> m_uploads;
  std::vector<std::int32_t> m_recent{kCarol, kOwnId, kDave};
  CPlaceLookupThread::Lookup m_locate;
  int m_locateLimitMs = 5000;
  std::vector<MentionCandidate> m_people{{kBob, u"Bob"_s}, {kCarol, u"Carol"_s}};
};

// The rows the candidate list shows, in order.
QStringList Rows(const CComboxList& list) {
  std::vector<HTREEITEM> items;
  CTreeCtrlSp::CollectAllItems(list.m_tree, items);
  QStringList rows;
  for (const HTREEITEM item : items)
    rows << list.m_tree.GetItemTextEx(item);
  return rows;
}

// Where the characters from..to of the input are drawn, in the window's coordinates.
QRect TextBox(CColPublishDlg& window, int from, int to) {
  CRichEditCtrlEx& input = window.Input();
  QTextCursor cursor(input.document());
  cursor.setPosition(from);
  const QRect first = input.cursorRect(cursor);
  cursor.setPosition(to);
  const QRect last = input.cursorRect(cursor);
  const QPoint origin = input.viewport()->mapTo(&window, QPoint(0, 0));
  return QRect(first.topLeft(), QPoint(last.left(), first.bottom())).translated(origin);
}

TEST_F(ColPublishDlgTest, PicturesAreCheckedInOrderAndTheFirstProblemStopsTheChoice) {
  const QString missing = m_files.filePath(u"gone.png"_s);
  const QString empty = m_files.filePath(u"empty.png"_s);
  QFile(empty).open(QIODevice::WriteOnly);
  const struct {
    const char* name;
    QStringList files;
    std::size_t added;
    QString told;
  } cases[] = {
      {"a missing second file",
       {Picture(u"a.png"_s), missing, Picture(u"b.png"_s)},
       1,
       u"图片已不存在！"_s},
      {"an empty file", {empty}, 0, u"不能为空图片！"_s},
      {"exactly 5 MB passes", {Picture(u"five.png"_s, 5'242'880)}, 1, QString()},
      {"one byte more",
       {Picture(u"more.png"_s, 5'242'881)},
       0,
       u"图片大小超过5M，请选择小于5M的图片！"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_window->OnPublished();
    m_told.clear();
    Choose(c.files);
    EXPECT_EQ(m_window->Pictures().size(), c.added);
    EXPECT_EQ(m_told, c.told.isEmpty() ? QStringList() : QStringList{c.told});
  }
  // Ten at once: nine are taken, then the message; a tenth later is refused at once.
  m_window->OnPublished();
  m_told.clear();
  QStringList ten;
  for (int i = 0; i < 10; ++i)
    ten << Picture(u"p%1.png"_s.arg(i));
  Choose(ten);
  EXPECT_EQ(m_window->Pictures().size(), 9u);
  EXPECT_EQ(At(CColPublishDlg::kPictureCount).m_strText, u"共9张"_s);
  Choose({Picture(u"late.png"_s)});
  EXPECT_EQ(m_told, QStringList(2, u"您一次最多只能添加9张图片！"_s));
  // Each picture has an id of its own.
  std::set<std::uint32_t> ids;
  for (const CColPublishDlg::Picture& picture : m_window->Pictures())
    ids.insert(picture.id);
  EXPECT_EQ(ids.size(), 9u);
}

TEST_F(ColPublishDlgTest, TheStripShowsFiveWithArrowsAndARemovalMovesItBack) {
  QStringList seven;
  for (int i = 0; i < 7; ++i)
    seven << Picture(u"s%1.png"_s.arg(i), 0, QColor::fromHsv(i * 40, 200, 200));
  Choose(seven);
  ShowActive(m_window.get());
  EXPECT_TRUE(At(CColPublishDlg::kPrevious).m_bVisible);
  EXPECT_FALSE(At(CColPublishDlg::kPrevious).m_bEnabled);
  EXPECT_TRUE(At(CColPublishDlg::kNext).m_bEnabled);
  for (int slot = 0; slot < CColPublishDlg::kSlots; ++slot) {
    EXPECT_TRUE(At(CColPublishDlg::kFirstThumbnail + slot).m_bVisible);
    EXPECT_TRUE(At(CColPublishDlg::kFirstRemove + slot).m_bVisible);
  }
  const QImage shot = Grab(m_window.get());
  SaveScreenshot(shot, u"feed_publish_window"_s);
  // Slot 0 shows the first picture's colour, slot 4 the fifth's.
  EXPECT_EQ(shot.pixel(30 + 35, 230 + 30), QColor::fromHsv(0, 200, 200).rgb());
  EXPECT_EQ(shot.pixel(30 + 4 * 75 + 35, 230 + 30), QColor::fromHsv(160, 200, 200).rgb());

  m_window->OnControlClick(CColPublishDlg::kNext);
  m_window->OnControlClick(CColPublishDlg::kNext);
  EXPECT_EQ(m_window->FirstShown(), 2);
  EXPECT_FALSE(At(CColPublishDlg::kNext).m_bEnabled);
  EXPECT_TRUE(At(CColPublishDlg::kPrevious).m_bEnabled);
  m_window->OnControlClick(CColPublishDlg::kNext);  // at the end: nothing
  EXPECT_EQ(m_window->FirstShown(), 2);
  // Removing the last picture (slot 4) moves the strip back by one.
  m_window->OnControlClick(CColPublishDlg::kFirstRemove + 4);
  EXPECT_EQ(m_window->Pictures().size(), 6u);
  EXPECT_EQ(m_window->FirstShown(), 1);
  // Down to five: no arrows.
  m_window->OnControlClick(CColPublishDlg::kFirstRemove);
  EXPECT_FALSE(At(CColPublishDlg::kPrevious).m_bVisible);
  EXPECT_FALSE(At(CColPublishDlg::kNext).m_bVisible);
  EXPECT_EQ(At(CColPublishDlg::kPictureCount).m_strText, u"共5张"_s);
}

TEST_F(ColPublishDlgTest, PublishingHandsOverThePostWithoutWaitingAndItsAnswerClearsTheWindow) {
  EXPECT_FALSE(At(CColPublishDlg::kPublish).m_bEnabled);
  Type(u"你好 @Bob  再见\n@Carol 与 @Bob "_s);
  EXPECT_TRUE(At(CColPublishDlg::kPublish).m_bEnabled);
  // A line break counts as one character.
  EXPECT_EQ(At(CColPublishDlg::kCounter).m_strText, u"26/2000"_s);
  // Two emoticons picked within the same second keep their own codes.
  const QString smile = AppPaths::ProgramPath(u"skin/emoticons/e01.png"_s);
  m_window->InsertEmoticon({true, smile, u"[微笑]"_s});
  m_window->InsertEmoticon({true, smile, u"[大笑]"_s});
  Choose({Picture(u"one.png"_s), Picture(u"two.png"_s, 0, Qt::blue)});

  m_window->OnControlClick(CColPublishDlg::kPublish);
  ASSERT_TRUE(WaitUntil([&] { return !m_posts.empty(); }));
  ASSERT_EQ(m_posts.size(), 1u);
  const FeedPost& post = m_posts[0];
  EXPECT_EQ(post.content, u"你好   再见\r\n 与  [微笑][大笑]"_s);
  ASSERT_EQ(post.mentions.size(), 3u);
  EXPECT_EQ(post.mentions[0].contactid, kBob);
  EXPECT_EQ(post.mentions[1].contactid, kCarol);
  EXPECT_EQ(post.mentions[2].contactid, kBob);
  EXPECT_EQ(post.noPosition, 1u);
  EXPECT_EQ(post.recv_type, 0);
  ASSERT_EQ(post.pictures.size(), 2u);
  ASSERT_EQ(m_uploads.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(post.pictures[i].fileid, m_window->Pictures()[i].id);
    EXPECT_EQ(post.pictures[i].pic_width, 140);
    EXPECT_EQ(m_uploads[i].pictureId, post.pictures[i].fileid);
    EXPECT_EQ(m_uploads[i].uploadKind, 7u);
    EXPECT_EQ(m_uploads[i].senderId, static_cast<std::uint32_t>(kOwnId));
    EXPECT_EQ(m_uploads[i].localPath,
              UserFolders::UserFolder() + u"/sendpic/%1"_s.arg(post.pictures[i].fileid));
    EXPECT_TRUE(QFileInfo(m_uploads[i].localPath).isFile());
  }
  // Bob, Carol, Bob again over the old list (Carol, own, Dave): Bob, Carol, own, Dave, stored
  // newest first.
  const std::vector<std::int32_t> recent{kBob, kCarol, kOwnId, kDave};
  EXPECT_EQ(m_recent, recent);
  std::vector<std::int32_t> stored;
  FeedConnection().ForEach(u"SELECT contactid FROM dongtai_recentat ORDER BY update_time DESC"_s,
                           {}, [&](const CSqlite& db) { stored.push_back(db.GetIntAt(0)); });
  EXPECT_EQ(stored, recent);
  // Only known colleagues are offered.
  EXPECT_EQ(m_window->RecentMentions().size(), 3u);

  // The window stays usable; publishing keeps its button disabled until the answer.
  EXPECT_TRUE(m_window->Publishing());
  EXPECT_FALSE(At(CColPublishDlg::kPublish).m_bEnabled);
  Type(u"!"_s);
  EXPECT_FALSE(At(CColPublishDlg::kPublish).m_bEnabled);
  m_window->OnControlClick(CColPublishDlg::kPublish);
  EXPECT_EQ(m_posts.size(), 1u);
  // Closing ends the wait without withdrawing the post; the answer still clears the window.
  m_window->OnControlClick(CColPublishDlg::kClose);
  EXPECT_TRUE(m_window->isHidden());
  EXPECT_TRUE(At(CColPublishDlg::kPublish).m_bEnabled);
  m_window->OnPublished();
  EXPECT_TRUE(m_window->Input().toPlainText().isEmpty());
  EXPECT_TRUE(m_window->Pictures().empty());
  EXPECT_TRUE(At(CColPublishDlg::kPictureCount).m_strText.isEmpty());
  EXPECT_FALSE(At(CColPublishDlg::kPublish).m_bEnabled);
}

TEST_F(ColPublishDlgTest, PicturesAloneArePublishedWithAnEmptyTextAndTheLimitHoldsTheAt) {
  Choose({Picture(u"only.png"_s)});
  EXPECT_TRUE(At(CColPublishDlg::kPublish).m_bEnabled);
  m_window->OnControlClick(CColPublishDlg::kPublish);
  ASSERT_TRUE(WaitUntil([&] { return !m_posts.empty(); }));
  ASSERT_EQ(m_posts.size(), 1u);
  EXPECT_TRUE(m_posts[0].content.isEmpty());
  EXPECT_EQ(m_posts[0].pictures.size(), 1u);
  // No mention: the recent list is left as it was.
  EXPECT_EQ(m_recent, (std::vector<std::int32_t>{kCarol, kOwnId, kDave}));

  m_window->OnPublished();
  Type(QString(CColPublishDlg::kTextLimit, u'字'));
  Type(u"x"_s);
  EXPECT_EQ(m_window->Input().toPlainText().size(), CColPublishDlg::kTextLimit);
  QTextCursor end = m_window->Input().textCursor();
  end.movePosition(QTextCursor::End);
  m_window->Input().setTextCursor(end);
  m_window->OnControlClick(CColPublishDlg::kInsertAt);
  EXPECT_FALSE(m_window->Input().toPlainText().endsWith(u'@'));
  EXPECT_EQ(At(CColPublishDlg::kCounter).m_strText, u"2000/2000"_s);
}

TEST_F(ColPublishDlgTest, TheCandidatesFollowTheTypedNameAndAChoiceIsColouredInTheInput) {
  ShowActive(m_window.get());
  m_window->Input().setFocus();
  CComboxList& list = m_window->MentionList();
  const QColor blue(60, 121, 242);
  // "@" alone offers the recent mentions, known colleagues only, each with a blank.
  TypeText(u"hi @"_s);
  EXPECT_TRUE(list.IsShown());
  EXPECT_EQ(Rows(list), (QStringList{u"Carol "_s, u"Dave "_s}));
  TypeText(u"o"_s);
  EXPECT_EQ(Rows(list), (QStringList{u"Bob "_s, u"Carol "_s}));
  EXPECT_EQ(list.GetSelectedIndex(), 0);
  // The list opens under the caret.
  const QRect caret = m_window->Input().cursorRect();
  EXPECT_EQ(list.geometry().topLeft(),
            m_window->Input().viewport()->mapToGlobal(caret.topLeft() + QPoint(0, 15)));
  EXPECT_EQ(list.width(), 100);
  {
    // The window with its drop-down, which is a window of its own, drawn in at its place.
    QImage open = Grab(m_window.get());
    QPainter painter(&open);
    painter.drawImage(m_window->mapFromGlobal(list.geometry().topLeft()), Grab(&list));
    painter.end();
    SaveScreenshot(open, u"feed_publish_mention_list"_s);
    // The second row, not selected, in black on white.
    EXPECT_TRUE(HasInk(Grab(&list), QRect(2, 22, 96, 20), Qt::black));
  }

  // Down and Enter go to the list; the input keeps its text until the choice.
  PressKey(m_window.get(), Qt::Key_Down);
  EXPECT_EQ(list.GetSelectedIndex(), 1);
  EXPECT_EQ(m_window->Input().toPlainText(), u"hi @o"_s);
  PressKey(m_window.get(), Qt::Key_Return);
  EXPECT_FALSE(list.IsShown());
  EXPECT_EQ(m_window->Input().toPlainText(), u"hi @Carol "_s);
  EXPECT_EQ(m_window->Input().textCursor().position(), 10);

  // A second mention typed to its end; the text between stays black.
  TypeText(u"and @B"_s);
  EXPECT_EQ(Rows(list), QStringList{u"Bob "_s});
  PressKey(m_window.get(), Qt::Key_Enter);
  EXPECT_EQ(m_window->Input().toPlainText(), u"hi @Carol and @Bob "_s);
  EXPECT_EQ(At(CColPublishDlg::kCounter).m_strText, u"19/2000"_s);
  const QImage shot = Grab(m_window.get());
  SaveScreenshot(shot, u"feed_publish_mentions"_s);
  EXPECT_TRUE(HasInk(shot, TextBox(*m_window, 3, 9), blue));
  EXPECT_TRUE(HasInk(shot, TextBox(*m_window, 14, 18), blue));
  EXPECT_FALSE(HasInk(shot, TextBox(*m_window, 0, 2), blue));
  EXPECT_TRUE(HasInk(shot, TextBox(*m_window, 10, 13), Qt::black));
  EXPECT_FALSE(HasInk(shot, TextBox(*m_window, 10, 13), blue));

  // A name that is no longer a colleague's loses its colour.
  QTextCursor end = m_window->Input().textCursor();
  end.movePosition(QTextCursor::End);
  end.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, 2);
  m_window->Input().setTextCursor(end);
  TypeText(u"x"_s);  // "@Boxb "
  EXPECT_FALSE(HasInk(Grab(m_window.get()), TextBox(*m_window, 14, 19), blue));
}

TEST_F(ColPublishDlgTest, ABlankAnUnknownNameOrTenMentionsHideTheCandidates) {
  ShowActive(m_window.get());
  m_window->Input().setFocus();
  CComboxList* list = &m_window->MentionList();
  TypeText(u"@Bo"_s);
  EXPECT_TRUE(list->IsShown());
  TypeText(u" "_s);
  EXPECT_FALSE(list->IsShown());
  TypeText(u"@Zed"_s);
  EXPECT_FALSE(list->IsShown());
  // Escape closes the window and its list with it.
  TypeText(u" @"_s);
  EXPECT_TRUE(list->IsShown());
  PressKey(m_window.get(), Qt::Key_Escape);
  EXPECT_FALSE(list->IsShown());
  EXPECT_TRUE(m_window->isHidden());

  // Without recent mentions "@" opens an empty list one row high.
  m_recent.clear();
  Open();
  list = &m_window->MentionList();
  ShowActive(m_window.get());
  m_window->Input().setFocus();
  TypeText(u"@"_s);
  EXPECT_TRUE(list->IsShown());
  EXPECT_TRUE(Rows(*list).isEmpty());
  EXPECT_EQ(list->height(), 24);
  // A click into the input hides it.
  PressMouse(m_window->Input().viewport(), QPoint(5, 5));
  EXPECT_FALSE(list->IsShown());

  // With ten recognised mentions no candidates come.
  m_window->OnPublished();
  QString ten;
  for (int i = 0; i < 10; ++i)
    ten += u"@Bob "_s;
  m_window->Input().setFocus();
  TypeText(ten);
  TypeText(u"@B"_s);
  EXPECT_FALSE(list->IsShown());
  TypeText(u"\b\b"_s);
}

TEST_F(ColPublishDlgTest, TheWheelScrollsTheCandidatesNotTheInput) {
  for (int i = 0; i < 12; ++i)
    m_people.push_back({2000 + i, u"Ann%1"_s.arg(i)});
  ShowActive(m_window.get());
  m_window->Input().setFocus();
  TypeText(u"@Ann"_s);
  CComboxList& list = m_window->MentionList();
  ASSERT_TRUE(list.IsShown());
  EXPECT_EQ(Rows(list).size(), 12);
  QScrollBar* bar = list.m_tree.verticalScrollBar();
  ASSERT_EQ(bar->value(), 0);
  const QPoint inside(10, 10);
  QWheelEvent wheel(inside, m_window->Input().viewport()->mapToGlobal(inside), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m_window->Input().viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
  EXPECT_TRUE(list.IsShown());
}

// A large picture goes in the copy the compression worker made: smaller, of the same
// dimensions, and the post carries the size of what is sent. Until the worker is done the
// window waits without blocking: its own timers keep running and it takes input.
TEST_F(ColPublishDlgTest, APictureIsSentCompressedAndTheWindowWaitsForItWithoutBlocking) {
  m_compressor.StopAndWait();  // the worker starts below, once the wait has been seen
  const QString path = m_files.filePath(u"large.bmp"_s);
  QImage large(800, 600, QImage::Format_RGB32);
  large.fill(QColor(30, 140, 90));
  ASSERT_TRUE(large.save(path, "BMP"));
  const qint64 original = QFileInfo(path).size();
  ASSERT_GT(original, 204'800);
  Choose({path});
  ASSERT_EQ(m_window->Pictures().size(), 1u);
  EXPECT_EQ(m_window->LastCompressTicket(), CCompressThread::HandledCount() + 1);

  ShowActive(m_window.get());
  m_window->OnControlClick(CColPublishDlg::kPublish);
  EXPECT_TRUE(m_window->Preparing());
  EXPECT_FALSE(At(CColPublishDlg::kPublish).m_bEnabled);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(1);
  ASSERT_TRUE(WaitUntil([&] { return ticks >= 5; }));
  EXPECT_TRUE(m_posts.empty());
  m_window->Input().setFocus();
  TypeText(u"ok"_s);
  EXPECT_EQ(m_window->Input().toPlainText(), u"ok"_s);
  // A second press while it waits publishes nothing more.
  m_window->OnControlClick(CColPublishDlg::kPublish);

  m_compressor.m_bStop = false;
  m_compressor.Start();
  ASSERT_TRUE(WaitUntil([&] { return !m_posts.empty(); }));
  EXPECT_FALSE(m_window->Preparing());
  EXPECT_TRUE(m_window->Publishing());
  ASSERT_EQ(m_posts.size(), 1u);
  EXPECT_EQ(m_posts[0].content, u"ok"_s);
  ASSERT_EQ(m_uploads.size(), 1u);
  const QString sent = m_uploads[0].localPath;
  const qint64 sentSize = QFileInfo(sent).size();
  EXPECT_LT(sentSize, original);
  EXPECT_EQ(QImageReader(sent).size(), QSize(800, 600));
  EXPECT_EQ(QImage(sent).pixelColor(400, 300), QColor(30, 140, 90));
  ASSERT_EQ(m_posts[0].pictures.size(), 1u);
  EXPECT_EQ(m_posts[0].pictures[0].filesize, sentSize);
  EXPECT_EQ(m_posts[0].pictures[0].pic_width, 800);
  EXPECT_EQ(m_posts[0].pictures[0].pic_length, 600);
}

// The post carries the place when the location service answered (flag 0 and its three texts),
// and goes without one (flag 1, empty texts) when it did not, or did not answer in time. The
// lookup runs on a worker thread.
TEST_F(ColPublishDlgTest, ThePostCarriesThePlaceOnlyWhenTheServiceAnswered) {
  // Shared with the lookups, which may outlive a case.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::thread::id thread;
  };
  const auto gate = std::make_shared<Gate>();
  const struct {
    const char* name;
    bool answers;
    bool blocks;
    std::uint32_t noPosition;
  } cases[] = {
      {"the service answered", true, false, 0},
      {"the service did not answer", false, false, 1},
      {"the service is too slow", true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_posts.clear();
    const bool answers = c.answers, blocks = c.blocks;
    m_locate = [gate, answers, blocks](IpLocation& place) {
      {
        std::unique_lock lock(gate->mutex);
        gate->thread = std::this_thread::get_id();
        if (blocks) gate->opened.wait(lock, [&] { return gate->open; });
      }
      if (!answers) return false;
      place.address = u"北京市,北京市,东城区"_s;
      place.x = u"116.403874"_s;
      place.y = u"39.914889"_s;
      return true;
    };
    // A lookup that answers is always in time; the slow one is given up soon.
    m_locateLimitMs = blocks ? 100 : 60'000;
    Open();
    Type(u"这里"_s);
    m_window->OnControlClick(CColPublishDlg::kPublish);
    ASSERT_TRUE(WaitUntil([&] { return !m_posts.empty(); }));
    EXPECT_NE(gate->thread, std::this_thread::get_id());
    const FeedPost& post = m_posts[0];
    EXPECT_EQ(post.noPosition, c.noPosition);
    EXPECT_EQ(post.longitude, c.noPosition == 0 ? u"116.403874"_s : QString());
    EXPECT_EQ(post.latitude, c.noPosition == 0 ? u"39.914889"_s : QString());
    EXPECT_EQ(post.positionText, c.noPosition == 0 ? u"北京市,北京市,东城区"_s : QString());
  }
  // The slow lookup is let go; its late answer finds the post handed over and is dropped.
  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
}

}  // namespace
