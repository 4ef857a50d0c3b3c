// Offers of files and folders reaching the main window: receiving entries with free target
// names, the hidden window's items, the message box and the tip, refusals, stale entries,
// cancellations after which progress and failures change nothing, the automatic receive, muted
// senders, public groups, offline files and the upload and download results; a dismissed
// conversation's hidden window refusing its offers.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <chrono>

#include "ChatDlg.h"
#include "ChatFileCards.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ContactSettings.h"
#include "FileControl.h"
#include "FileOffers.h"
#include "GroupCheckRecords.h"
#include "IncomingQueue.h"
#include "MessageBoxFileOffers.h"
#include "MessageBoxWindowHolder.h"
#include "OfflineFileNotices.h"
#include "PostedPayload.h"
#include "PresenterFixture.h"
#include "QueuedRequests.h"
#include "RecordingEngine.h"
#include "RecordingTips.h"
#include "RichEditCtrlEx.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "TransferList.h"
#include "TransferMessages.h"
#include "TransferRecords.h"
#include "TransferSize.h"
#include "TrayIconMainWindowCalls.h"

namespace {

// The signed-in user's id. It is the receiver in the offers below and the sender in the entries
// made by ListSending.
constexpr std::uint32_t kOwn = 1000;

// The file calls as the handlers make them, passed on to the program's windows.
class RecordingFileCalls final : public ChatFileCalls {
 public:
  // Puts itself in front of the real windows for its lifetime and puts them back at the end. The
  // wrapped object must outlive it; in the fixture it is a member of the base class, which is
  // destroyed later.
  explicit RecordingFileCalls(ChatFileCalls& windows) : m_windows(windows) {
    ChatFileCalls::Register(this);
  }
  ~RecordingFileCalls() override { ChatFileCalls::Register(&m_windows); }

  // Each override writes its line first and then forwards, so the tests see both the call and its
  // effect on the window. "offline " brings its own blank: the lines read "add 12 file" and "add
  // 131 offline file".
  void AddIncomingFileItem(HWND w, std::uint32_t id, const QString& path, std::int64_t size,
                           std::uint32_t s, std::uint32_t r, bool offline, bool folder) override {
    calls << QStringLiteral("add %1 %2%3")
                 .arg(id)
                 .arg(offline ? "offline " : "")
                 .arg(folder ? "folder" : "file");
    m_windows.AddIncomingFileItem(w, id, path, size, s, r, offline, folder);
  }
  void AcceptIncoming(HWND w, std::uint32_t id, bool folder) override {
    calls << QStringLiteral("accept %1").arg(id);
    m_windows.AcceptIncoming(w, id, folder);
  }
  // The numbers are the file id, the state and sender>receiver, then the text. With an empty text
  // the line still ends in a blank, as in "state 90 1 1000>1002 ", and the expected strings must
  // keep it.
  void PostFileItemState(HWND w, std::uint32_t id, int state, std::uint32_t s, std::uint32_t r,
                         const QString& text) override {
    calls << QStringLiteral("state %1 %2 %3>%4 %5").arg(id).arg(state).arg(s).arg(r).arg(text);
    m_windows.PostFileItemState(w, id, state, s, r, text);
  }
  void UpdateFileItemProgress(HWND w, std::uint32_t id, std::uint32_t s, std::uint32_t r,
                              int percent, std::int64_t bytes, const QString& text) override {
    calls << QStringLiteral("progress %1 %2 %3>%4").arg(id).arg(percent).arg(s).arg(r);
    m_windows.UpdateFileItemProgress(w, id, s, r, percent, bytes, text);
  }
  void RemoveFileItemByKey(HWND w, std::uint32_t id, std::uint32_t s, std::uint32_t r) override {
    calls << QStringLiteral("remove %1").arg(id);
    m_windows.RemoveFileItemByKey(w, id, s, r);
  }
  void SetFileItemResult(HWND w, std::uint32_t id, int result, std::uint32_t receiver) override {
    calls << QStringLiteral("result %1 %2 %3").arg(id).arg(result).arg(receiver);
    m_windows.SetFileItemResult(w, id, result, receiver);
  }
  // Progress of a file the user sends is kept per receiver, and its line begins with "sent" to
  // tell it from the receiving side. " all" is added when the flag covers the receivers together.
  void UpdateFileProgress(HWND w, std::uint32_t id, std::uint32_t receiver, int percent,
                          std::int64_t bytes, bool all) override {
    calls << QStringLiteral("sent progress %1 %2 %3%4")
                 .arg(id)
                 .arg(receiver)
                 .arg(percent)
                 .arg(all ? " all" : "");
    m_windows.UpdateFileProgress(w, id, receiver, percent, bytes, all);
  }
  void FailOfflineReceivers(HWND w, std::uint32_t id) override {
    calls << QStringLiteral("fail receivers %1").arg(id);
    m_windows.FailOfflineReceivers(w, id);
  }
  void RemoveFileItem(HWND w, std::uint32_t id) override {
    calls << QStringLiteral("remove sent %1").arg(id);
    m_windows.RemoveFileItem(w, id);
  }
  void RefuseWaitingOffers(HWND w) override {
    calls << QStringLiteral("refuse the waiting offers");
    m_windows.RefuseWaitingOffers(w);
  }

  QStringList calls;

 private:
  ChatFileCalls& m_windows;
};

}  // namespace

// Feeds offer records straight into the handlers and watches the places they reach: the transfer
// lists, the window's items, the message box, the tips, the sounds, the request queue and the
// engine. The engine, tips and file calls are recorders, and the clock is fixed, so the outcome of
// an offer can be read right after the call.
class FileOffersTest : public PresenterFixture {
 protected:
  void SetUp() override {
    PresenterFixture::SetUp();
    ASSERT_TRUE(m_receive.isValid());
    // Automatic receive starts switched off, because it would accept an offer before a test could
    // look at it waiting. Like the two transfer lists, the setting is shared by the whole process.
    UserSetup::Instance().autoReceive = 0;
    GetFileTransferList().Clear();
    GetFolderTransferList().Clear();
    TakeQueuedRequests();
  }
  // Undoes the shared state a test may have changed: listed transfers, muted senders and queued
  // requests. An entry left behind could be found by a later test that uses the same peer and file
  // id.
  void TearDown() override {
    GetFileTransferList().Clear();
    GetFolderTransferList().Clear();
    NoHintList(0).clear();
    NoHintList(1).clear();
    TakeQueuedRequests();
    PresenterFixture::TearDown();
  }

