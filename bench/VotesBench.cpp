// The votes over a signed-in account's main database:
//
// - the merge of a vote list pushed by the service (31010) of 1,000 votes of three options each,
//   half open and half closed, into empty vote tables, as the application channel's handler
//   stores it, beside a plain write of the same rows (1,000 vote rows and 3,000 option rows
//   inserted in one transaction) in the same run (aim 3 times); and the same push again, every
//   vote known already;
// - the votes window opened (made, its lists read and built, its first paint) with those 1,000
//   votes listed (aim 200 ms);
// - a vote of 500 participants, each of whom has voted, shown in the window's detail pane to its
//   paint (aim 200 ms).
//
//   votes_bench [runs]      (default 5; the median and the extremes are printed)
//
// The program exits 1 when an aim is missed.
//
// Measured (Release, pinned to two of 15 shared cores, load 30-35, three runs of 5): the plain
// write 8.9-10.1 ms, the merge 18.2-21.6 ms (2.1 times), the push again 8.4-11.9 ms; the window
// opened 10-14 ms (first opening 25-43 ms); the vote of 500 participants shown 7.4-8.7 ms, one
// of 8 participants 6.5-9.0 ms. Before the handlers stored a list or a result in one commit (a
// commit for every vote, option and voter): the merge 130-136 ms, 11.6 times the plain write.

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "AppChannelTestSupport.h"
#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "SchemaUpgrade.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "VoteAnswers.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteStatements.h"

namespace {

constexpr int kVotes = 1'000;
constexpr int kOptions = 3;
constexpr int kParticipants = 500;
constexpr std::int32_t kOwnId = 1001;
constexpr std::int64_t kNow = 1'700'000'000;
constexpr double kMergeAim = 3;
constexpr double kWindowAimMs = 200;

using BenchMeasures::Time;

// The median time of runs calls of step, each after an untimed call of prepare, printed as
// Time prints it.
double TimeAfter(const char* what, int runs, const std::function<void()>& prepare,
                 const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(BenchMeasures::Median(step, 1));
  }
  std::printf("%s: median %.2f ms (%.2f ... %.2f) over %d runs\n", what,
              BenchMeasures::Median(times), *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), runs);
  return BenchMeasures::Median(times);
}

class BenchVoteHost final : public VoteHost {
 public:
  std::int64_t Now() override { return kNow; }
  void Tell(QWidget*, const QString&, int, const QString&) override {}
  bool Confirm(QWidget*, const QString&) override { return false; }
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>&) override {
    return std::nullopt;
  }
  void QueueNewVote(const std::vector<VoteOptionRecord>&, const VoteRecord&,
                    std::uint32_t) override {}
  void QueueCastVote(const std::vector<std::int32_t>&, std::int32_t) override {}
  void QueueDeleteVote(std::int32_t) override {}
  void QueueVoteComment(const VoteCommentRecord&) override {}
};

QString Subject(int sid) {
  return QStringLiteral("第 %1 号投票：下季度团建活动地点").arg(sid);
}

QString Partners() {
  return QStringLiteral("1001,1002,1003,1004,1005,1006,1007,1008");
}

