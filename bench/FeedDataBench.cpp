// The activity feed's data over a signed-in account's feed database (dongtai.db), offscreen:
//
// - the home page of 200 items, 6 pictures each (all of them downloaded), 3 comments and 2 likes
//   each, with an emoticon and a mention in every text, rendered to HTML as the home view lists
//   it: ten pages of 20 read from the store, each item's view record built (its details read,
//   its author looked up, its text with mentions and emoticons) and its fragment written;
//   beside a plain read of the same rows (the ten pages of items, and each item's pictures and
//   comments, every column) on a connection of its own, in the same run (aim 3 times); and the
//   HTML of one item alone (aim under 1 ms, the median and the largest printed);
// - the store's merge of a feed list answer (30013) of 1,000 items through the application
//   channel's handler, into an empty table and again with every item known, beside a plain
//   read of the same 1,000 rows in the same run (aim 3 times); beside them a plain write of the
//   same rows in one transaction.
//
//   feed_data_bench [runs]      (default 5; the median and the extremes are printed)
//
// The program exits 1 when an aim is missed.
//
// Measured (Release, offscreen, pinned to four of 15 shared cores, load 17-23, three runs of 5):
// the home page 31-35 ms beside the plain read's 9.3-9.8 ms: 3.3-3.6 times, the aim missed;
// one item's HTML 0.14-0.16 ms (the largest 0.25-0.38 ms). The page's own work is the bound:
// of the 31-35 ms, the items' details 10-11 ms (the plain read's rows and the counts), the
// texts with their mentions and emoticons about 5 ms, the fragments 11 ms (the 1,200 picture
// files looked at, 1,400 file addresses written, the time texts). The merge 4.7-8.3 ms beside
// the plain read's 1.6-3.1 ms (2.5-3.0 times; 1.2-1.5 times the plain write), the same answer
// again 5.7-8.2 ms (2.2-3.0 times; the run at 3.4 and 3.0 was a noisy one of the machine).
// Before: the home page 118 ms (6.6 times: every item's comments and likes were found by a
// pass over every comment, its forwards over every item, and every emoticon code of the set
// was escaped again for every item), the merge 183 ms (58 times: a commit for every
// statement), the same answer again 129 ms (a look-up before every state written).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "AppChannelTestSupport.h"
#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "BenchPeople.h"
#include "CommandNumbers.h"
#include "FeedAnswers.h"
#include "FeedFragments.h"
#include "FeedItemView.h"
#include "FeedLinks.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "PostQueue.h"
#include "SchemaUpgrade.h"
#include "SharedPictures.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

constexpr int kHomeItems = 200;
constexpr int kPictures = 6;
constexpr int kComments = 3;
constexpr int kLikes = 2;
constexpr int kPeople = 50;
constexpr int kListed = 1'000;
constexpr std::int32_t kOwnId = 1001;
constexpr std::int32_t kFirstColleague = 2000;
constexpr std::int32_t kNow = 1'781'870'400;
constexpr double kAim = 3;
constexpr double kItemAimMs = 1;

using BenchMeasures::Median;
using BenchMeasures::Time;

std::int32_t Author(int sid) {
  return kFirstColleague + sid % kPeople;
}

// An item's text: about 90 characters with a mention (cut out of the stored text, at its
// position) and the first emoticon's code.
QString Text(int sid, const QString& emoticon) {
  return QStringLiteral(
             "第%1条动态：今天下午三点在三楼会议室讨论下一季度的产品规划，请大家提前准备好"
             "各自负责模块的进度报告和遇到的问题%2，会后一起吃晚饭，地点另行通知。")
      .arg(sid)
      .arg(emoticon);
}

// The home page's items with their pictures (files downloaded into the user folder), comments
// and likes, stored as the feed's answers store them.
bool FillHome(const QString& emoticon) {
  if (!QDir().mkpath(UserFolderPath() + QStringLiteral("/recvpic"))) return false;
  std::vector<FeedItem> items;
  for (int sid = 1; sid <= kHomeItems; ++sid) {
    FeedItem item;
    item.sid = sid;
    item.domain = QStringLiteral("demo.pelquardo");
    item.contactid = Author(sid);
    item.content = Text(sid, emoticon);
    item.at_id = QStringLiteral("12,%1;").arg(Author(sid + 1));
    item.issue_time = kNow - sid * 600;
    item.comment_time = item.issue_time + 60;
    items.push_back(item);
  }
  SaveFeed(items);
  const QByteArray picture(4096, 'p');
  for (int sid = 1; sid <= kHomeItems; ++sid) {
    std::vector<FeedAttachment> pictures;
    for (int n = 0; n < kPictures; ++n) {
      const std::uint32_t fileId = static_cast<std::uint32_t>(sid * 10 + n);
      pictures.push_back({0, sid, fileId, static_cast<std::int32_t>(picture.size()), 300, 400});
      QFile file(ReceivedPicturePath(static_cast<std::uint32_t>(Author(sid)), fileId));
      if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()) return false;
    }
    SaveFeedAttachments(pictures);
    std::vector<FeedComment> comments;
    for (int n = 0; n < kComments + kLikes; ++n) {
      FeedComment comment;
      comment.sid = sid * 100 + n;
      comment.dongtai_sid = sid;
      comment.contactid = Author(sid + n + 1);
      comment.type = n < kComments ? 0 : 1;
      if (comment.type == 0) comment.content = QStringLiteral("收到，我这边没有问题%1").arg(n);
      comment.comment_time = kNow - sid * 600 + 60 * (n + 1);
      comments.push_back(comment);
    }
    SaveFeedComments(comments);
  }
  std::vector<FeedItem> page;
  GetFeedPage(page, 0);
  return page.size() == static_cast<std::size_t>(kFeedPageSize);
}