  // An offer from the sender to the own user. The record comes in a unique_ptr because the
  // handlers take ownership, so each delivery needs a new one, even when the same offer is
  // repeated.
  static std::unique_ptr<FileOfferRecord> Offer(std::int32_t sender, std::uint32_t id,
                                                const QString& name, std::uint64_t size = 2048) {
    return std::make_unique<FileOfferRecord>(
        FileOfferRecord{static_cast<std::uint32_t>(sender), kOwn, id, size, name, 0});
  }
  // Ends in a slash, so a target path is made by appending the name.
  QString Folder() const { return m_receive.path() + u'/'; }
  // Creates an empty file to occupy a name. A failed assertion leaves this helper alone, not the
  // calling test.
  void Touch(const QString& name) {
    QFile file(Folder() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Null when the peer has no window yet; callers check before using it.
  CChatDlg* WindowOf(std::int32_t peer) {
    const ChatWindowEntry* entry = m_host.windows.FindSingleChatWindow(peer);
    return entry ? m_chat.Window(entry->window) : nullptr;
  }
  // The newest item the hidden window of the peer keeps.
  const FileTransferItem* PendingItem(std::int32_t peer) {
    CChatDlg* window = WindowOf(peer);
    // Both a missing window and an empty list give null, since back() on an empty container is
    // undefined.
    if (!window || window->Files().FileCards().PendingFileItems().empty()) return nullptr;
    return window->Files().FileCards().PendingFileItems().back().get();
  }
  // The states of the message-box items of the file id.
  std::vector<int> BoxStates(std::int32_t fileId) {
    // An empty result means that nothing was boxed. The numbers tell how an offer stands in the
    // box, for example 1 while it waits and 3 when it came from a muted sender.
    std::vector<int> states;
    for (const auto& item : m_store.Items())
      if (item.fileId == fileId) states.push_back(item.state);
    return states;
  }
  // The tasks are moved out before they run. A task that schedules another one then adds to the
  // emptied list instead of changing the one being walked, and the new task waits for the next
  // call.
  void RunLater() {
    auto tasks = std::move(m_later);
    m_later.clear();
    for (auto& task : tasks)
      task();
  }
  // A sending entry of the own user to the peer, as the chat window lists a sent file.
  std::shared_ptr<FileTransferTask> ListSending(std::uint32_t peer, std::uint32_t id) {
    // Direction 1 marks sending. Ids are given from the user's side, so ownId is the sender here.
    // The returned pointer shares the listed entry, which lets a test see changes the handlers
    // make to it.
    auto task = std::make_shared<FileTransferTask>();
    task->ownId = kOwn;
    task->peerId = peer;
    task->fileId = id;
    task->size = 4096;
    task->path = QStringLiteral("/home/alice/sent.txt");
    task->direction = 1;
    GetFileTransferList().Add(task);
    return task;
  }

  QTemporaryDir m_receive;
  RecordingTips m_tips;
  RecordingEngine m_engine;
  RecordingFileCalls m_files{m_chat};
  std::vector<std::function<void()>> m_later;
  CMessageBoxFileOffers m_boxOffers{
      m_store, [] { return static_cast<std::int32_t>(kOwn); },
      [](std::int32_t id) { return id == kBob ? QStringLiteral("bob") : QStringLiteral("carol"); },
      [] { return kNow; }};
  MessageRoutes m_routes;
  // The receive folder, the clock and the pause are passed in as functions. The pause must be
  // asked for with 10 ms and is merely stored, so RunLater decides when it has passed. The lambdas
  // use this object, but not before an offer arrives.
  CFileOffers m_offers{m_box,
                       m_host,
                       m_boxOffers,
                       {[] { return kNow; }, [this](std::int32_t) { return Folder(); },
                        [this](int ms, std::function<void()> task) {
                          EXPECT_EQ(ms, 10);
                          m_later.push_back(std::move(task));
                        }},
                       m_routes};
  // Holds on to m_offers and shares its routes, so it has to be declared after both; members are
  // built in order of declaration and destroyed in reverse.
  COfflineFileNotices m_offline{m_offers, m_routes};
};

// The number goes in front of a file's extension and at the end of a folder's name: with a.txt and
// a(1).txt present the next is a(2).txt, with docs present docs(1). Directory parts are cut off
// whichever slash they use, and ".." leaves nothing, so the name "file" stands in.
TEST_F(FileOffersTest, AnOfferTakesAFreeNameInsideTheReceiveFolder) {
  struct Case {
    const char* name;
    QStringList existing;  // files and folders already in the receive folder
    bool folder;
    QString offered;
    QString target;
  };
  const Case cases[] = {
      {"new file", {}, false, "a.txt", "a.txt"},
      {"file taken", {"a.txt"}, false, "a.txt", "a(1).txt"},
      {"file taken twice", {"a.txt", "a(1).txt"}, false, "a.txt", "a(2).txt"},
      {"new folder", {}, true, "docs", "docs"},
      {"folder taken", {"docs"}, true, "docs", "docs(1)"},
      {"folder taken twice", {"docs", "docs(1)"}, true, "docs", "docs(2)"},
      {"climbing name", {}, false, "../x", "x"},
      {"windows path", {}, false, "..\\..\\evil.txt", "evil.txt"},
      {"nothing left", {}, false, "..", "file"},
  };
  std::int32_t peer = 3000;
  std::uint32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each case, since a name left from the one before would shift the
    // expected number.
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    for (const QString& name : c.existing) {
      // Whatever occupies the name is of the offered kind: a folder for a folder, a file for a
      // file.
      if (c.folder) {
        ASSERT_TRUE(QDir(Folder()).mkdir(name));
      } else {
        Touch(name);
      }
    }
    ++peer;
    ++id;
    if (c.folder) {
      m_offers.OnIncomingOffer(std::make_unique<FolderOfferRecord>(
          FolderOfferRecord{static_cast<std::uint32_t>(peer), kOwn, id, 100, c.offered, 0}));
      // The entry is looked up by direction 0 for receiving, then peer, file id and own id;
      // folders have a list of their own.
      const auto task = GetFolderTransferList().Find(0, peer, id, kOwn);
      ASSERT_TRUE(task);
      EXPECT_EQ(task->folderPath, Folder() + c.target);
    } else {
      m_offers.OnIncomingOffer(Offer(peer, id, c.offered));
      const auto task = GetFileTransferList().Find(0, peer, id, kOwn);
      ASSERT_TRUE(task);
      EXPECT_EQ(task->path, Folder() + c.target);
      EXPECT_EQ(task->offeredName, c.offered);  // the entry keeps the offered name
    }
    // The window was never shown, so its item is still pending. The list entry, this item and the
    // tip must agree on the path, or the user would be shown a different target from the one
    // written.
    const FileTransferItem* item = PendingItem(peer);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, Folder() + c.target);
    EXPECT_EQ(item->isFolder, c.folder ? 1 : 0);
    ASSERT_FALSE(m_tips.fileOffers.empty());
    EXPECT_EQ(m_tips.fileOffers.back().offer.path, Folder() + c.target);
    EXPECT_EQ(m_tips.fileOffers.back().offer.folder, c.folder);
    // Nothing was written outside the receive folder.
    EXPECT_FALSE(QFileInfo::exists(m_receive.path() + QStringLiteral("/../x")));
  }
}