// The push: the update time, the count, then each vote with its options.
WireBytes VoteList() {
  WireBytes list;
  list.U32(4242).U32(kVotes);
  for (int sid = 1; sid <= kVotes; ++sid) {
    list.U32(sid).U32(sid % 2 == 0 ? 2 : 0).U32(1002 + sid % 7).U32(kNow - 86'400 + sid);
    list.Text(Partners()).Text(Subject(sid)).U32(kNow + 3 * 3600).U32(1).U32(kOptions);
    for (int k = 1; k <= kOptions; ++k)
      list.U32(k).Text(QStringLiteral("选项 %1").arg(k));
  }
  return list;
}

bool Clear() {
  CSqlite db;
  return db.Open(UserFolders::MainDbPath()) == 0 &&
         db.Execute(QStringLiteral("DELETE FROM vote")) == 0 &&
         db.Execute(QStringLiteral("DELETE FROM vote_option")) == 0 &&
         db.Execute(QStringLiteral("DELETE FROM vote_statistics")) == 0;
}

// The same rows as the push stores, in one transaction.
bool PlainWrite() {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 || db.Execute(QStringLiteral("BEGIN")) != 0)
    return false;
  bool ok = true;
  for (int sid = 1; sid <= kVotes && ok; ++sid) {
    ok = db.Execute(QStringLiteral("INSERT INTO vote (sid,contactid,partner,subject,type,state,"
                                   "vote_state,closetime,starttime,update_time) "
                                   "VALUES(?,?,?,?,1,?,0,?,?,4242)"),
                    {sid, 1002 + sid % 7, Partners(), Subject(sid), sid % 2 == 0 ? 2 : 0,
                     std::int32_t(kNow + 3 * 3600), std::int32_t(kNow - 86'400 + sid)}) == 0;
    for (int k = 1; k <= kOptions && ok; ++k)
      ok = db.Execute(QStringLiteral("INSERT INTO vote_option (sid,option_id,option_name) "
                                     "VALUES(?,?,?)"),
                      {sid, k, QStringLiteral("选项 %1").arg(k)}) == 0;
  }
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

std::int64_t Count(const char* table) {
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)) != 0 ||
      db.NextRow() != 0)
    return -1;
  return db.GetInt64At(0);
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 5);
  QTemporaryDir data;
  if (!BenchAccount::UseBuildSkin() || !BenchAccount::OpenAccount(data)) return 1;
  if (!UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath())) {
    std::printf("the account's databases could not be made\n");
    return 1;
  }
  OwnUserId = kOwnId;

  const WireBytes list = VoteList();
  bool stored = true;
  const auto clear = [&] { stored = Clear() && stored; };
  const double plain = TimeAfter("plain write of the same rows in one transaction", runs, clear,
                                 [&] { stored = PlainWrite() && stored; });
  const double merge = TimeAfter(
      "the push of 1,000 votes merged into empty tables", runs, clear,
      [&] { HandleVoteAnswer(InboundPacket::FromMessage(CMDG_VOTE_LIST, list.Bytes())); });
  Time("the same push again, every vote known", runs,
       [&] { HandleVoteAnswer(InboundPacket::FromMessage(CMDG_VOTE_LIST, list.Bytes())); });
  if (!stored || Count("vote") != kVotes || Count("vote_option") != kVotes * kOptions) {
    std::printf("the votes were not all stored (%lld votes, %lld options)\n",
                static_cast<long long>(Count("vote")),
                static_cast<long long>(Count("vote_option")));
    return 1;
  }
  std::printf("the merge is %.1f times the plain write (aim %.0f)\n", merge / plain, kMergeAim);

  BenchVoteHost host;
  const double open = Time("the votes window opened with 1,000 votes", runs, [&] {
    CVoteDlg window(host, kOwnId);
    window.Create();
    window.show();
    (void)window.grab();
  });

  // One open vote of 500 participants, each of whom voted for one of its options.
  constexpr std::int32_t kLargeSid = kVotes + 1;
  VoteRecord large;
  large.sid = kLargeSid;
  large.contactid = kOwnId;
  large.subject = Subject(kLargeSid);
  large.type = 1;
  large.starttime = std::int32_t(kNow);
  large.closetime = std::int32_t(kNow + 3 * 3600);
  QStringList ids;
  for (int i = 0; i < kParticipants; ++i)
    ids.append(QString::number(2000 + i));
  large.partner = ids.join(QLatin1Char(','));
  bool ok = InsertVote(large) > 0;
  for (int k = 1; k <= kOptions && ok; ++k) {
    VoteOptionRecord option;
    option.sid = kLargeSid;
    option.option_id = k;
    option.option_name = QStringLiteral("选项 %1").arg(k);
    ok = InsertVoteOption(option) > 0;
  }
  for (int i = 0; i < kParticipants && ok; ++i) {
    VoteStatisticsRecord row;
    row.sid = kLargeSid;
    row.option_id = 1 + i % kOptions;
    row.contactid = 2000 + i;
    ok = InsertVoteStatistics(row) > 0;
  }
  if (!ok) {
    std::printf("the vote of 500 participants could not be stored\n");
    return 1;
  }
  CVoteDlg window(host, kOwnId);
  window.Create();
  window.show();
  (void)window.grab();
  // Each showing follows one of the other vote.
  constexpr std::int32_t kSmallSid = 1;
  const auto show = [&window](std::int32_t sid) {
    return [&window, sid] {
      window.ShowVote(sid);
      (void)window.grab();
    };
  };
  const double shown =
      TimeAfter("a vote of 500 participants shown", runs, show(kSmallSid), show(kLargeSid));
  TimeAfter("beside it a vote of 8 participants shown", runs, show(kLargeSid), show(kSmallSid));
  std::printf(
      "the merge %s the aim of %.0f times; the opening %s the aim of %.0f ms; the large "
      "vote %s it\n",
      merge / plain <= kMergeAim ? "meets" : "MISSES", kMergeAim,
      open < kWindowAimMs ? "meets" : "MISSES", kWindowAimMs,
      shown < kWindowAimMs ? "meets" : "MISSES");
  return merge / plain <= kMergeAim && open < kWindowAimMs && shown < kWindowAimMs ? 0 : 1;
}
