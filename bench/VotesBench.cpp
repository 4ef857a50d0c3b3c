// The votes window over 1,000 votes: opened (the vote lists read and split into the three tabs,
// the first page listed, the newest vote shown and the first paint), and a vote of 500
// participants who all voted shown with its results.
//
//   votes_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "ConnectionValues.h"
#include "SessionPaths.h"
#include "SkinCheck.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "UserFolders.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteShowDlg.h"

namespace {

constexpr int kVotes = 1'000;
constexpr int kParticipants = 500;
constexpr std::int32_t kOwnId = 1001;
constexpr double kAimMs = 200;

class BenchHost final : public VoteHost {
 public:
  std::int64_t Now() override { return std::time(nullptr); }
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

// kVotes votes of three options, a third closed and a third voted in; vote 1 has kParticipants
// participants, each of whom voted for one of its options. False when they cannot be stored.
bool MakeVotes(const QString& path) {
  CSqlite db;
  if (db.Open(path) != 0 || db.Execute(QStringLiteral("BEGIN")) != 0) return false;
  const auto now = static_cast<std::int32_t>(std::time(nullptr));
  QStringList crowd;
  for (int i = 0; i < kParticipants; ++i)
    crowd << QString::number(2000 + i);
  bool ok = true;
  for (int sid = 1; sid <= kVotes && ok; ++sid) {
    const QString partner = sid == 1 ? crowd.join(QLatin1Char(',')) : QStringLiteral("1002,1001");
    ok = db.Execute(QStringLiteral("INSERT INTO vote (sid,contactid,partner,subject,type,state,"
                                   "vote_state,closetime,starttime,update_time) "
                                   "VALUES(?,?,?,?,1,?,?,?,?,?)"),
                    {sid, sid % 7 == 0 ? kOwnId : 1002, partner,
                     QStringLiteral("第 %1 次投票：季度团建去哪里").arg(sid), sid % 3 == 0 ? 2 : 0,
                     sid % 3 == 1 ? 1 : 0, now + 3600, now - kVotes + sid, now}) == 0;
    for (int option = 1; option <= 3 && ok; ++option)
      ok = db.Execute(
               QStringLiteral("INSERT INTO vote_option (sid,option_id,option_name) VALUES(?,?,?)"),
               {sid, option, QStringLiteral("选项 %1").arg(option)}) == 0;
  }
  for (int i = 0; i < kParticipants && ok; ++i)
    ok = db.Execute(QStringLiteral("INSERT INTO vote_statistics (sid,option_id,contactid,"
                                   "update_time) VALUES(1,?,?,?)"),
                    {1 + i % 3, 2000 + i, now}) == 0;
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  if (!CheckSkinFiles(QStringLiteral("default")).isEmpty()) {
    std::printf("the generated skin is missing\n");
    return 1;
  }
  LoadSkinColors();
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup() || !MakeVotes(MainDatabasePath())) {
    std::printf("the votes could not be stored\n");
    return 1;
  }
  OwnUserId = kOwnId;
  BenchHost host;
  const double open = Time("the votes window opened with 1,000 votes", runs, [&] {
    CVoteDlg window(host, kOwnId);
    window.Create();
    (void)window.grab();
  });
  CVoteDlg window(host, kOwnId);
  window.Create();
  const VoteRecord* crowded = window.Model().Find(1);
  if (crowded == nullptr) {
    std::printf("the vote of 500 participants is not listed\n");
    return 1;
  }
  const VoteRecord vote = *crowded;
  const double shown = Time("the vote of 500 participants shown with its results", runs, [&] {
    window.Detail()->ShowVote(vote);
    (void)window.Detail()->grab();
  });
  std::printf("the opening %s and the vote %s the aim of %.0f ms\n",
              open < kAimMs ? "meets" : "misses", shown < kAimMs ? "meets" : "misses", kAimMs);
  return 0;
}