// What an offer causes depends on three things. A shown window needs neither box nor tip but still
// sounds; muting removes tip and sound; automatic receive removes the tip, keeps the sound and
// starts the transfer at once.
TEST_F(FileOffersTest, AnOfferToAHiddenWindowIsBoxedTippedAndSoundedByItsSetting) {
  struct Case {
    const char* name;
    bool autoReceive;
    bool muted;
    bool shown;
    // The box states expected: 1 for an offer that waits for the user, 3 for one from a muted
    // sender or one accepted automatically, none for a shown window.
    std::vector<int> boxed;
    bool tip;
    bool sound;
    bool started;
  };
  const Case cases[] = {
      {"hidden", false, false, false, {1}, true, true, false},
      {"hidden, muted sender", false, true, false, {3}, false, false, false},
      {"hidden, automatic receive", true, false, false, {3}, false, true, true},
      {"shown", false, false, true, {}, false, true, false},
      {"shown, muted", false, true, true, {}, false, false, false},
  };
  std::int32_t peer = 4000;
  std::uint32_t id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    ++id;
    UserSetup::Instance().autoReceive = c.autoReceive ? 1 : 0;
    if (c.muted) NoHintList(0).push_back(static_cast<std::uint32_t>(peer));
    if (c.shown) ShownWindowOf(peer);
    // Tips, sounds and started transfers add up over the cases, so each case is judged by the
    // difference.
    const std::size_t tips = m_tips.fileOffers.size();
    const std::size_t sounds = m_sound.played.size();
    const std::size_t started = m_engine.files.size();
    m_offers.OnIncomingOffer(Offer(peer, id, QStringLiteral("r.txt")));
    EXPECT_EQ(BoxStates(static_cast<std::int32_t>(id)), c.boxed);
    EXPECT_EQ(m_tips.fileOffers.size() - tips, c.tip ? 1u : 0u);
    if (c.tip) {
      const auto& tip = m_tips.fileOffers.back();
      // A one-to-one conversation is kind 1 and has no creator, hence -1. The key equals that of
      // the window's entry, which is how a tip is later found again to be hidden.
      EXPECT_EQ(tip.target.kind, 1);
      EXPECT_EQ(tip.target.senderId, peer);
      EXPECT_EQ(tip.target.creatorId, -1);
      EXPECT_EQ(tip.offer.receiverId, kOwn);
      EXPECT_EQ(tip.key, m_host.windows.FindSingleChatWindow(peer)->key);
    }
    EXPECT_EQ(m_sound.played.size() - sounds, c.sound ? 1u : 0u);
    EXPECT_EQ(m_engine.files.size() - started, c.started ? 1u : 0u);
  }
}

// Acceptance happens in two steps. The engine is started and command 29 queued during the call
// itself, while the item stays offered until the delayed task runs and marks it running.
TEST_F(FileOffersTest, TheAutomaticReceiveAcceptsAndMarksTheItemRunningAfterThePause) {
  UserSetup::Instance().autoReceive = 1;
  m_offers.OnIncomingOffer(Offer(kBob, 77, QStringLiteral("auto.txt")));
  ASSERT_EQ(m_engine.files.size(), 1u);
  EXPECT_EQ(m_engine.files[0]->path, Folder() + QStringLiteral("auto.txt"));
  EXPECT_TRUE(m_tips.fileOffers.empty());
  EXPECT_EQ(BoxStates(77), std::vector<int>{3});
  // The offer request went back accepted (29) to bob.
  const auto sent = TakeQueuedRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 29);
  // The pointer is used again after the pause, so the test also relies on the item being changed
  // in place and not replaced.
  const FileTransferItem* item = PendingItem(kBob);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->state, FileItemState::kOffered);
  ASSERT_EQ(m_later.size(), 1u);
  RunLater();
  EXPECT_EQ(item->state, FileItemState::kRunning);
  // State 0 comes first and state 1 follows, both naming bob as the sender and ending in a blank
  // for the empty text.
  EXPECT_EQ(m_files.calls.filter(QStringLiteral("state 77")),
            (QStringList{"state 77 0 1002>1000 ", "state 77 1 1002>1000 "}));
}