// The home page as the home view lists it: ten pages of 20, each item's fragment.
QString RenderHome(const FeedPageContext& context) {
  QString page;
  for (int offset = 0; offset < kHomeItems; offset += kFeedPageSize) {
    std::vector<FeedItem> items;
    GetFeedPage(items, offset);
    for (const FeedItem& item : items)
      page += RenderFeedItem(BuildFeedItemView(item, context), {}, FeedListKind::Home, context);
  }
  return page;
}

// The columns of the tables read.
constexpr int kItemColumns = 16;
constexpr int kPictureColumns = 6;
constexpr int kCommentColumns = 11;

// Every column of every row of the query; the number of rows.
int ReadRows(CSqlite& db, const QString& sql, const std::vector<SqlValue>& params, int columns,
             QStringList& sink) {
  if (db.ExecuteQuery(sql, params) != 0) return -1;
  int rows = 0;
  while (db.NextRow() == 0) {
    for (int column = 0; column < columns; ++column)
      sink.append(db.GetTextAt(column));
    ++rows;
  }
  db.Finalize();
  return rows;
}

// The rows the home page shows, read plainly: the ten pages of items and each item's pictures
// and comments. The number of rows read.
int PlainHomeRead(CSqlite& db) {
  QStringList sink;
  int rows = 0;
  for (int offset = 0; offset < kHomeItems; offset += kFeedPageSize) {
    std::vector<std::int32_t> sids;
    if (db.ExecuteQuery(QStringLiteral("select * from dongtai where state=0 order by issue_time "
                                       "DESC limit ? offset ?"),
                        {kFeedPageSize, offset}) != 0)
      return -1;
    while (db.NextRow() == 0) {
      for (int column = 0; column < kItemColumns; ++column)
        sink.append(db.GetTextAt(column));
      sids.push_back(db.GetIntAt(1));
      ++rows;
    }
    db.Finalize();
    for (const std::int32_t sid : sids) {
      rows += ReadRows(db, QStringLiteral("select * from dongtai_attach where sid=?"), {sid},
                       kPictureColumns, sink);
      rows += ReadRows(db, QStringLiteral("select * from dongtai_comment where dongtai_sid=?"),
                       {sid}, kCommentColumns, sink);
    }
  }
  return rows;
}

