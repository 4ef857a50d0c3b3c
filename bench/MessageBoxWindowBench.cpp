// The message box window over boxes of 1,000 and 10,000 waiting conversations, the names from
// a 50,000-person organisation held in memory, each figure printed beside a reference measured
// in the same run:
//
// - the window from its making (as the message-box button makes it) to its first paint,
//   against a plain QListView over as many strings shown and painted (aim: under 100 ms at
//   10,000);
// - the refresh tick with nothing changed (aim: under 1 ms);
// - a new message in the previewed conversation: stored, taken by the next tick, the preview
//   rebuilt and painted (aim: under 16 ms).
//
// Runs offscreen. Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF
// -DCMAKE_BUILD_TYPE=Release). The program exits 1 when a figure of the largest box is over
// its aim.
//
//   message_box_window_bench [entries ...]      (default 1000 10000)

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxFill.h"
#include "MessageBoxWindowHost.h"
#include "ReceivedMessage.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

namespace {

using BenchMeasures::Ms;

constexpr int kPeople = 50000;

// The window's host: the organisation's names from a map, nothing opened or asked.
class WindowHost final : public MessageBoxWindowHost {
 public:
  WindowHost(CMessageBoxStore& store, const std::unordered_map<std::int32_t, QString>& names)
      : m_store(store), m_names(names) {}
  CMessageBoxStore& Store() override { return m_store; }
  const std::vector<VerifyMessage>& Requests() override { return m_requests; }
  MsgBoxNaming Naming() override {
    MsgBoxNaming naming;
    naming.ownId = 1;
    naming.displayName = [this](std::int32_t id) {
      const auto found = m_names.find(id);
      return found == m_names.end() ? QString() : found->second;
    };
    naming.avatarIndex = [](std::int32_t id) { return id % 10; };
    naming.groupName = [](std::int32_t) { return QString(); };
    return naming;
  }
  QString OwnName() override { return QStringLiteral("bench"); }
  QString UserFolder() override { return SessionPaths::UserFolder(); }
  bool OnlyOnPhone(std::int32_t) override { return false; }
  bool ShownOffline(std::int32_t) override { return false; }
  bool PublicGroupUsable(std::int32_t) override { return true; }
  void OpenChat(const MsgBoxEntry&) override {}
  bool OpenBroadcast(const MsgBoxEntry&) override { return true; }
  void RefuseConversation(const MsgBoxEntry&) override {}
  void DropConversationKey(const MsgBoxEntry&) override {}
  QString RequestText(const MsgBoxEntry&) override { return {}; }
  void DismissRequest(const VerifyMessage&) override {}
  void DeleteAllRequests() override {}
  void OpenRequest(const VerifyMessage&) override {}
  int Ask(QWidget*, const QString&, const QString&, int) override { return 1; }
  void Closed(int) override {}

 private:
  CMessageBoxStore& m_store;
  const std::unordered_map<std::int32_t, QString>& m_names;
  std::vector<VerifyMessage> m_requests;
};

// The tick is stepped by the bench.
class SteppedTick final : public RepeatingTick {
 public:
  void Start(int, std::function<void()>) override {}
  void Stop() override {}
};

struct Figures {
  int entries = 0;
  double open = 0, openRef = 0;
  double idleTick = 0;
  double newMessage = 0;
};

Figures Measure(int entries, const std::unordered_map<std::int32_t, QString>& names) {
  Figures f;
  f.entries = entries;
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("window%1@org.example").arg(entries));
  if (!UserFolders::Setup()) std::exit(2);
  MessageBoxFill::Fill(entries);
  MessageBoxFill::QuietHost boxHost(true);
  CMessageBoxStore store(boxHost);
  store.LoadMessageBox();
  if (store.Entries().size() != static_cast<std::size_t>(entries)) std::exit(3);
  WindowHost host(store, names);

  QElapsedTimer timer;
  timer.start();
  auto window = std::make_unique<CMessageBoxExDlg>(host, 300, std::make_unique<SteppedTick>());
  window->Open();
  (void)window->grab();
  f.open = Ms(timer);

  {
    QStringList texts;
    texts.reserve(entries);
    for (const MsgBoxEntry& entry : store.Entries())
      texts.append(names.at(entry.peerId));
    timer.start();
    QStringListModel model(texts);
    QListView view;
    view.setModel(&model);
    view.resize(300, 386);
    view.show();
    (void)view.grab();
    f.openRef = Ms(timer);
  }

  constexpr int kTicks = 1000;
  timer.start();
  for (int i = 0; i < kTicks; ++i)
    window->OnRefreshTick();
  f.idleTick = Ms(timer) / kTicks;

  // New messages for the previewed (newest) conversation.
  const MsgBoxEntry& newest = *std::max_element(
      store.Entries().begin(), store.Entries().end(),
      [](const MsgBoxEntry& a, const MsgBoxEntry& b) { return a.lastTime < b.lastTime; });
  const std::int32_t peer = newest.peerId;
  const int type = newest.type;
  const QString receivers = type == 1 ? QStringLiteral("1")
                                      : QStringLiteral("%1,%2,1").arg(newest.creatorId).arg(newest.chatId);
  constexpr int kMessages = 20;
  std::vector<double> times;
  for (int i = 0; i < kMessages; ++i) {
    ReceivedMessage message;
    message.kind = type;
    message.sender = QString::number(peer);
    message.receivers = receivers;
    message.content = QStringLiteral("新消息 %1").arg(i);
    message.time = 1800000000 + static_cast<std::uint32_t>(i);
    message.contentType = 1;
    timer.start();
    store.StoreMessageInBox(message, {}, false);
    window->OnRefreshTick();
    (void)window->ChatPreview().grab();
    times.push_back(Ms(timer));
  }
  std::sort(times.begin(), times.end());
  f.newMessage = times[times.size() / 2];
  window.reset();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  CreateSharedFonts();
  std::unordered_map<std::int32_t, QString> names;
  names.reserve(kPeople);
  for (int i = 0; i < kPeople; ++i)
    names.emplace(MessageBoxFill::kFirstPeer + i, QStringLiteral("同事%1").arg(i));
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::clamp(std::atoi(argv[i]), 1, kPeople));
  if (sizes.empty()) sizes = {1000, 10000};
  std::vector<Figures> all;
  for (const int entries : sizes)
    all.push_back(Measure(entries, names));
  std::printf("%8s | %-26s | %-14s | %-16s\n", "entries", "open to paint ms (list view)",
              "idle tick ms", "new message ms");
  for (const Figures& f : all)
    std::printf("%8d | %10.1f (%12.1f) | %14.4f | %16.2f\n", f.entries, f.open, f.openRef,
                f.idleTick, f.newMessage);
  const Figures& first = all.front();
  const Figures& last = all.back();
  std::printf("growth %d -> %d (x%.1f entries): open x%.1f (list view x%.1f), idle tick x%.1f, "
              "new message x%.1f\n",
              first.entries, last.entries, static_cast<double>(last.entries) / first.entries,
              last.open / first.open, last.openRef / first.openRef, last.idleTick / first.idleTick,
              last.newMessage / first.newMessage);
  const bool within = last.open < 100 && last.idleTick < 1 && last.newMessage < 16;
  std::printf("aims at %d (open 100 ms, idle tick 1 ms, new message 16 ms): %s\n", last.entries,
              within ? "met" : "missed");
  return within ? 0 : 1;
}