// The list holds its entries by shared_ptr. A second offer with the same sender and id swaps the
// listed entry for a new one, and whoever still uses the old one keeps it alive.
TEST_F(FileOffersTest, ARepeatedOfferReplacesTheStaleEntryWhichLivesWhileHeld) {
  m_offers.OnIncomingOffer(Offer(kBob, 5, QStringLiteral("a.txt")));
  std::shared_ptr<FileTransferTask> first = GetFileTransferList().Find(0, kBob, 5, kOwn);
  ASSERT_TRUE(first);
  const std::weak_ptr<FileTransferTask> watch = first;
  // The size must not grow with the repeated offer, or the lookup by id could still find the old
  // entry.
  const std::size_t listed = GetFileTransferList().Size();
  m_offers.OnIncomingOffer(Offer(kBob, 5, QStringLiteral("a.txt"), 9999));
  EXPECT_EQ(GetFileTransferList().Size(), listed);
  const auto second = GetFileTransferList().Find(0, kBob, 5, kOwn);
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first.get());
  // The new size proves that the second record was used, not just that the entry object differs.
  EXPECT_EQ(second->size, 9999u);
  // Held by a running thread, the stale entry lives; released, it is freed.
  EXPECT_FALSE(watch.expired());
  first.reset();
  EXPECT_TRUE(watch.expired());
}

// A refusal may name the two users in either order, and the entry is found both times. The
// reported direction follows the entry, not the record: a received file reads 1002>1000 and a sent
// one 1000>1002 even when the record is swapped.
TEST_F(FileOffersTest, ARefusalFindsItsEntryWithTheIdsEitherWay) {
  struct Case {
    const char* name;
    bool sending;  // the own user sends the file
    bool swapped;  // the record names the own user first
    QString state;
  };
  const Case cases[] = {
      {"receiving, as sent", false, false, "state 61 3 1002>1000 "},
      {"receiving, swapped", false, true, "state 62 3 1002>1000 "},
      {"sending, as sent", true, false, "state 63 3 1000>1002 "},
      {"sending, swapped", true, true, "state 64 3 1000>1002 "},
  };
  // One window serves the four cases; the file ids 61 to 64 keep them apart.
  ShownWindowOf(kBob);
  std::uint32_t id = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    std::shared_ptr<FileTransferTask> task;
    if (c.sending) {
      task = ListSending(kBob, id);
    } else {
      m_offers.OnIncomingOffer(Offer(kBob, id, QStringLiteral("x.txt")));
      task = GetFileTransferList().Find(0, kBob, id, kOwn);
    }
    ASSERT_TRUE(task);
    // Listing or offering the file may have recorded calls already; what remains after this is the
    // refusal's single line.
    m_files.calls.clear();
    if (c.swapped) {
      m_offers.OnPeerCancelled(kOwn, kBob, id, false);
    } else {
      m_offers.OnPeerCancelled(kBob, kOwn, id, false);
    }
    // The flag is read through the pointer taken before the refusal, so the entry itself must be
    // marked.
    EXPECT_TRUE(task->peerEnded);
    EXPECT_EQ(m_files.calls, QStringList{c.state});
  }
  // A refusal of nothing listed changes nothing.
  m_files.calls.clear();
  m_offers.OnPeerCancelled(kBob, kOwn, 999, false);
  EXPECT_TRUE(m_files.calls.isEmpty());
}

// Once the peer has cancelled, reports of the transfer can still arrive late. They must neither
// move the byte count nor turn the cancelled state into a failure.
TEST_F(FileOffersTest, ProgressAndFailureAfterACancellationChangeNothing) {
  m_offers.OnIncomingOffer(Offer(kBob, 70, QStringLiteral("big.bin"), 1000));
  const FileTransferItem* item = PendingItem(kBob);
  ASSERT_TRUE(item);
  // The item has to be accepted first, so that the progress of 300 bytes below has a running
  // transfer to apply to.
  m_files.AcceptIncoming(m_host.windows.FindSingleChatWindow(kBob)->window, 70, false);
  // Builds a new record per report, because the handler takes each one over. 30 percent of the
  // 1000 bytes offered is 300.
  const auto progress = [](int percent, std::int64_t bytes) {
    return std::make_unique<TransferProgress>(
        TransferProgress{0, kOwn, static_cast<std::uint32_t>(kBob), 70, percent, bytes, {}});
  };
  m_offers.OnTransferProgress(progress(30, 300), false);
  EXPECT_EQ(item->bytesDone, 300);
  m_offers.OnPeerCancelled(kBob, kOwn, 70, false);
  const int state = item->state;
  EXPECT_EQ(state, FileItemState::kCancelledByPeer);
  // The cancellation's own line is dropped, so an empty list at the end means that the two late
  // reports caused no window call at all.
  m_files.calls.clear();
  m_offers.OnTransferProgress(progress(60, 600), false);
  m_offers.OnTransferFailed(std::make_unique<TransferFailure>(TransferFailure{
                                0, kOwn, static_cast<std::uint32_t>(kBob), 70, "broken", 0}),
                            false);
  EXPECT_EQ(item->bytesDone, 300);
  EXPECT_EQ(item->state, state);
  EXPECT_TRUE(m_files.calls.isEmpty());
}

// When bob accepts, the engine must get the very entry that was listed, not a copy, since the
// flags that end a transfer are set on that object. The id alone is not enough: carol's acceptance
// of 90 finds no entry and starts nothing.
TEST_F(FileOffersTest, TheAcceptanceStartsTheSendingThreadAndMarksTheItem) {
  ShownWindowOf(kBob);
  const auto task = ListSending(kBob, 90);
  m_offers.OnPeerAccepted(kBob, kOwn, 90, false);
  ASSERT_EQ(m_engine.files.size(), 1u);
  EXPECT_EQ(m_engine.files[0], task);
  EXPECT_EQ(m_files.calls, QStringList{"state 90 1 1000>1002 "});
  // An acceptance of a file the user does not send starts nothing.
  m_offers.OnPeerAccepted(kCarol, kOwn, 90, false);
  EXPECT_EQ(m_engine.files.size(), 1u);
}

