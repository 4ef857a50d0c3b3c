// The message box store with boxes of 1,000 and 10,000 waiting conversations (5 items each, so
// 50,000 items at 10,000), each figure printed beside a plain reference measured in the same
// run:
//
// - loading the box at start (LoadMessageBox) against one read of the same rows through the
//   database layer, stepping every column without building records (aim: under 250 ms at
//   10,000 and within 3 times the reference);
// - one message stored into the full box (StoreMessageInBox, memory and msgbox.db) against one
//   plain insert of a detail row (aim: under 1 ms);
// - a read mark from another terminal over a conversation of 1,000 waiting messages (half of
//   them read) against deleting and inserting the same rows in one transaction.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a figure of the largest box is over its aim.
//
//   message_box_bench [entries ...]      (default 1000 10000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "MessageBoxFill.h"
#include "MessageBoxStore.h"
#include "ReceivedMessage.h"
#include "SessionPaths.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

using BenchMeasures::Ms;

using MessageBoxFill::kFirstPeer;
using MessageBoxFill::kItemsPerEntry;
using MessageBoxFill::Fill;

struct Figures {
  int entries = 0;
  double load = 0, loadRef = 0;
  double storeMs = 0, storeRefMs = 0;
  double sync = 0, syncRef = 0;
};

ReceivedMessage Message(int kind, std::int32_t sender, const QString& receivers, std::uint32_t time,
                        std::int64_t serverId) {
  ReceivedMessage message;
  message.kind = kind;
  message.sender = QString::number(sender);
  message.receivers = receivers;
  message.content = QStringLiteral("消息内容 %1 with some text of a usual length").arg(serverId);
  message.time = time;
  message.contentType = 1;
  for (int i = 0; i < 8; ++i)
    message.messageId[i] =
        static_cast<std::uint8_t>(static_cast<std::uint64_t>(serverId) >> (8 * i));
  return message;
}

double PlainRead() {
  QElapsedTimer timer;
  timer.start();
  CSqlite db;
  if (db.Open(UserFolders::MsgboxDbPath()) != 0) std::exit(2);
  std::size_t bytes = 0;
  for (const char* table : {"msgboxmain", "msgboxsingle", "msgboxmulti"}) {
    if (db.ExecuteQuery(QStringLiteral("select * from %1").arg(QLatin1String(table))) != 0)
      std::exit(2);
    while (db.NextRow() == 0) {
      for (int column = 0; column < 12; ++column)
        bytes += static_cast<std::size_t>(db.GetTextAt(column).size());
    }
  }
  const double ms = Ms(timer);
  if (bytes == 0) std::exit(2);
  return ms;
}

Figures Measure(int entries) {
  Figures f;
  f.entries = entries;
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench%1@org.example").arg(entries));
  if (!UserFolders::Setup()) std::exit(2);
  Fill(entries);
  MessageBoxFill::QuietHost host(false);
  CMessageBoxStore store(host);
  store.LoadMessageBox();  // indexes made, file warm
  f.loadRef = PlainRead();
  QElapsedTimer timer;
  timer.start();
  store.LoadMessageBox();
  f.load = Ms(timer);
  if (store.Items().size() != static_cast<std::size_t>(entries * kItemsPerEntry)) std::exit(3);

  constexpr int kStores = 200;
  timer.start();
  for (int i = 0; i < kStores; ++i)
    store.StoreMessageInBox(Message(1, kFirstPeer + (i * 7) % entries, QStringLiteral("1"),
                                    1800000000 + i, 900000000 + i),
                            {}, false);
  f.storeMs = Ms(timer) / kStores;
  {
    CSqlite db;
    if (db.Open(UserFolders::MsgboxDbPath()) != 0) std::exit(2);
    timer.start();
    for (int i = 0; i < kStores; ++i)
      (void)db.Execute(QStringLiteral("INSERT INTO msgboxsingle (log_id,log_from,log_to,style,"
                                      "content,logtime,type,recvsid) VALUES(?,?,?,?,?,?,1,?)"),
                       {1, kFirstPeer, QStringLiteral("1"), CMessageBoxStore::kPlainStyle,
                        QStringLiteral("消息内容"), 1800000000 + i, 900000000 + i});
    f.storeRefMs = Ms(timer) / kStores;
  }

  // A conversation of 1,000 waiting messages, half of them read elsewhere.
  constexpr std::int32_t kTalker = 42;
  for (int i = 0; i < 1000; ++i)
    store.StoreMessageInBox(Message(1, kTalker, QStringLiteral("1"), 1900000000 + i, 50000000 + i),
                            {}, false);
  timer.start();
  store.SyncMessageBoxItems(1, kTalker, 0, 50000000 + 499);
  f.sync = Ms(timer);
  {
    CSqlite db;
    if (db.Open(UserFolders::MsgboxDbPath()) != 0) std::exit(2);
    timer.start();
    SqlTransaction transaction(db);
    (void)db.Execute(QStringLiteral("delete from msgboxsingle where log_id=?"), {-1});
    for (int i = 0; i < 500; ++i)
      (void)db.Execute(QStringLiteral("INSERT INTO msgboxsingle (log_id,log_from,log_to,style,"
                                      "content,logtime,type,recvsid) VALUES(?,?,?,?,?,?,1,?)"),
                       {-1, kTalker, QStringLiteral("1"), CMessageBoxStore::kPlainStyle,
                        QStringLiteral("消息内容"), 1900000000 + i, 50000000 + i});
    (void)transaction.Commit();
    f.syncRef = Ms(timer);
  }
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {1000, 10000};
  std::vector<Figures> all;
  for (const int entries : sizes)
    all.push_back(Measure(entries));
  std::printf("%8s | %-24s | %-24s | %-26s\n", "entries", "load ms (plain read)",
              "store ms (plain insert)", "read sync 1,000 ms (plain)");
  for (const Figures& f : all)
    std::printf("%8d | %10.1f (%10.1f) | %10.3f (%10.3f) | %12.1f (%10.1f)\n", f.entries, f.load,
                f.loadRef, f.storeMs, f.storeRefMs, f.sync, f.syncRef);
  const Figures& first = all.front();
  const Figures& last = all.back();
  std::printf(
      "growth %d -> %d (x%.1f entries): load x%.1f (plain x%.1f), store x%.1f, sync x%.1f\n",
      first.entries, last.entries, static_cast<double>(last.entries) / first.entries,
      last.load / first.load, last.loadRef / first.loadRef, last.storeMs / first.storeMs,
      last.sync / first.sync);
  const bool within = last.load < 250 && last.load < 3 * last.loadRef && last.storeMs < 1;
  std::printf("aims at %d (load 250 ms and 3x plain, store 1 ms): %s\n", last.entries,
              within ? "met" : "missed");
  return within ? 0 : 1;
}
