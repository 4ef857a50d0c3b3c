// The quick-reply panels of 20 open visitor conversations over 100 own replies, 1,000 public
// replies and 300 public files: one change notice reloads every panel (the three tables read
// once, every tree rebuilt), timed beside one read of the three tables alone.
//
//   quick_reply_bench [runs]      (default 20; the median and the extremes are printed)

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "BenchAccount.h"
#include "BenchMeasures.h"
#include "ChatDlg.h"
#include "ChatPanel.h"
#include "ChatWindowsForMainWindow.h"
#include "PeopleDirectory.h"
#include "QuickReplyDlg.h"
#include "QuickReplyLists.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

constexpr std::int32_t kOwnId = 1;
constexpr std::int32_t kFirstVisitor = 5000;
constexpr int kWindows = 20;
constexpr int kOwnReplies = 100;
constexpr int kPublicReplies = 1000;
constexpr int kPublicFiles = 300;
constexpr double kAimMs = 100;

// The account's folders with the replies and files; false when they cannot be made.
bool MakeReplies() {
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()))
    return false;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 || db.Execute(QStringLiteral("BEGIN")) != 0)
    return false;
  bool ok = true;
  for (int i = 1; i <= kOwnReplies; ++i)
    ok = ok && db.Execute(QStringLiteral("INSERT INTO private_reply(sid,content,sort,state,"
                                         "update_time) VALUES(?,?,?,0,0)"),
                          {i, QStringLiteral("我的回复%1：请稍等，马上为您查询").arg(i), i}) == 0;
  for (int i = 1; i <= kPublicReplies; ++i)
    ok = ok && db.Execute(QStringLiteral("INSERT INTO public_reply(sid,content,sort,state,"
                                         "update_time) VALUES(?,?,?,0,0)"),
                          {i, QStringLiteral("公共回复%1：欢迎光临，请问有什么可以帮您？").arg(i),
                           i}) == 0;
  for (int i = 1; i <= kPublicFiles; ++i)
    ok = ok && db.Execute(QStringLiteral("INSERT INTO public_file(fileid,type,filename,filesize,"
                                         "sort,state,update_time) VALUES(?,?,?,1024,?,0,0)"),
                          {i, i % 2, QStringLiteral("资料%1.pdf").arg(i), i}) == 0;
  return db.Execute(QStringLiteral("COMMIT")) == 0 && ok;
}

// The user and the visitors of the open windows.
class BenchPeople : public PeopleDirectory {
 public:
  BenchPeople() : PeopleDirectory(kOwnId, QStringLiteral("bench")) {
    for (std::int32_t id = kFirstVisitor; id < kFirstVisitor + kWindows; ++id) {
      ContactInfo& visitor = Add(id, QStringLiteral("访客%1").arg(id), 2);
      visitor.m_bIsVisitor = 1;
      visitor.m_bVisitorReplied = 1;
    }
  }
};

using BenchMeasures::Time;

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  // The skin and the icon pack, as the program takes them at start.
  if (!BenchAccount::UseBuildSkin()) return 1;
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  if (!MakeReplies()) {
    std::printf("the replies could not be stored\n");
    return 1;
  }
  BenchPeople people;
  ChatWindowsForMainWindow windows;
  std::vector<HWND> open;
  for (std::int32_t id = kFirstVisitor; id < kFirstVisitor + kWindows; ++id) {
    ChatDlgSetup setup;
    setup.ownId = kOwnId;
    setup.peerId = id;
    setup.isVisitor = true;
    open.push_back(windows.CreateChatDlg(setup));
  }
  const CQuickReplyDlg* panel = windows.Window(open.front())->Panel().QuickReplyPanel();
  if (!panel || panel->Lists().shared.size() != kPublicReplies) {
    std::printf("the panels did not load the replies\n");
    return 1;
  }
  Time("one read of the three tables", runs, [] { (void)ReadQuickReplyLists(); });
  const double reload =
      Time("one change notice reloads 20 panels", runs, [&] { windows.ReloadQuickReplies(open); });
  std::printf("the reload %s the aim of %.0f ms\n", reload < kAimMs ? "meets" : "misses", kAimMs);
  for (HWND window : open)
    if (CChatDlg* dialog = windows.Window(window)) dialog->CloseChatWindow(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