// With no window there is nowhere to answer the offer, so it is refused at once and the sender is
// not left waiting. Files and folders have separate commands, 27 and 51, and neither tip nor sound
// may point to a window that does not exist.
TEST_F(FileOffersTest, AnOfferNoWindowCanShowIsRefusedToItsSender) {
  m_host.withWindows = false;
  m_offers.OnIncomingOffer(Offer(kBob, 31, QStringLiteral("nowhere.txt")));
  m_offers.OnIncomingOffer(std::make_unique<FolderOfferRecord>(
      FolderOfferRecord{static_cast<std::uint32_t>(kBob), kOwn, 32, 10, "dir", 0}));
  const auto sent = TakeQueuedRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, 27);
  EXPECT_EQ(sent[1].command, 51);
  EXPECT_TRUE(m_tips.fileOffers.empty());
  EXPECT_TRUE(m_sound.played.empty());
}

// Membership is decided by the host's set of groups. A notice of group 777, which is not in it, is
// dropped silently, while one of 501 gets an entry marked as a group transfer.
TEST_F(FileOffersTest, APublicGroupNoticeReachesOnlyMembers) {
  m_host.groups.insert(501);
  // A creator of 0 makes the third id a public group's; a multi-person conversation has its
  // creator there instead.
  const auto notice = [](std::uint32_t group, std::uint32_t id) {
    return std::make_unique<FileNoticeRecord>(
        FileNoticeRecord{static_cast<std::uint32_t>(kBob), 0, group, id, 10, "g.txt", {}});
  };
  m_offers.OnIncomingOffer(notice(777, 1));
  EXPECT_FALSE(GetFileTransferList().Find(0, kBob, 1, kOwn));
  EXPECT_TRUE(m_files.calls.isEmpty());
  EXPECT_TRUE(TakeQueuedRequests().empty());  // dropped, not refused
  EXPECT_TRUE(m_sound.played.empty());
  // A member's notice gets its entry (the group window comes with the group's pane).
  m_offers.OnIncomingOffer(notice(501, 2));
  const auto task = GetFileTransferList().Find(0, kBob, 2, kOwn);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->group, 1);
  EXPECT_EQ(task->groupChatId, 501u);
}

// A creator and a chat id together name a multi-person conversation, whose window can be made from
// the notice alone because the members come with it. The offer then waits in the box and in a tip
// of kind 2, as a private one does in kind 1.
TEST_F(FileOffersTest, AMultiPersonFileNoticeMakesTheHiddenWindowAndBoxesTheOffer) {
  m_offers.OnIncomingOffer(std::make_unique<FileNoticeRecord>(FileNoticeRecord{
      static_cast<std::uint32_t>(kBob), 1002, 1700000001, 12, 10, "m.txt", {kOwn, 1003}}));
  const ChatWindowEntry* entry = m_host.windows.FindGroupChatWindow(1002, 1700000001);
  ASSERT_TRUE(entry);
  EXPECT_EQ(BoxStates(12), std::vector<int>{1});
  ASSERT_EQ(m_tips.fileOffers.size(), 1u);
  EXPECT_EQ(m_tips.fileOffers[0].target.kind, 2);
  EXPECT_EQ(m_tips.fileOffers[0].target.creatorId, 1002);
  EXPECT_EQ(m_files.calls, QStringList{"add 12 file"});
}

// Offline files have box states of their own: 5 while the offer waits, 6 when the sender is muted
// or the file is fetched automatically. Muting silences the tip but leaves the item in the window.
TEST_F(FileOffersTest, OfflineOffersAreBoxedWithTheOfferTime) {
  struct Case {
    const char* name;
    bool muted;
    bool autoReceive;
    int kind;
    bool tip;
  };
  const Case cases[] = {
      {"waiting", false, false, 5, true},
      {"muted sender", true, false, 6, false},
      {"automatic receive", false, true, 6, false},
  };
  // The time at which the file was offered, handed in apart from the record. A waiting box item
  // must carry it and not the time of arrival, since an offline file may be reported much later.
  constexpr std::int64_t kOffered = 1600000000;
  std::int32_t peer = 5000;
  std::uint32_t id = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++peer;
    ++id;
    UserSetup::Instance().autoReceive = c.autoReceive ? 1 : 0;
    if (c.muted) NoHintList(0).push_back(static_cast<std::uint32_t>(peer));
    const std::size_t tips = m_tips.fileOffers.size();
    const std::size_t started = m_engine.downloads.size();
    m_offline.OnIncomingOfflineFile(Offer(peer, id, QStringLiteral("off.txt")), kOffered);
    EXPECT_EQ(BoxStates(static_cast<std::int32_t>(id)), std::vector<int>{c.kind});
    for (const auto& item : m_store.Items()) {
      // The time is checked for the waiting offer alone, the case in which the user still has to
      // act on it.
      if (item.fileId == static_cast<std::int32_t>(id) && c.kind == 5) {
        EXPECT_EQ(item.time, kOffered);
      }
    }
    EXPECT_EQ(m_tips.fileOffers.size() - tips, c.tip ? 1u : 0u);
    if (c.tip) {
      EXPECT_TRUE(m_tips.fileOffers.back().offer.offline);
    }
    // An offline file is fetched as a download, so its start is looked for here and not among the
    // engine's direct file transfers.
    EXPECT_EQ(m_engine.downloads.size() - started, c.autoReceive ? 1u : 0u);
    const FileTransferItem* item = PendingItem(peer);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->offline, 1);
  }
  // One's own offline file from another device leaves no trace.
  m_offline.OnIncomingOfflineFile(Offer(kOwn, 99, QStringLiteral("own.txt")), kOffered);
  EXPECT_FALSE(GetFileTransferList().Find(0, kOwn, 99, kOwn));
  EXPECT_TRUE(BoxStates(99).empty());
}