// The feed list answer: the count, then sid, author, time and state of each item.
WireBytes FeedList() {
  WireBytes list;
  list.U32(kListed);
  for (int n = 1; n <= kListed; ++n)
    list.U32(10'000 + n).U32(Author(n)).U32(kNow - n * 60).U32(0);
  return list;
}

bool ClearListed(CSqlite& db) {
  return db.Execute(QStringLiteral("DELETE FROM dongtai WHERE sid>10000")) == 0;
}

int PlainListedRead(CSqlite& db) {
  QStringList sink;
  return ReadRows(db, QStringLiteral("select * from dongtai where sid>10000"), {}, kItemColumns,
                  sink);
}

bool PlainListedWrite(CSqlite& db) {
  if (db.Execute(QStringLiteral("BEGIN")) != 0) return false;
  bool ok = true;
  for (int n = 1; n <= kListed && ok; ++n)
    ok = db.Execute(QStringLiteral("insert into dongtai(id,sid,domain,source_type,"
                                   "source_contactid,source_sid,contactid,content,at_id,"
                                   "recv_type,recv_department,position,position_text,state,"
                                   "issue_time,comment_time) "
                                   "values(NULL,?,'',0,0,0,?,'','',0,'','','',0,?,0)"),
                    {10'000 + n, Author(n), kNow - n * 60}) == 0;
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

// The median time of runs calls of step, each after an untimed call of prepare, printed as
// Time prints it.
double TimeAfter(const char* what, int runs, const std::function<void()>& prepare,
                 const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(Median(step, 1));
  }
  std::printf("%s: median %.2f ms (%.2f ... %.2f) over %d runs\n", what, Median(times),
              *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), runs);
  return Median(times);
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 5);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  if (!UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()) ||
      FeedDatabase().Handle() == nullptr) {
    std::printf("the account's databases could not be made\n");
    return 1;
  }
  LoadSharedPictures();
  if (g_sharedPictures.emoticonCodes.isEmpty()) {
    std::printf("the program folder has no system emoticons\n");
    return 1;
  }
  BenchPeople people(kFirstColleague, kPeople);
  FeedPageContext context;
  context.ownId = kOwnId;
  context.emoticonCodes = g_sharedPictures.emoticonCodes;
  context.emoticonFiles = g_sharedPictures.emoticonFiles;
  context.now = [] { return std::int64_t{kNow}; };
  int downloads = 0;
  context.queueDownload = [&](std::uint32_t, std::uint32_t) { ++downloads; };
  if (!FillHome(g_sharedPictures.emoticonCodes.front())) {
    std::printf("the home page's items could not be stored\n");
    return 1;
  }
  CSqlite plain;
  if (plain.OpenOwnConnection(UserFolders::FeedDbPath()) != 0) {
    std::printf("the feed database could not be opened\n");
    return 1;
  }

  // The home page.
  const QString page = RenderHome(context);
  const int rowsRead = PlainHomeRead(plain);
  const qsizetype pictureAnchors = page.count(QStringLiteral("<img src="));
  if (downloads != 0 || page.count(QStringLiteral("class=\"biankuan\"")) != kHomeItems ||
      !page.contains(QStringLiteral("userid_")) ||
      rowsRead != kHomeItems * (1 + kPictures + kComments + kLikes)) {
    std::printf("the home page is not what was stored (%d downloads asked, %d rows read)\n",
                downloads, rowsRead);
    return 1;
  }
  std::printf(
      "the home page: %d items of %d pictures, %lld characters of HTML, %lld pictures "
      "shown; %d rows\n",
      kHomeItems, kPictures, static_cast<long long>(page.size()),
      static_cast<long long>(pictureAnchors), rowsRead);
  const double read =
      Time("plain read of the same rows", runs, [&] { (void)PlainHomeRead(plain); });
  const double home =
      Time("the home page of 200 items rendered to HTML", runs, [&] { (void)RenderHome(context); });
  std::vector<double> items;
  {
    std::vector<FeedItem> all;
    for (int offset = 0; offset < kHomeItems; offset += kFeedPageSize)
      GetFeedPage(all, offset);
    for (const FeedItem& item : all)
      items.push_back(Median(
          [&] {
            (void)RenderFeedItem(BuildFeedItemView(item, context), {}, FeedListKind::Home, context);
          },
          1));
  }
  const double item = Median(items);
  const double largest = *std::max_element(items.begin(), items.end());
  std::printf("the HTML of one item: median %.3f ms, the largest %.3f ms over %d items\n", item,
              largest, kHomeItems);

  // The merge of a feed list answer.
  const WireBytes list = FeedList();
  const InboundPacket answer = InboundPacket::FromMessage(CMDG_FEED_LIST, list.Bytes());
  bool ok = true;
  const auto clear = [&] {
    ok = ClearListed(plain) && ok;
    PostQueueClear();
  };
  const double write = TimeAfter("plain write of the same 1,000 rows in one transaction", runs,
                                 clear, [&] { ok = PlainListedWrite(plain) && ok; });
  const double listedRead = Time("plain read of the same 1,000 rows", runs,
                                 [&] { ok = PlainListedRead(plain) == kListed && ok; });
  const double merge = TimeAfter("the answer of 1,000 items merged into the store", runs, clear,
                                 [&] { ok = HandleFeedAnswer(answer) == 0 && ok; });
  const double again = Time("the same answer again, every item known", runs,
                            [&] { ok = HandleFeedAnswer(answer) == 0 && ok; });
  PostQueueClear();
  if (!ok || PlainListedRead(plain) != kListed) {
    std::printf("the answer's items were not all stored\n");
    return 1;
  }

  const bool homeMet = home <= kAim * read;
  const bool itemMet = item < kItemAimMs;
  const bool mergeMet = merge <= kAim * listedRead;
  const bool againMet = again <= kAim * listedRead;
  std::printf("the home page is %.1f times the plain read (aim %.0f): %s\n", home / read, kAim,
              Verdict(homeMet));
  std::printf("one item's HTML %.3f ms (aim under %.0f ms): %s\n", item, kItemAimMs,
              Verdict(itemMet));
  std::printf("the merge is %.1f times the plain read (aim %.0f): %s; %.1f times the plain write\n",
              merge / listedRead, kAim, Verdict(mergeMet), merge / write);
  std::printf("the merge again is %.1f times the plain read (aim %.0f): %s\n", again / listedRead,
              kAim, Verdict(againMet));
  return homeMet && itemMet && mergeMet && againMet ? 0 : 1;
}
