/*
 * Fills a message database with synthetic rows by SQL and hands its state and paths to the
 * benchmarks. The work hangs on one lazily built object: the first Ready() or FilePath() call sets
 * the process's paths, upgrades the schema, then generates rows or reuses a marked folder. The
 * options live in two globals that this construction reads, so TakeMessagesOption() must run
 * before either call.
 */
#include "HistoryBenchDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "HistorySearchIndex.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace HistoryBenchDatabase {
namespace {

int g_messages = 1000000;
QString g_keptFolder;

// Every fifth message with partner 1, the others spread over 499 partners; stretches of a CJK
// text (even rows) or a Latin text (odd rows). Beside them, a fifth as many messages of the
// multi-person conversations and groups, alike.
bool Generate() {
  // Rows are cut out of these two long texts, so contents differ from row to row without a string
  // being built for each.
  QString cjk;
  QString latin;
  const QString cjkWords[] = {u"你好"_qs, u"世界"_qs, u"数据库"_qs, u"消息"_qs,
                              u"会议"_qs, u"明天"_qs, u"文件"_qs,   u"项目"_qs,
                              u"谢谢"_qs, u"问题"_qs, u"稀有词"_qs};
  const QString latinWords[] = {u"hello "_qs,   u"world "_qs,  u"meeting "_qs, u"tomorrow "_qs,
                                u"project "_qs, u"the "_qs,    u"file "_qs,    u"thanks "_qs,
                                u"issue "_qs,   u"review "_qs, u"zyxwvut "_qs};
  for (int i = 0; i < 4000; ++i) {
    // The last word of each list is rare: one in 400 places.
    const int word = i % 400 == 0 ? 10 : (i * 7 + i / 13) % 10;
    cjk += cjkWords[word];
    latin += latinWords[word];
  }
  // Row i=7 is odd: the own user sends to partner 2+7%499=9, and the Latin text gives 4+91%40=15
  // characters from position 1+55433%9000=1434. Row i=10 divides by 5, so partner 1 sends to the
  // own user in CJK. In the last statement i/2 puts rows 2 and 3 both in conversation 2, so a
  // conversation gets both languages; with i alone, its parity would fix one.
  return ExecuteOnPath(
             MainDatabasePath(),
             u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT INTO "
             u"singlelog (sender,recver,chat_type,message_type,style,content,logtime) SELECT "
             u"CASE WHEN i%2 THEN ? ELSE p END,CASE WHEN i%2 THEN p ELSE ? END,1,1,'0,0,0,0,200,0,"
             u"宋体',substr(CASE WHEN i%2 THEN ? ELSE ? END,1+(i*7919)%9000,4+(i*13)%40),"
             u"1700000000+i FROM (SELECT i,CASE WHEN i%5=0 THEN 1 ELSE 2+i%499 END AS p FROM c)"_qs,
             {g_messages, kOwn, kOwn, latin, cjk}) &&
         ExecuteOnPath(
             MainDatabasePath(),
             u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT INTO "
             u"multilog (id,create_id,chat_id,partner,subject,logtime) SELECT i,CASE WHEN i%2 THEN "
             u"? ELSE 0 END,i,'',i,1700000000 FROM c"_qs,
             {kMultiLogs, kOwn}) &&
         ExecuteOnPath(
             MainDatabasePath(),
             u"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c WHERE i<?) INSERT INTO "
             u"multilogatt (multilog_id,sender,message_type,style,content,logtime) SELECT "
             u"1+(i/2)%?,1+i%?,1,'0,0,0,0,200,0,宋体',substr(CASE WHEN i%2 THEN ? ELSE ? END,"
             u"1+(i*7919)%9000,4+(i*13)%40),1700000000+5*i FROM c"_qs,
             {g_messages / 5, kMultiLogs, kPartners, latin, cjk});
}

// The mark a kept folder holds once its database is generated in full, with the number of
// messages.
constexpr char kGeneratedMark[] = "generated";

struct Database {
  // Declared before folder, whose initializer asks it for the path; members are built in
  // declaration order.
  QTemporaryDir temporary;
  QString folder;
  bool ready = false;
  Database() : folder(g_keptFolder.isEmpty() ? temporary.path() : g_keptFolder) {
    AppPaths::SetDataFolder(folder);
    AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR) + QStringLiteral("/Pelquardo"));
    SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
    const auto start = BenchMeasures::Clock::now();
    QFile mark(QDir(folder).filePath(QString::fromLatin1(kGeneratedMark)));
    const QByteArray messages = QByteArray::number(g_messages);
    // A missing mark or one with another count means the folder does not count as kept.
    const bool kept = mark.open(QIODevice::ReadOnly) && mark.readAll() == messages;
    mark.close();
    // The chain stops at the first failure. WHERE 0 gives plainlog the columns of singlelog and no
    // rows.
    ready = UserFolders::Setup() &&
            UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()) &&
            (kept ||
             (Generate() &&
              ExecuteOnPath(MainDatabasePath(),
                            u"CREATE TABLE plainlog AS SELECT * FROM singlelog WHERE 0"_qs, {})));
    WaitForHistorySearchIndexing();
    // Written last, after the indexing wait, so a run that fails or breaks off earlier leaves no
    // new mark.
    if (ready && !kept && !g_keptFolder.isEmpty() && mark.open(QIODevice::WriteOnly))
      mark.write(messages);
    std::printf("%s %d messages in %.1f s\n", kept ? "reopened" : "generated", g_messages,
                BenchMeasures::Seconds(start));
  }
};

Database& Db() {
  // Built once, on the first call; later changes to the options do not reach it.
  static Database db;
  return db;
}

}  // namespace

void TakeMessagesOption(int& argc, char** argv) {
  const std::string_view messages = "--history_messages=";
  const std::string_view folder = "--history_folder=";
  for (int i = 1; i < argc;) {
    const std::string_view argument(argv[i]);
    // The count has a floor: 50, or text that atoi reads as 0, gives 1000.
    if (argument.starts_with(messages))
      g_messages = std::max(1000, std::atoi(argv[i] + messages.size()));
    else if (argument.starts_with(folder))
      g_keptFolder = QString::fromLocal8Bit(argv[i] + folder.size());
    else {
      ++i;
      continue;
    }
    // Closes the gap over the taken option. The index stays put, because the next argument now
    // sits in this slot.
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
  }
}

int Messages() {
  return g_messages;
}

bool Ready() {
  return Db().ready;
}

QString FilePath(const QString& name) {
  return QDir(Db().folder).filePath(name);
}

}  // namespace HistoryBenchDatabase