// Whether a group's new window comes up is the user's pop setting. Hidden, the offer is boxed with
// state 5 and tipped; shown, it needs neither, because the card is in sight. The item is added in
// both cases.
TEST_F(FileOffersTest, AGroupOfflineNoticeWaitsInTheBoxWhileItsWindowIsNotShown) {
  struct Case {
    const char* name;
    int pop;
    bool shown;  // pop 1 brings the new window up
    std::vector<int> boxed;
  };
  const Case cases[] = {
      {"windows stay hidden", 0, false, {5}},
      {"windows pop up", 1, true, {}},
  };
  constexpr std::int64_t kOffered = 1600000000;
  std::uint32_t chat = 1700000010;
  std::uint32_t id = 130;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new chat id per case makes a new window, since one already shown or hidden would hide the
    // effect of the setting.
    ++chat;
    ++id;
    UserSetup::Instance().pop = c.pop;
    m_offline.OnIncomingGroupOfflineFile(
        std::make_unique<FileNoticeRecord>(FileNoticeRecord{
            static_cast<std::uint32_t>(kBob), 1002, chat, id, 10, "mo.txt", {kOwn}}),
        kOffered);
    const ChatWindowEntry* entry =
        m_host.windows.FindGroupChatWindow(1002, static_cast<std::int32_t>(chat));
    ASSERT_TRUE(entry);
    EXPECT_EQ(ChatWindows::IsShown(entry->window), c.shown);
    EXPECT_EQ(BoxStates(static_cast<std::int32_t>(id)), c.boxed);
    EXPECT_TRUE(m_files.calls.contains(QStringLiteral("add %1 offline file").arg(id)));
    // The tip and the box item must come or stay away together. The tips are cleared afterwards,
    // so the next case starts from none.
    EXPECT_EQ(m_tips.fileOffers.empty(), c.boxed.empty());
    m_tips.fileOffers.clear();
  }
}

// The failure code becomes the item's state: 8 for an interrupted transfer, 4 for a failed one. A
// download's code 5 is neither and must leave the item as it is.
TEST_F(FileOffersTest, UploadAndDownloadFailuresMarkTheItemByTheirCode) {
  struct Case {
    const char* name;
    bool upload;
    std::int32_t code;
    QString call;  // empty: nothing
  };
  const Case cases[] = {
      {"upload interrupted", true, 8, "state 81 8 1000>1002 cut"},
      {"upload failed", true, 4, "state 82 4 1000>1002 cut"},
      {"download interrupted", false, 8, "state 83 8 1002>1000 cut"},
      {"download failed", false, 4, "state 84 4 1002>1000 cut"},
      {"download, another code", false, 5, ""},
  };
  ShownWindowOf(kBob);
  std::uint32_t id = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    if (c.upload) {
      ListSending(kBob, id);
    } else {
      m_offline.OnIncomingOfflineFile(Offer(kBob, id, QStringLiteral("d.txt")), kNow);
    }
    // An offline offer has already added its item through the recorder, which would spoil the
    // exact comparison below.
    m_files.calls.clear();
    // An upload's record carries direction 1 and peer 0. The state line still says 1000>1002, so
    // the receiver has to come from the listed entry.
    auto failure = std::make_unique<TransferFailure>(
        TransferFailure{c.upload ? 1 : 0, kOwn, c.upload ? 0u : static_cast<std::uint32_t>(kBob),
                        id, "cut", c.code});
    if (c.upload) {
      m_offline.OnOfflineUploadFailed(std::move(failure), false);
    } else {
      m_offline.OnOfflineDownloadFailed(std::move(failure));
    }
    EXPECT_EQ(m_files.calls, c.call.isEmpty() ? QStringList{} : QStringList{c.call});
  }
}

TEST_F(FileOffersTest, TheHandlersTakeTheirMessagesAndFreeEveryRecord) {
  // Delivered through the route table, each message's record is taken, also when nothing uses
  // it (the sanitizers find a record left behind).
  PostedPayload offer(Offer(kBob, 3, QStringLiteral("routed.txt")));
  m_routes.Deliver(kMsgFileOffer, 0, reinterpret_cast<LPARAM>(&offer));
  EXPECT_FALSE(offer);
  EXPECT_TRUE(GetFileTransferList().Find(0, kBob, 3, kOwn));
  // File id 404 is in no list, so the progress has nothing to update; its record must be taken out
  // of the payload all the same.
  PostedPayload stray(
      std::make_unique<TransferProgress>(TransferProgress{0, kOwn, 5, 404, 50, 1, {}}));
  m_routes.Deliver(kMsgTransferProgress, 0, reinterpret_cast<LPARAM>(&stray));
  EXPECT_FALSE(stray);
  // Both ids are the user's own here, and no entry belongs to the failure. Again the record may
  // not stay in the payload.
  PostedPayload ownDevice(
      std::make_unique<TransferFailure>(TransferFailure{1, kOwn, kOwn, 7, "x", 0}));
  m_routes.Deliver(kMsgTransferFailed, 0, reinterpret_cast<LPARAM>(&ownDevice));
  EXPECT_FALSE(ownDevice);
  PostedPayload offline(Offer(kBob, 4, QStringLiteral("o.txt")));
  // For an offline offer the first message parameter carries the time of the offer, and the record
  // travels in the second one as usual.
  m_routes.Deliver(kMsgOfflineFileOffer, 1600000000, reinterpret_cast<LPARAM>(&offline));
  EXPECT_FALSE(offline);
  EXPECT_TRUE(GetFileTransferList().Find(0, kBob, 4, kOwn));
  // Each of these must count as handled even without a record, so the handlers have to check for
  // null before they use it.
  const UINT messages[] = {kMsgFileOffer,    kMsgFolderOffer,       kMsgGroupFileNotice,
                           kMsgFileAccepted, kMsgFileRefused,       kMsgFileSwitchedOffline,
                           kMsgFolderFailed, kMsgOfflineSendFailed, kMsgOfflineReceiveFailed};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    EXPECT_TRUE(m_routes.Deliver(message, 0, 0));
  }
}

// A mixed burst from bob while his window is hidden: two texts, a file, an offline file, a
// third text, then his cancellation of the file. Delivered while the texts wait for the
// incoming queue, the offers and the cancellation keep their place behind them: the message
// box keeps everything in the order bob sent it, and the cancellation finds the offer it ends.
TEST_F(FileOffersTest, InAMixedBurstOffersAndCancellationsWaitBehindEarlierTexts) {
  // The queue gets the same presenter a received message would go through, so texts and offers end
  // up in one message box and their order can be compared.
  CIncomingQueue queue(
      [this](std::unique_ptr<ReceivedMessage> message) {
        return m_messages.Present(std::move(message));
      },
      PlayMessageSound);
  // A second set of handlers with its own routes, because the fixture's handlers run at once. This
  // one passes its work through RunInOrder. The pause may be null, since automatic receive is off
  // and nothing asks for it.
  MessageRoutes routes;
  CFileOffers offers{m_box,
                     m_host,
                     m_boxOffers,
                     {[] { return kNow; }, [this](std::int32_t) { return Folder(); }, nullptr,
                      [&queue](QueuedEvent event) { queue.RunInOrder(std::move(event)); }},
                     routes};
  COfflineFileNotices offline{offers, routes};
  // Texts one second apart, each with an id of its own, so that none can pass for a repetition of
  // another.
  const auto text = [](int n) {
    auto message = std::make_unique<ReceivedMessage>();
    message->kind = 1;
    message->chatType = 1;
    message->sender = QString::number(kBob);
    message->receivers = QString::number(kOwn);
    message->content = QStringLiteral("第%1条").arg(n);
    message->time = static_cast<std::uint32_t>(kNow + n);
    // Writes the id with the lowest byte first. For n = 1 the number is 0x600000001, so byte 0 is
    // 1, byte 4 is 6 and the others are 0.
    for (int b = 0; b < 8; ++b)
      message->messageId[b] = static_cast<std::uint8_t>((0x600000000LL + n) >> (8 * b));
    return message;
  };
  // The payload is a local variable and is gone when this returns. The handler must therefore take
  // the record out during the call and keep it with the waiting event, which the second check
  // proves.
  const auto deliver = [&routes](UINT message, WPARAM wParam, auto record) {
    PostedPayload payload(std::move(record));
    EXPECT_TRUE(routes.Deliver(message, wParam, reinterpret_cast<LPARAM>(&payload)));
    EXPECT_FALSE(payload);
  };
  queue.QueueMessage(text(1));
  queue.QueueMessage(text(2));
  deliver(kMsgFileOffer, 0, Offer(kBob, 81, QStringLiteral("plan.txt")));
  deliver(kMsgOfflineFileOffer, kNow - 60, Offer(kBob, 82, QStringLiteral("kept.txt")));
  queue.QueueMessage(text(3));
  // Names the same file as the offer still waiting in the queue. Handled at once it would find no
  // entry, and the offer would then be boxed as if it could still be accepted.
  deliver(kMsgFileRefused, 0, Offer(kBob, 81, QStringLiteral("plan.txt")));
  // Nothing has run yet: the texts wait, and so does everything behind them.
  EXPECT_TRUE(m_store.Items().empty());
  EXPECT_FALSE(GetFileTransferList().Find(0, kBob, 81, kOwn));
  // Everything after this depends on the queue having run dry; a time-out ends the test here.
  ASSERT_TRUE(WaitUntil([&] { return queue.Idle(); }));

  QStringList order;
  for (const MsgBoxItem& item : m_store.Items()) {
    if (item.senderId != kBob) continue;
    // A file item has a file id and is written with its state; a text has id 0 and shows its
    // content.
    order << (item.fileId != 0 ? QStringLiteral("file %1 (%2)").arg(item.fileId).arg(item.state)
                               : item.content);
  }
  // File 81 keeps its place behind the second text but already has state 4, since the cancellation
  // changed the boxed item and added no new one. File 82, which nobody cancelled, still waits with
  // state 5.
  EXPECT_EQ(order, (QStringList{"第1条", "第2条", "file 81 (4)", "file 82 (5)", "第3条"}))
      << order.join(u'|').toStdString();
  const auto ended = GetFileTransferList().Find(0, kBob, 81, kOwn);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->peerEnded);
  const auto kept = GetFileTransferList().Find(0, kBob, 82, kOwn);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->peerEnded);
}

// A unit is left only when its value exceeds 1024, so 1024 stays in bytes and 1048576 is
// 1024.00KB. 1025 / 1024 is 1.0009 and shows as 1.00KB. The last size lies just above 32 bits and
// would come out as 5B if the high half were lost.
TEST(TransferSizeTextTest, SizesTakeTheirUnit) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {1024, "1024B"},
      {1025, "1.00KB"},
      {1048576, "1024.00KB"},
      {std::int64_t{5} << 30, "5.00GB"},
      {(std::int64_t{1} << 32) + 5, "4.00GB"},
  };
  for (const auto& [size, text] : cases)
    EXPECT_EQ(FormatTransferSize(size), QString::fromUtf8(text)) << size;
}

TEST_F(FileOffersTest, AShownWindowShowsTheOfferOnItsFilePage) {
  const HWND handle = ShownWindowOf(kBob);
  CChatDlg* window = m_chat.Window(handle);
  ASSERT_NE(window, nullptr);
  // Without the file page's list there would be no cards to look at, so the test ends here.
  ASSERT_TRUE(window->Files().FilePage().FileList());
  // Taken before the offers arrive, as the reference for the pixel comparison at the end.
  const QImage before = Grab(window);
  m_offers.OnIncomingOffer(Offer(kBob, 11, QStringLiteral("季度计划.txt"), 123456));
  m_offers.OnIncomingOffer(std::make_unique<FolderOfferRecord>(FolderOfferRecord{
      static_cast<std::uint32_t>(kBob), kOwn, 12, 4u << 20, QStringLiteral("设计稿"), 0}));
  // Two offered cards, the offer's notice in the view, nothing boxed or tipped.
  const auto items = window->Files().FilePage().FileList()->ItemsInOrder();
  ASSERT_EQ(items.size(), 2u);
  QStringList names;
  for (HTREEITEM item : items) {
    const FileTransferItem* record = window->Files().FilePage().FileList()->Record(item);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, FileItemState::kOffered);
    names << record->fileName;
  }
  // Sorted so that the check does not depend on the order in which the page places its cards.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("季度计划.txt"), QStringLiteral("设计稿")}));
  EXPECT_TRUE(window->History()->document()->toPlainText().contains(
      QStringLiteral("给您发送了季度计划.txt文件。")));
  EXPECT_TRUE(m_tips.fileOffers.empty());
  EXPECT_TRUE(BoxStates(11).empty());
  const QImage after = Grab(window);
  SaveScreenshot(after, QStringLiteral("ChatDlg-offers-received"));
  // The right-hand panel changed to the file page with its cards.
  ASSERT_EQ(before.size(), after.size());
  // A rectangle in the right third, below the top 120 pixels. In a window of 900 by 600 it starts
  // at x = 600 and measures 292 by 300, or 87600 pixels, of which more than a twentieth, 4380,
  // must have changed. Drawn cards pass that easily, a few stray pixels do not.
  const QRect panel(after.width() * 2 / 3, 120, after.width() / 3 - 8, after.height() / 2);
  int changed = 0;
  for (int y = panel.top(); y < panel.bottom(); ++y)
    for (int x = panel.left(); x < panel.right(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
  EXPECT_GT(changed, panel.width() * panel.height() / 20);
}

// Dismissing the conversation in the message box while its window was never shown refuses the
// offers that window holds: its incoming-file tip hidden, each sender told once, each transfer
// marked ended, each item refused, so that showing the window later offers nothing to accept. A
// window on screen keeps its offers for the user to answer there.
TEST_F(FileOffersTest, DismissingTheConversationRefusesWhatItsHiddenWindowHolds) {
  // Receives the main window's call to hide a file tip and keeps the key. It registers itself for
  // the length of the test and withdraws at the end.
  struct TipKeys final : TrayIconMainWindowCalls {
    TipKeys() { Register(this); }
    ~TipKeys() override { Register(nullptr); }
    void HideFileTipOf(const QString& key) override { hidden << key; }
    QStringList hidden;
  } tips;
  CGroupCheckRecords records;
  MessageBoxWindowHolder holder(m_store, records, m_box, m_host);
  m_offers.OnIncomingOffer(Offer(kBob, 71, QStringLiteral("a.txt")));
  m_offers.OnIncomingOffer(std::make_unique<FolderOfferRecord>(FolderOfferRecord{
      static_cast<std::uint32_t>(kBob), kOwn, 72, 100, QStringLiteral("docs"), 0}));
  // The offers' own requests, if any, are discarded, so the commands gathered below come from the
  // refusal.
  TakeQueuedRequests();
  // The two offers were boxed because the window is hidden, and that made this entry. It is what
  // the user would dismiss.
  const MsgBoxEntry* entry = m_store.FindEntry(1, kBob, 0);
  ASSERT_NE(entry, nullptr);
  holder.RefuseConversation(*entry);
  std::vector<std::uint16_t> commands;
  for (const QueuedRequest& request : TakeQueuedRequests())
    commands.push_back(request.command);
  // One cancel per offer and of the matching kind, the file's before the folder's.
  EXPECT_EQ(commands, (std::vector<std::uint16_t>{CMDG_FILE_CANCEL, CMDG_FOLDER_CANCEL}));
  // The entries stay in their lists with the cancel flag set, so a transfer that holds one can
  // still see that it has ended.
  EXPECT_TRUE(GetFileTransferList().Find(0, kBob, 71, kOwn)->cancel.IsSet());
  EXPECT_TRUE(GetFolderTransferList().Find(0, kBob, 72, kOwn)->cancel.IsSet());
  CChatDlg* window = WindowOf(kBob);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(tips.hidden, QStringList{m_host.windows.FindSingleChatWindow(kBob)->key});
  // The items are kept, not deleted. They are marked refused and no longer live, so a window shown
  // later lists them without a way to accept.
  ASSERT_EQ(window->Files().FileCards().PendingFileItems().size(), 2u);
  for (const auto& item : window->Files().FileCards().PendingFileItems()) {
    EXPECT_EQ(item->state, FileItemState::kRefusedByUser);
    EXPECT_EQ(item->live, 0);
  }

  // The opposite case: carol's window is on screen when the offer comes, and so the refusal has to
  // leave it alone.
  const HWND shown = ShownWindowOf(kCarol);
  m_offers.OnIncomingOffer(Offer(kCarol, 73, QStringLiteral("b.txt")));
  TakeQueuedRequests();
  // Built by hand, because an offer to a shown window is not boxed and the store has no entry for
  // it.
  MsgBoxEntry carol;
  carol.type = 1;
  carol.peerId = kCarol;
  holder.RefuseConversation(carol);
  EXPECT_TRUE(TakeQueuedRequests().empty());
  // Still the one key from bob's conversation, so no tip was hidden for carol.
  EXPECT_EQ(tips.hidden.size(), 1);
  EXPECT_FALSE(GetFileTransferList().Find(0, kCarol, 73, kOwn)->cancel.IsSet());
  const CChatDlg* carolWindow = m_chat.Window(shown);
  ASSERT_NE(carolWindow, nullptr);
  // In a shown window the offer is a card on the file page and not a pending item. It must still
  // be there, and still offered, for the user to answer.
  ASSERT_EQ(carolWindow->Files().FilePage().FileList()->ItemsInOrder().size(), 1u);
  EXPECT_EQ(carolWindow->Files()
                .FilePage()
                .FileList()
                ->Record(carolWindow->Files().FilePage().FileList()->ItemsInOrder()[0])
                ->state,
            FileItemState::kOffered);
}
