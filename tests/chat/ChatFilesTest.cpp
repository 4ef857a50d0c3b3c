// Files and folders in a conversation window, with a stand-in transfer engine that records
// what the window starts: dropped files and folders offered to bob with consecutive ids and
// run to their end by his answers and the progress the main window passes on; a group send
// with the members online and offline, with and without the offline-file server; cancelling
// a file of the transfer tree; receiving an offer through the card's words; and pictures of
// the file page in each state.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <set>

#include "BCMenu.h"
#include "ChatClock.h"
#include "ChatCommands.h"
#include "ChatDlg.h"
#include "ChatDlgCalls.h"
#include "ChatFileCards.h"
#include "ChatFileDialogs.h"
#include "ChatFilePage.h"
#include "ChatFiles.h"
#include "ChatGroupTransfers.h"
#include "ChatPanel.h"
#include "ChatRightTabs.h"
#include "ChatWindowsForMainWindow.h"
#include "Communicate.h"
#include "FileCardLayout.h"
#include "FileControl.h"
#include "FileIdCounter.h"
#include "GeneratedSkin.h"
#include "GroupChatWindowCalls.h"
#include "GroupWindowCalls.h"
#include "KnownPeople.h"
#include "OfflineFileThreads.h"
#include "OfflineUploadList.h"
#include "PostedPayload.h"
#include "PublicGroupInfo.h"
#include "QueuedRequests.h"
#include "RecordingEngine.h"
#include "RecordingPrompts.h"
#include "RestrictionState.h"
#include "RichEditCtrlEx.h"
#include "SessionReady.h"
#include "SignInValues.h"
#include "SignedInAccount.h"
#include "SkinTestSupport.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TestSupport.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferTree.h"
#include "TransferTreeMenu.h"
#include "WcagContrast.h"

namespace {

// The clock is frozen at this second, and file ids start from it, so the tests can name the ids in
// advance: a first drop of three items takes 1800000000, 1800000001 and 1800000002. The value fits
// in 32 bits, so the casts to std::uint32_t lose nothing.
constexpr std::int64_t kNow = 1'800'000'000;
// Below 2^31, so the casts to std::int32_t in OpenMulti and in the resend test keep its value.
constexpr std::uint32_t kChatId = 1'700'000'001;

// Answers the window's file questions from prepared values, so no real dialog opens and blocks a
// test. A test fills files, folder or savePaths before the action, and afterwards reads in
// proposals, opened and shown what the window asked for.
class ScriptedDialogs : public ChatFileDialogs {
 public:
  // The registry gets a plain pointer to this object, so the destructor has to take it out again.
  // Otherwise the next question would go to a destroyed object.
  ScriptedDialogs() { ChatFileDialogs::Register(this); }
  ~ScriptedDialogs() override { ChatFileDialogs::Register(nullptr); }
  QStringList ChooseFiles(QWidget*) override { return files; }
  QString ChooseFolder(QWidget*, const QString&) override { return folder; }
  // The save dialog gives the chosen paths in turn, then nothing (cancelled).
  QString ChooseSavePath(QWidget*, const QString& proposed) override {
    // Recorded before the answer is chosen, so a cancelled dialog counts too. The size of
    // proposals is the number of times the window asked.
    proposals << proposed;
    return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
  }
  void OpenFile(const QString& path) override { opened << path; }
  void ShowInFolder(const QString& path, bool) override { shown << path; }
  QStringList files, proposals, opened, shown, savePaths;
  QString folder;
};

// A queued request cut down to what the tests compare. In the file requests checked here the three
// numbers are two user ids and the file or folder id. Which user comes first depends on the
// command: an offer names the sender first, and so does an answer, where the sender is the other
// side.
struct Sent {
  std::uint16_t command = 0;
  std::uint32_t a = 0, b = 0, c = 0;  // the first three numbers of the body
};

// Empties the send queue while reading it, so each call returns what was queued since the one
// before. Tests also call it just to throw away the requests of their preparation steps.
std::vector<Sent> TakeSent() {
  std::vector<Sent> sent;
  for (const QueuedRequest& r : TakeQueuedRequests()) {
    Sent s;
    s.command = r.command;
    // Three numbers of four bytes need twelve bytes. A shorter body leaves a, b and c at 0 instead
    // of being read past its end.
    if (r.body.size() >= 12) {
      // The numbers are big-endian on the wire, whatever the byte order of the machine.
      s.a = LoadU32BE(r.body.data());
      s.b = LoadU32BE(r.body.data() + 4);
      s.c = LoadU32BE(r.body.data() + 8);
    }
    sent.push_back(s);
  }
  return sent;
}

// Reduces the requests to their commands, so one comparison checks number, kind and order
// together.
std::vector<std::uint16_t> Commands(const std::vector<Sent>& sent) {
  std::vector<std::uint16_t> commands;
  for (const Sent& s : sent)
    commands.push_back(s.command);
  return commands;
}

// Sets up alice as the signed-in user, with a frozen clock, a recording engine and scripted
// dialogs. Tests drive a window through its own calls, card words or menu commands, then read
// three places: the send queue, the records or tree on the file page, and the database.
class ChatFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // without its account or folder.
    ASSERT_TRUE(m_account.Ready());
    ASSERT_TRUE(m_dir.isValid());
    // The queue, the transfer lists, the id counter and the restriction sets are reached through
    // globals and outlive the fixture. They are reset before each test so that one test's
    // leftovers can't show up in another's counts.
    SendQueue.Clear();
    LoginResultCode.store(1);
    // TearDown doesn't empty these sets, so a restriction that a test puts in them is undone here,
    // before the next test starts.
    for (int kind = 1; kind <= 4; ++kind)
      RestrictionState::ReplaceSet(kind, {});
    ChatClock::Set([] { return kNow; });
    // With the counter at 0 the next ids come from the frozen clock. A value left by an earlier
    // test could already be past kNow, and numbering would then run on from there and miss the
    // expected ids.
    FileIdCounter::Set(0);
    GetFileTransferList().Clear();
    GetFolderTransferList().Clear();
    GetOfflineUploadList().Clear();
    // Kept so that TearDown can put back whatever main object was there before the test.
    m_previousMain = CCommunicate::Main();
    m_main = std::make_shared<CCommunicate>();
    CCommunicate::SetMain(m_main);
  }
  // Runs before the fixture's members are destroyed. By the time m_windows goes, the previous main
  // object is back in place and the transfer lists are empty.
  void TearDown() override {
    CCommunicate::SetMain(m_previousMain);
    ChatClock::Set({});
    SendQueue.Clear();
    LoginResultCode.store(0);
    GetFileTransferList().Clear();
    GetFolderTransferList().Clear();
    GetOfflineUploadList().Clear();
  }
  // Decides what happens to members who are offline. With the server known their file is uploaded
  // for them, without it they are merely told of it. The whole server table is replaced, so the
  // other entries go back to their defaults.
  void SetServerKnown(bool known) {
    ServerTable table;
    // The address is the loopback address. Nothing has to listen there, because m_engine records
    // the uploads instead of running them.
    if (known) table.offlineFile = {0x7F000001, 12002};
    m_main->SetServers(table);
  }
  // Writes a file of exactly the given size and returns its full path. The size is what the tests
  // look at, in the cards, the log and the refusals; 0 gives the empty file that a send must
  // refuse.
  QString MakeFile(const QString& name, int bytes) {
    const QString path = m_dir.path() + u'/' + name;
    // The name may contain folders, as in docs/inner/c.txt. QFile doesn't create missing folders,
    // so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when file is destroyed at the end of the function, so the caller
    // finds the full size.
    file.write(QByteArray(bytes, 'x'));
    return path;
  }
  // Returns a pointer that the caller doesn't own. It may be null, which is why the tests assert
  // on it before use, and it is dead once the window has closed.
  CChatDlg* OpenWithBob() {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.peerId = kBob;
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  // Opens a conversation of several people created by alice. The arguments name just the others;
  // alice and the conversation itself are added here.
  CChatDlg* OpenMulti(std::vector<std::int32_t> members) {
    ChatDlgSetup setup;
    setup.ownId = kAlice;
    setup.multiPerson = true;
    setup.creatorId = kAlice;
    setup.chatId = static_cast<std::int32_t>(kChatId);
    // The member list carries the conversation's own id next to alice's. Neither of them is a
    // receiver: with bob and erin added, a file goes to those two.
    setup.members = {kAlice, static_cast<std::int32_t>(kChatId)};
    setup.members.insert(setup.members.end(), members.begin(), members.end());
    return m_windows.Window(m_windows.CreateChatDlg(setup));
  }
  // Gives the list's own records in row order, not copies. Later state changes therefore show
  // through pointers fetched earlier, but a pointer must not be used after its card is closed. A
  // new card comes last, so back() is the newest.
  static std::vector<FileTransferItem*> Records(CChatDlg* window) {
    std::vector<FileTransferItem*> records;
    for (HTREEITEM item : window->Files().FilePage().FileList()->ItemsInOrder())
      records.push_back(window->Files().FilePage().FileList()->Record(item));
    return records;
  }
  // The texts of a file's six groups and of the receivers under each.
  static std::vector<QStringList> TreeTexts(CTransferTree* tree, HTREEITEM root) {
    // Each entry starts with the group's label, followed by its receivers. The position equals the
    // group number that Group() takes: 0 waiting, 1 sending, 2 received, 3 failed, 4 cancelled, 5
    // offline file. An empty group keeps its place, with a label ending in (0).
    std::vector<QStringList> groups;
    for (HTREEITEM group : tree->Children(root)) {
      QStringList texts{tree->GetItemText(group)};
      for (HTREEITEM receiver : tree->Children(group))
        texts << tree->GetItemText(receiver);
      groups.push_back(texts);
    }
    return groups;
  }
  // Clicks the word of the card at the row.
  static void ClickWord(CFileControl* list, HTREEITEM item, int code) {
    QRect row;
    // A row has a rectangle when the list can lay it out, so the tests that click call ShowActive
    // on the window first.
    ASSERT_TRUE(list->GetItemRect(item, &row, false));
    const FileCardGeometry card = PlaceFileCard(row, 0);
    // The words depend on the record's state and on the session. Looking the word up here makes a
    // click fail when the card doesn't offer it at that moment, so each click also checks which
    // words the card shows.
    const CardFace face = DescribeFileCard(*list->Record(item), IsSessionReady());
    for (const CardWord& word : face.words) {
      if (word.code != code) continue;
      // The same geometry functions place the words and the click. The point lies two pixels
      // inside the left edge and halfway down, so it hits the word however short it is.
      const QRect box = CardWordRect(card, word);
      // The events go to the viewport, since a Qt scroll area takes its mouse input there and the
      // row's coordinates are relative to it.
      PressMouse(list->viewport(), QPoint(box.left() + 2, box.center().y()));
      ReleaseMouse(list->viewport(), QPoint(box.left() + 2, box.center().y()));
      // Leaves at once because the click may have changed the record or removed the card, and
      // because the failure below is meant for a code that no word had.
      return;
    }
    ADD_FAILURE() << "no word with code " << code;
  }
  static void Shoot(QWidget* widget, const QString& name) {
    // Pending layout and updates are handled first, so that the picture shows the state the test
    // has just reached.
    ProcessEvents();
    SaveScreenshot(widget->grab().toImage(), name);
  }
  // The transfer tree's menu of the item as the window shows it: one drawn row per item.
  static void ShootTransferMenu(CChatDlg* window, HTREEITEM item, const QString& name) {
    // The menu is made for the tree's selection, so selecting the item is what ties the pictured
    // menu to it. The selection stays changed after the call.
    window->Files().FilePage().TransferTree()->SelectItem(item);
    const std::vector<TransferMenuItem> items =
        window->Files().GroupTransfers().TransferMenuOfSelection();
    const std::unique_ptr<BCMenu> menu = window->Files().GroupTransfers().MakeTransferMenu();
    ASSERT_NE(menu, nullptr);
    // The menu is never popped up, so nothing has given it a size yet; without this the picture
    // could have the wrong one.
    menu->adjustSize();
    const QImage picture = menu->grab().toImage();
    SaveScreenshot(picture, name);
    // Asserted before the loop below, which uses the same index in both lists.
    ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(items.size()));
    for (int i = 0; i < menu->actions().size(); ++i)
      EXPECT_EQ(menu->actions()[i]->text(), items[static_cast<std::size_t>(i)].text);
    // With two items the picture must be at least two rows high, so a menu whose rows collapsed or
    // lie on each other fails here.
    EXPECT_GE(picture.height(), static_cast<int>(items.size()) * BCMenu::kRowHeight);
    // Looks for black pixels to make sure that text was drawn. Matching action texts alone
    // wouldn't show an empty menu.
    EXPECT_TRUE(HasInk(picture, picture.rect(), Qt::black));
  }

  // Bob's offer of a 4096-byte file to alice, received, in the transfer list.
  static std::shared_ptr<FileTransferTask> AddReceivingTask(std::uint32_t fileId) {
    // Accepting, refusing and resuming act on a task in the transfer list as well as on the card,
    // so a test that needs both adds this task and then the card with the same id.
    auto task = std::make_shared<FileTransferTask>();
    task->ownId = kAlice;
    task->peerId = kBob;
    task->fileId = fileId;
    task->size = 4096;
    // 0 marks a transfer to this user and 1 one from him. The same number is the first argument of
    // Find on the transfer list.
    task->direction = 0;
    // The list and the caller share the task, so a test can go on setting its fields after it was
    // added, as the interrupted download test does.
    GetFileTransferList().Add(task);
    return task;
  }

  // Members are destroyed in reverse order. The windows therefore go before the dialogs, engine,
  // prompts and account, all of which a closing window may still need: the last test shows that it
  // writes to the database as it goes. Keep m_windows below them.
  SignedInAccount m_account;
  GeneratedSkin m_skin;
  KnownPeople m_people;
  RecordingPrompts m_prompts{false};
  RecordingEngine m_engine;
  ScriptedDialogs m_dialogs;
  ChatWindowsForMainWindow m_windows;
  QTemporaryDir m_dir;
  std::shared_ptr<CCommunicate> m_main;
  std::shared_ptr<CCommunicate> m_previousMain;
};

// Follows three transfers from the offer to the log. They are keyed by id, sender and receiver
// throughout, and the test plays the main window by passing bob's answers and the progress to
// FileCards.
TEST_F(ChatFilesTest, DroppedFilesAndAFolderGoToBobWithConsecutiveIdsAndRunToTheirEnd) {
  SetServerKnown(false);
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  const QString a = MakeFile(QStringLiteral("a.txt"), 2048);
  const QString b = MakeFile(QStringLiteral("b.bin"), 1024);
  // The file lies two folders deep, so the folder's size of 1500 is right only if subfolders are
  // counted.
  MakeFile(QStringLiteral("docs/inner/c.txt"), 1500);
  const QString docs = m_dir.path() + QStringLiteral("/docs");
  // The folder is dropped between the two files, yet the files are offered first: requests and
  // cards come as a.txt, b.bin, docs, and ids follow that order.
  window->Files().OnDropFiles({a, docs, b});
  std::vector<Sent> sent = TakeSent();
  // 25 offers a file to one person and 49 offers a folder.
  ASSERT_EQ(Commands(sent), (std::vector<std::uint16_t>{25, 25, 49}));
  const std::uint32_t first = static_cast<std::uint32_t>(kNow);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].a, static_cast<std::uint32_t>(kAlice));
    EXPECT_EQ(sent[i].b, static_cast<std::uint32_t>(kBob));
    // Ids follow the order of sending without gaps: kNow for a.txt, kNow + 1 for b.bin and kNow +
    // 2 for docs.
    EXPECT_EQ(sent[i].c, first + i) << i;
  }
  std::vector<FileTransferItem*> records = Records(window);
  ASSERT_EQ(records.size(), 3u);
  for (FileTransferItem* r : records) {
    EXPECT_EQ(r->state, FileItemState::kOffered);
    EXPECT_EQ(r->outgoing, 1);
  }
  EXPECT_EQ(records[2]->isFolder, 1);
  EXPECT_EQ(records[2]->size, 1500);
  // Page 2 of the right panel is the file page; offering a file brings it to the front.
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 2);
  EXPECT_TRUE(window->Files().FilePage().Marked());
  // Qt reports a child as not visible while its window is hidden, so the list's visibility counts
  // just when the window is shown.
  EXPECT_TRUE(window->Files().FilePage().FileList()->isVisible() || !window->isVisible());
  Shoot(window->Files().FilePage().FileList(), QStringLiteral("chat_files_offered"));

  // A second drop in the same second follows on.
  window->Files().OnDropFiles({a});
  sent = TakeSent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{25});
  // The clock hasn't moved, so starting from it again would give a.txt the id of the first offer.
  // The counter runs on instead, to kNow + 3.
  EXPECT_EQ(sent[0].c, first + 3);

  // Bob accepts (the main window passes the answer on), the transfers report progress and end.
  for (std::uint32_t id = first; id < first + 3; ++id)
    window->Files().FileCards().PostFileItemState(id, FileItemState::kRunning, kAlice, kBob,
                                                  QString());
  // 1024 of the 2048 bytes of a.txt, which is the 50 percent passed with it.
  window->Files().FileCards().UpdateFileListProgress(first, kAlice, kBob, 50, 1024, QString());
  // Fetched again because the second drop added a fourth card after the first three.
  records = Records(window);
  EXPECT_EQ(records[0]->state, FileItemState::kRunning);
  EXPECT_EQ(records[0]->bytesDone, 1024);
  Shoot(window->Files().FilePage().FileList(), QStringLiteral("chat_files_running"));
  for (std::uint32_t id = first; id < first + 3; ++id)
    window->Files().FileCards().UpdateFileListProgress(id, kAlice, kBob, 100, 0, QString());
  // The percentage decides the end: the calls above passed 100 with a byte count of 0, and the
  // items are done and no longer live all the same.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[static_cast<std::size_t>(i)]->state, FileItemState::kDone);
    EXPECT_EQ(records[static_cast<std::size_t>(i)]->live, 0);
  }
  EXPECT_EQ(records[3]->state, FileItemState::kOffered);  // the second drop is still offered
  // A transfer to one person is logged when it ends, so the second drop, still waiting, isn't
  // counted. Type 1 is a sent file, sender 1 is alice and partner 5 is bob.
  EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                      QStringLiteral("SELECT count(*) FROM filelognew WHERE type=1 "
                                                     "AND sender=1 AND partner='5'")),
            3);
  // Sizes are shown in units of 1024 bytes with two decimals: 2048 bytes give 2.00KB, and the
  // folder's 1500 bytes give 1.46KB.
  EXPECT_TRUE(
      window->History()->toPlainText().contains(QStringLiteral("成功发送文件a.txt（2.00KB）。")));
  EXPECT_TRUE(
      window->History()->toPlainText().contains(QStringLiteral("成功发送文件夹docs（1.46KB）。")));
  Shoot(window->Files().FilePage().FileList(), QStringLiteral("chat_files_done"));
}

// Checks how a reported result turns into an item's state. The same report can mean different
// things: 3 is a refusal while the offer waits but a cancellation (state 5) once the transfer
// runs.
TEST_F(ChatFilesTest, ResultsForAnItemFollowItsStateAndItsKeys) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    int before;
    int reported;
    std::uint32_t sender;  // the key the result names
    int after;
    bool live;
  };
  // The last row is the guard against mixed-up files: ids are given out by each sender, so two
  // senders may use the same one. Carol's result for the id leaves bob's item waiting and live.
  const Case cases[] = {
      {"refused while waiting", 0, 3, kBob, 3, false},
      {"cancelled while running", 1, 3, kBob, 5, false},
      {"failed", 1, 4, kBob, 4, false},
      {"accepted", 0, 1, kBob, 1, true},
      // Another sender's file of the same id is not this item's.
      {"someone else's file", 0, 3, kCarol, 0, true},
  };
  // Each case gets its own id, 501 to 505, so a result can't reach the card of an earlier case.
  std::uint32_t id = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    window->Files().FileCards().AddIncomingFileItem(id, m_dir.path() + QStringLiteral("/x.txt"), 10,
                                                    kBob, kAlice, false, false);
    FileTransferItem* record = Records(window).back();
    // The state is set by hand, which lets each case start where it needs to without playing the
    // steps before it.
    record->state = c.before;
    window->Files().FileCards().PostFileItemState(id, c.reported, c.sender, kAlice, QString());
    EXPECT_EQ(record->state, c.after);
    EXPECT_EQ(record->live != 0, c.live);
  }
  // A finished item keeps its state.
  FileTransferItem* record = Records(window).back();
  // This is the item of the last case, id 505. Carol's result left it live, so it can still be
  // brought to its end here.
  record->state = FileItemState::kRunning;
  window->Files().FileCards().UpdateFileListProgress(id, kBob, kAlice, 100, 10, QString());
  ASSERT_EQ(record->state, FileItemState::kDone);
  // A failure that arrives late must not turn a finished file into a failed one. Otherwise the
  // card would contradict the log.
  window->Files().FileCards().PostFileItemState(id, 4, kBob, kAlice, QString());
  EXPECT_EQ(record->state, FileItemState::kDone);
  // The received file is logged as received.
  EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                      QStringLiteral("SELECT type FROM filelognew WHERE sender=5")),
            0);
}

// Bob is online and erin is offline. One send therefore splits in two: a direct offer to bob and
// an upload for erin, both under file id 42, which the tree shows under a single root.
TEST_F(ChatFilesTest, AGroupFileGoesToOnlineMembersAndToTheServerForOfflineOnes) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kErin});
  ASSERT_NE(window, nullptr);
  const QString path = MakeFile(QStringLiteral("plan.doc"), 3000);
  ASSERT_TRUE(window->Files().SendFile(42, path, true));
  const std::vector<Sent> sent = TakeSent();
  // A single offer goes out, to bob. Erin gets no request yet, since she can't fetch the file
  // before its upload has ended.
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{33});
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  ASSERT_NE(tree, nullptr);
  const HTREEITEM root = tree->FindRoot(42);
  ASSERT_NE(root, HTREEITEM{});
  // 3000 / 1024 is 2.93, rounded to two decimals.
  EXPECT_EQ(tree->GetItemText(root), QStringLiteral("plan.doc(2.93KB)"));
  const std::vector<QStringList> groups = TreeTexts(tree, root);
  ASSERT_EQ(groups.size(), 6u);
  EXPECT_EQ(groups[0], (QStringList{QStringLiteral("等待接收\n(1)"), QStringLiteral("bob")}));
  EXPECT_EQ(groups[1], QStringList{QStringLiteral("发送中\n(0)")});
  EXPECT_EQ(groups[5], (QStringList{QStringLiteral("发送离线文件\n(1)"), QStringLiteral("erin")}));
  ASSERT_EQ(GetOfflineUploadList().Size(), 1u);
  // One upload serves all offline receivers of a file, so the list is keyed by the sender and the
  // file id and the job carries the receivers.
  const auto job = GetOfflineUploadList().Find(kAlice, 42);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->receivers, std::vector<std::uint32_t>{kErin});
  EXPECT_TRUE(job->computeMd5);
  ASSERT_EQ(m_engine.uploads.size(), 1u);
  EXPECT_EQ(m_engine.uploads[0], job);
  // The arguments are direction, other person, file id and own id. Each online receiver has a task
  // of his own.
  EXPECT_TRUE(GetFileTransferList().Find(1, kBob, 42, kAlice));
  // The log names both receivers, although erin's copy goes by way of the server. Without the
  // server she is left out, as the next test shows.
  EXPECT_EQ(
      SignedInAccount::QueryText(MainDatabasePath(),
                                 QStringLiteral("SELECT partner FROM filelognew WHERE fileid=42")),
      QStringLiteral("5,8"));
  // The members' results are kept for the conversation's log.
  EXPECT_EQ(SignedInAccount::QueryInt(MainDatabasePath(),
                                      QStringLiteral("SELECT count(*) FROM file_resultlog")),
            1);
  // The tree gets a fixed size so that the picture holds its groups and doesn't depend on the
  // window's layout.
  tree->resize(260, 400);
  Shoot(tree, QStringLiteral("chat_transfer_tree_sent"));
  ShootTransferMenu(window, root, QStringLiteral("chat_transfer_tree_menu_file"));

  // Bob's progress and his result move him; the upload's progress shows behind erin.
  window->Files().GroupTransfers().SetFileItemResult(42, 2, kBob);
  window->Files().GroupTransfers().UpdateFileProgress(42, kBob, 50, 1500, false);
  // Person 0 with the last argument true means the file's upload as a whole, not one receiver. Its
  // progress appears behind erin, who waits for it.
  window->Files().GroupTransfers().UpdateFileProgress(42, 0, 40, 1200, true);
  std::vector<QStringList> now = TreeTexts(tree, root);
  // 1500 of 3000 bytes read 1.46KB/2.93KB_50%, and the 1200 bytes uploaded for erin read 1.17KB
  // with 40%.
  EXPECT_EQ(now[1], (QStringList{QStringLiteral("发送中\n(1)"),
                                 QStringLiteral("bob\n(1.46KB/2.93KB_50%)")}));
  EXPECT_EQ(now[5][1], QStringLiteral("erin\n(1.17KB/2.93KB_40%)"));
  Shoot(tree, QStringLiteral("chat_transfer_tree_progress"));
  window->Files().GroupTransfers().UpdateFileProgress(42, kBob, 100, 3000, false);
  window->Files().GroupTransfers().UpdateFileProgress(42, 0, 100, 3000, true);
  now = TreeTexts(tree, root);
  EXPECT_EQ(now[1], QStringList{QStringLiteral("发送中\n(0)")});
  // At 100 percent bob moves on to the received group and loses his progress text. Erin stays in
  // the sixth group with 100%, because the upload has ended but she hasn't fetched the file.
  EXPECT_EQ(now[2], (QStringList{QStringLiteral("接收成功\n(1)"), QStringLiteral("bob")}));
  EXPECT_EQ(now[5][1], QStringLiteral("erin\n(100%)"));
  const std::vector<Sent> ready = TakeSent();
  // 43 tells an offline receiver that the file now lies on the server. It goes out when the upload
  // ends, here once for erin.
  EXPECT_EQ(Commands(ready), std::vector<std::uint16_t>{43});
  Shoot(tree, QStringLiteral("chat_transfer_tree_done"));
}

// The same send as in the test before, but with no server to upload to: erin is told about the
// file and counted as not sent, while bob's offer goes on as usual.
TEST_F(ChatFilesTest, WithoutTheServerAnOfflineMemberIsToldAndTheSixthGroupReadsNotSent) {
  SetServerKnown(false);
  CChatDlg* window = OpenMulti({kBob, kErin});
  ASSERT_NE(window, nullptr);
  const QString path = MakeFile(QStringLiteral("plan.doc"), 3000);
  ASSERT_TRUE(window->Files().SendFile(43, path, true));
  const std::vector<QueuedRequest> requests = TakeQueuedRequests();
  std::vector<std::uint16_t> commands;
  for (const QueuedRequest& r : requests)
    commands.push_back(r.command);
  // The missed-file message to erin, then the offer to bob.
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands.front(), 74);
  EXPECT_EQ(commands.back(), 33);
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const std::vector<QStringList> groups = TreeTexts(tree, tree->FindRoot(43));
  // The sixth group's label depends on the server: it reads 发送离线文件 when the server is known and
  // 未发送 when it isn't.
  EXPECT_EQ(groups[5], (QStringList{QStringLiteral("未发送\n(1)"), QStringLiteral("erin")}));
  EXPECT_EQ(GetOfflineUploadList().Size(), 0u);
  EXPECT_TRUE(m_engine.uploads.empty());
  EXPECT_EQ(
      SignedInAccount::QueryText(MainDatabasePath(),
                                 QStringLiteral("SELECT partner FROM filelognew WHERE fileid=43")),
      QStringLiteral("5"));
}

// Brings the three receivers into different situations, bob waiting, dave receiving and erin's
// upload running, and checks that a single cancel of the file's root reaches them all.
TEST_F(ChatFilesTest, CancellingAFileStopsEveryReceiverAndItsUpload) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kDave, kErin});
  ASSERT_NE(window, nullptr);
  const QString path = MakeFile(QStringLiteral("plan.doc"), 3000);
  ASSERT_TRUE(window->Files().SendFile(44, path, true));
  TakeSent();
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const HTREEITEM root = tree->FindRoot(44);
  window->Files().GroupTransfers().SetFileItemResult(44, 2, kDave);  // dave is receiving
  tree->SelectItem(root);
  // The menu is worked out from the selected item and the state of the transfers below it. It has
  // two entries while something can still be cancelled and one after that.
  const std::vector<TransferMenuItem> menu =
      window->Files().GroupTransfers().TransferMenuOfSelection();
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].command, TransferCommand::kCancelRoot);
  // The menu's choice comes back to the window as a command.
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kCancelRoot));
  const std::vector<Sent> sent = TakeSent();
  // 27 ends a transfer and goes to bob and dave, one request each. Erin gets none, because she was
  // never offered the file; her upload is stopped by its cancel flag.
  ASSERT_EQ(Commands(sent), (std::vector<std::uint16_t>{27, 27}));
  EXPECT_EQ(sent[0].c, 44u);
  // The cancelled job stays in the upload list with its flag set. Resending relies on that, since
  // it clears the flag and starts the same job again.
  const auto job = GetOfflineUploadList().Find(kAlice, 44);
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->cancel.IsSet());
  EXPECT_TRUE(GetFileTransferList().Find(1, kBob, 44, kAlice)->cancel.IsSet());
  EXPECT_TRUE(GetFileTransferList().Find(1, kDave, 44, kAlice)->cancel.IsSet());
  const std::vector<QStringList> groups = TreeTexts(tree, root);
  EXPECT_EQ(groups[4], (QStringList{QStringLiteral("取消传输\n(3)"), QStringLiteral("bob"),
                                    QStringLiteral("dave"), QStringLiteral("erin")}));
  // The menu answers for the selection, so the root is selected again before asking.
  tree->SelectItem(root);
  const std::vector<TransferMenuItem> after =
      window->Files().GroupTransfers().TransferMenuOfSelection();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].text, QStringLiteral("关闭"));
  ShootTransferMenu(window, root, QStringLiteral("chat_transfer_tree_menu_cancelled_file"));
  tree->SelectItem(root);
  tree->resize(260, 400);
  Shoot(tree, QStringLiteral("chat_transfer_tree_cancelled"));
  // Closing the last file leaves the file page.
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kCloseRoot));
  // With the last file gone the panel returns to page 1 and the mark on the file page is cleared,
  // so the user isn't left on an empty page.
  EXPECT_EQ(tree->GetCount(), 0);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
  EXPECT_FALSE(window->Files().FilePage().Marked());
}

TEST_F(ChatFilesTest, AnOfferIsAcceptedUnderAFreeNameOrRefusedFromItsCard) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // The words are clicked with the mouse, which needs a shown window and a list with laid out
  // rows.
  ShowActive(window);
  // Two names are taken on disk, so accepting report.txt must go past report(1).txt to
  // report(2).txt and leave both existing files alone.
  MakeFile(QStringLiteral("report.txt"), 5);
  MakeFile(QStringLiteral("report(1).txt"), 5);
  const QString offered = m_dir.path() + QStringLiteral("/report.txt");
  // Both offers propose the same path, so what tells the cards apart is the id.
  for (std::uint32_t id : {7u, 8u}) {
    AddReceivingTask(id);
    window->Files().FileCards().AddIncomingFileItem(id, offered, 4096, kBob, kAlice, false, false);
  }
  CFileControl* list = window->Files().FilePage().FileList();
  ASSERT_TRUE(list->isVisible());
  const std::vector<HTREEITEM> items = list->ItemsInOrder();
  ASSERT_EQ(items.size(), 2u);
  Shoot(list, QStringLiteral("chat_files_incoming"));
  // Each card's status reads as secondary text on the list's paper.
  const QImage shown = list->viewport()->grab().toImage();
  for (HTREEITEM item : items) {
    QRect row;
    ASSERT_TRUE(list->GetItemRect(item, &row, false));
    // Measured in the picture itself, inside the rectangle that the card gives its status line, so
    // the colours really drawn are judged, not those set in the skin.
    const TextColours status = MeasureText(shown, PlaceFileCard(row, 0).status);
    // 4.5 to 1 is the least contrast that WCAG level AA asks for text of normal size.
    EXPECT_GE(status.Contrast(), 4.5)
        << status.ink.name().toStdString() << " on " << status.paper.name().toStdString();
  }

  // Accepting picks the free name, sends the answer 29 and hands the task to the engine. The
  // number in the engine's path shows that the name was settled before the transfer started.
  ClickWord(list, items[0], FileButton::kAccept);
  std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{29});
  // The offering user first, then the receiving one.
  EXPECT_EQ(sent[0].a, static_cast<std::uint32_t>(kBob));
  EXPECT_EQ(sent[0].b, static_cast<std::uint32_t>(kAlice));
  EXPECT_EQ(sent[0].c, 7u);
  ASSERT_EQ(m_engine.files.size(), 1u);
  EXPECT_EQ(m_engine.files[0]->path, m_dir.path() + QStringLiteral("/report(2).txt"));
  EXPECT_EQ(list->Record(items[0])->state, FileItemState::kRunning);

  // Refusing sends 27, sets the task's cancel flag and writes a line to the history. The state is
  // the one for a refusal by this user, apart from a refusal by the other side.
  ClickWord(list, items[1], FileButton::kRefuse);
  sent = TakeSent();
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{27});
  EXPECT_EQ(list->Record(items[1])->state, FileItemState::kRefusedByUser);
  EXPECT_TRUE(GetFileTransferList().Find(0, kBob, 8, kAlice)->cancel.IsSet());
  EXPECT_TRUE(window->History()->toPlainText().contains(
      QStringLiteral("拒绝接收report.txt文件，文件传输失败。")));
  Shoot(list, QStringLiteral("chat_files_accepted_and_refused"));

  // Closing the refused card, then the received one, returns the panel to its first page.
  ClickWord(list, items[1], FileButton::kClose);
  EXPECT_EQ(list->GetCount(), 1);
  // The transfer has to be reported finished first, as the card offers the words for opening and
  // closing a received file from then on. The path passed is the one the engine really wrote to,
  // report(2).txt.
  window->Files().FileCards().UpdateFileListProgress(7, kBob, kAlice, 100, 4096,
                                                     m_engine.files[0]->path);
  ClickWord(list, items[0], FileButton::kOpen);
  EXPECT_EQ(m_dialogs.opened, QStringList{m_dir.path() + QStringLiteral("/report(2).txt")});
  ClickWord(list, items[0], FileButton::kCloseReceived);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 1);
}

// A card's word reaches the window as its own record from the window's own list: message 3032
// with another record, with none, or from another control does nothing; the word from the
// list is carried out.
TEST_F(ChatFilesTest, OnlyAWordFromTheWindowsFileListActs) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  AddReceivingTask(9);
  const QString offered = m_dir.path() + QStringLiteral("/report.txt");
  window->Files().FileCards().AddIncomingFileItem(9, offered, 4096, kBob, kAlice, false, false);
  CFileControl* list = window->Files().FilePage().FileList();
  const HTREEITEM item = list->ItemsInOrder().front();
  // The message carries the word's code but no item, so the window acts on the selected card.
  list->SelectItem(item);
  // SendMessage returns after the window has handled the message, so passing the address of a
  // payload on the stack is enough. The first argument plays the control that the word claims to
  // come from.
  const auto send = [&](const void* from, PostedPayload payload) {
    ::SendMessage(window->GetSafeHwnd(), kMsgFileButton, reinterpret_cast<WPARAM>(from),
                  reinterpret_cast<LPARAM>(&payload));
  };
  // Makes a new payload for each message, as a payload owns its content and may have been emptied
  // by whoever took it.
  const auto refuse = [] {
    return PostedPayload(std::make_unique<FileCardWord>(FileCardWord{FileButton::kRefuse}));
  };
  // Three messages that must be ignored: a payload of another type, an empty one, and a proper
  // word whose sender is the history box and not the file list.
  send(list, PostedPayload(std::make_unique<QString>(QStringLiteral("2"))));
  send(list, PostedPayload());
  send(window->History(), refuse());
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(list->Record(item)->state, FileItemState::kOffered);
  // The same word as the one just ignored, now with the list as its sender. That shows it was the
  // sender that made the difference.
  send(list, refuse());
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{27});
  EXPECT_EQ(list->Record(item)->state, FileItemState::kRefusedByUser);
}

// Saving an offer elsewhere: a target that cannot be written is refused with a new name
// proposed, and a name typed without an extension takes the offered file's.
TEST_F(ChatFilesTest, AnOfferSavedAsGetsItsExtensionAndAnUnwritableTargetIsRefused) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  AddReceivingTask(9);
  window->Files().FileCards().AddIncomingFileItem(9, m_dir.path() + QStringLiteral("/plan.doc"),
                                                  4096, kBob, kAlice, false, false);
  CFileControl* list = window->Files().FilePage().FileList();
  const std::vector<HTREEITEM> items = list->ItemsInOrder();
  ASSERT_EQ(items.size(), 1u);
  // A folder stands where the first choice would go: the file cannot be opened for writing.
  const QString busy = m_dir.path() + QStringLiteral("/busy.doc");
  ASSERT_TRUE(QDir().mkpath(busy));
  // The first path can't be opened for writing because it is a folder; the second has no
  // extension. The window has to ask twice and then complete the name.
  m_dialogs.savePaths = {busy, m_dir.path() + QStringLiteral("/notes")};
  // Emptied so that the comparison below sees just the messages of this click.
  m_prompts.shown.clear();

  ClickWord(list, items[0], FileButton::kSaveAs);
  EXPECT_EQ(m_prompts.shown,
            QStringList{QStringLiteral("覆盖文件“%1”失败，\r\n请重新命名！").arg(busy)});
  ASSERT_EQ(m_dialogs.proposals.size(), 2);
  // The second question proposes a free name next to the one that failed: busy.doc becomes
  // busy(1).doc.
  EXPECT_EQ(m_dialogs.proposals[1], m_dir.path() + QStringLiteral("/busy(1).doc"));
  // One answer in all. The failed choice tells the sender nothing, and the offer is accepted once
  // there is a place to write to.
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{29});
  ASSERT_EQ(m_engine.files.size(), 1u);
  // The typed name notes takes .doc from the offered plan.doc.
  EXPECT_EQ(m_engine.files[0]->path, m_dir.path() + QStringLiteral("/notes.doc"));
  EXPECT_EQ(list->Record(items[0])->state, FileItemState::kRunning);
}

TEST_F(ChatFilesTest, AnOfferForAWindowNotYetShownWaitsAndAppearsOnTheFilePage) {
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.peerId = kBob;
  setup.hidden = true;
  const HWND handle = m_windows.CreateChatDlg(setup);
  CChatDlg* window = m_windows.Window(handle);
  ASSERT_NE(window, nullptr);
  // The handle exists, but the window's content hasn't been built, so there is no list yet that
  // could take a card. That is why the item is kept aside.
  ASSERT_FALSE(window->Conversation().State().created);
  window->Files().FileCards().AddIncomingFileItem(9, m_dir.path() + QStringLiteral("/a.txt"), 10,
                                                  kBob, kAlice, true, false);
  ASSERT_EQ(window->Files().FileCards().PendingFileItems().size(), 1u);
  // The state change arrives before the window is shown. It must find the item among the pending
  // ones, and the line it would write to the history is queued.
  window->Files().FileCards().PostFileItemState(9, 8, kBob, kAlice, QString());
  // The notice waits with the item.
  EXPECT_EQ(window->Files().FileCards().QueuedNoticeCount(), 1);
  // Showing the window builds it and moves the pending items into the list, which empties the
  // pending store. The file page then comes to the front, as it does for an offer in an open
  // window.
  m_windows.ShowAndActivate(handle);
  EXPECT_TRUE(window->Files().FileCards().PendingFileItems().empty());
  ASSERT_EQ(window->Files().FilePage().FileList()->GetCount(), 1);
  EXPECT_EQ(window->Panel().RightTabs().Tab(), 2);
}

TEST_F(ChatFilesTest, RefusedFilesAndFoldersAreToldAndNothingOfThemGoes) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  const QString empty = MakeFile(QStringLiteral("empty.txt"), 0);
  const QString full = MakeFile(QStringLiteral("full.txt"), 10);
  // A drop refuses only the empty file.
  window->Files().OnDropFiles({empty, full});
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{25});
  EXPECT_TRUE(
      window->History()->toPlainText().contains(QStringLiteral("“empty.txt”文件为空，无法发送")));
  // The chooser refuses the whole choice.
  m_dialogs.files = {full, empty};
  m_prompts.shown.clear();
  window->Files().ChooseAndSendFiles();
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(m_prompts.shown, QStringList{QStringLiteral("不能传空文件！")});
  // The window's menu command opens the same chooser.
  m_dialogs.files = {full};
  EXPECT_TRUE(window->Commands().OnCommand(40015));
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{25});

  // Folders: exactly 8 GiB goes, a byte more does not; empty files count as nothing.
  struct Case {
    const char* name;
    std::int64_t bytes;  // one sparse file of this size, -1 for none
    bool sent;
    const char* notice;
  };
  // The limit is 8 x 1024 x 1024 x 1024 = 8589934592 bytes and is itself allowed. The third folder
  // does hold a file, but one of 0 bytes, so it counts as empty.
  const Case cases[] = {
      {"eight", 8'589'934'592, true, nullptr},
      {"more", 8'589'934'593, false, "“more”文件夹超过8G，无法发送"},
      {"hollow", 0, false, "“hollow”文件夹为空，无法发送"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = m_dir.path() + u'/' + QString::fromLatin1(c.name);
    QDir().mkpath(folder + QStringLiteral("/sub"));
    QFile file(folder + QStringLiteral("/sub/data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sets the length without writing the content, so the test needn't write 8 GiB.
    ASSERT_TRUE(file.resize(c.bytes));
    file.close();
    // Id 77 serves all three cases, which works because just the first folder is sent.
    EXPECT_EQ(window->Files().SendFolder(77, folder, true), c.sent);
    EXPECT_EQ(Commands(TakeSent()),
              c.sent ? std::vector<std::uint16_t>{49} : std::vector<std::uint16_t>{});
    if (c.notice) {
      EXPECT_TRUE(window->History()->toPlainText().contains(QString::fromUtf8(c.notice)));
    }
  }
  EXPECT_FALSE(window->Files().SendFolder(78, QStringLiteral("/"), true));
  EXPECT_TRUE(window->History()->toPlainText().contains(
      QStringLiteral("不支持根目录发送，请重新选择文件夹！")));

  // Bob signed in only by phone cannot take a folder.
  m_people.Person(kBob).m_nState = 0;
  m_people.Person(kBob).m_nPhoneState = 2;
  // This folder was accepted in the loop above, so the refusal now comes from bob's presence and
  // not from the folder.
  EXPECT_FALSE(window->Files().SendFolder(79, m_dir.path() + QStringLiteral("/eight"), true));
  EXPECT_TRUE(window->History()->toPlainText().contains(
      QStringLiteral("对方用手机登录，不能接收文件夹！")));
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ChatFilesTest, FilesCopiedElsewhereAndPastedIntoTheInputAreOffered) {
  SetServerKnown(false);
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  auto* copied = new QMimeData;
  copied->setUrls({QUrl::fromLocalFile(MakeFile(QStringLiteral("copied.txt"), 300))});
  // The clipboard takes ownership of the data, so copied must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(copied);
  window->InputBox()->setFocus();
  PressKey(window, Qt::Key_V, Qt::ControlModifier);
  // The pasted files are handled by a posted message, not inside the key press, so the queue has
  // to run before the result is looked at.
  ASSERT_TRUE(DrainPostedMessages());
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{25});
  const std::vector<FileTransferItem*> records = Records(window);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->fileName, QStringLiteral("copied.txt"));
  // The input takes nothing of it.
  EXPECT_TRUE(window->InputBox()->document()->isEmpty());
  // The clipboard is shared beyond this test, so its content is taken away again.
  QGuiApplication::clipboard()->clear();
}

TEST_F(ChatFilesTest, AWebVisitorTakesNoFiles) {
  ChatDlgSetup setup;
  setup.ownId = kAlice;
  setup.peerId = kVisitor;
  setup.isVisitor = true;
  CChatDlg* window = m_windows.Window(m_windows.CreateChatDlg(setup));
  ASSERT_NE(window, nullptr);
  const QString file = MakeFile(QStringLiteral("a.txt"), 10);
  // For a visitor the paste returns 1 and stays silent, whereas the drop right after it writes the
  // refusal to the history. Neither of them sends anything.
  EXPECT_EQ(window->Files().OnPasteFiles({file}), 1);
  EXPECT_FALSE(window->History()->toPlainText().contains(QStringLiteral("不支持向微信用户")));
  window->Files().OnDropFiles({file});
  EXPECT_TRUE(window->History()->toPlainText().contains(
      QStringLiteral("不支持向微信用户、移动网站用户发文件！")));
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ChatFilesTest, FilesGoOnlyToTheMembersTheServiceAllows) {
  SetServerKnown(false);
  CChatDlg* window = OpenMulti({kBob, kDave});
  ASSERT_NE(window, nullptr);
  // Dave is barred from getting files. The send leaves him out and names him in the history, while
  // bob is still offered the file.
  RestrictionState::ReplaceSet(RestrictionState::kFilePersons, {kDave});
  window->Files().OnDropFiles({MakeFile(QStringLiteral("a.txt"), 10)});
  EXPECT_TRUE(window->History()->toPlainText().contains(QStringLiteral("您被禁止发送文件给dave")));
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  ASSERT_EQ(tree->Roots().size(), 1u);
  const std::vector<QStringList> groups = TreeTexts(tree, tree->Roots().front());
  EXPECT_EQ(groups[0], (QStringList{QStringLiteral("等待接收\n(1)"), QStringLiteral("bob")}));
  // The first drop takes the id kNow, so this looks for exactly the task that dave would have had.
  EXPECT_FALSE(GetFileTransferList().Find(1, kDave, static_cast<std::uint32_t>(kNow), kAlice));
  RestrictionState::ReplaceSet(RestrictionState::kFilePersons, {kBob, kDave});
  window->Files().OnDropFiles({MakeFile(QStringLiteral("b.txt"), 10)});
  // With both receivers barred the file gets no entry in the tree either, so the root of the first
  // file remains the single one.
  EXPECT_EQ(tree->Roots().size(), 1u);  // nobody allowed: nothing sent
}

// A member removed from a public group, or no longer listed when the group is read again,
// goes from the receivers of every file sent into the group; the other members stay.
TEST_F(ChatFilesTest, MembersWhoLeaveAPublicGroupGoFromItsFiles) {
  SetServerKnown(true);
  PublicGroupInfo group;
  group.id = 3;
  // The group has two numbers; the calls about its members below find the window by sid, not by
  // id.
  group.sid = 4242;
  group.name = QStringLiteral("All hands");
  group.master = kAlice;
  // The members come as a list of ids with commas between them, alice's own 1 included. She is not
  // a receiver of her own files.
  group.member = QStringLiteral("1,5,6,7,8");
  CChatDlg* window = m_windows.Window(GroupWindowCalls::Current().CreateGroupChatDlg(group));
  ASSERT_NE(window, nullptr);
  // Two files are sent so that a removal handling just one of them would be noticed.
  ASSERT_TRUE(window->Files().SendFile(60, MakeFile(QStringLiteral("a.txt"), 4096), true));
  ASSERT_TRUE(window->Files().SendFile(61, MakeFile(QStringLiteral("b.txt"), 4096), true));
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  ASSERT_NE(tree, nullptr);
  // Collects the receivers from all groups of all files into one set. A member who was left behind
  // in a single file would still appear in it.
  const auto receivers = [tree] {
    std::set<std::uint32_t> ids;
    for (HTREEITEM root : tree->Roots())
      for (HTREEITEM kind : tree->Children(root))
        for (HTREEITEM receiver : tree->Children(kind))
          ids.insert(tree->Node(receiver)->memberId);
    return ids;
  };
  ASSERT_EQ(receivers(), (std::set<std::uint32_t>{kBob, kCarol, kDave, kErin}));
  GroupChatWindowCalls::Current().OnMemberRemoved(group.sid, kDave);
  EXPECT_EQ(receivers(), (std::set<std::uint32_t>{kBob, kCarol, kErin}));
  // Read again, the group lists neither carol nor dave; carol goes too.
  group.member = QStringLiteral("1,5,8");
  // Reading the group again compares the new list with the receivers in the tree. Carol, now
  // missing, goes without a separate removal call, and bob and erin stay.
  GroupChatWindowCalls::Current().RefreshGroupInfo(group.sid, group);
  EXPECT_EQ(receivers(), (std::set<std::uint32_t>{kBob, kErin}));
  // Each file's waiting count follows its receivers.
  for (HTREEITEM root : tree->Roots()) {
    const HTREEITEM waiting = tree->Group(root, TransferGroup::kWaiting);
    // The label ends in the number of receivers below it, so a removal that forgets the label
    // leaves an outdated count, which fails here.
    EXPECT_TRUE(tree->GetItemText(waiting).endsWith(
        QStringLiteral("\n(%1)").arg(tree->Children(waiting).size())));
  }
}

TEST_F(ChatFilesTest, TreeReceiversFollowPresenceLeavingAndTheirResults) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kDave, kErin});
  ASSERT_NE(window, nullptr);
  // Files 50 and 51 start out alike. Dave's failure touches the first alone, while bob's leaving
  // touches both.
  ASSERT_TRUE(window->Files().SendFile(50, MakeFile(QStringLiteral("a.txt"), 4096), true));
  ASSERT_TRUE(window->Files().SendFile(51, MakeFile(QStringLiteral("b.txt"), 4096), true));
  TakeSent();
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const HTREEITEM first = tree->FindRoot(50);
  // Going offline changes the picture only.
  window->Files().GroupTransfers().UpdateReceiverPresence(kBob, true);
  const HTREEITEM bob = tree->FindReceiver(tree->Group(first, 0), kBob);
  ASSERT_NE(bob, HTREEITEM{});
  // Bob keeps his place in the waiting group, since the offer may still be answered.
  EXPECT_EQ(tree->GetItemImage(bob), TransferImage::kOffline);
  // A result 5 finds nobody already failed.
  window->Files().GroupTransfers().SetFileItemResult(50, 4, kDave);
  EXPECT_NE(tree->FindReceiver(tree->Group(first, 3), kDave), HTREEITEM{});
  window->Files().GroupTransfers().SetFileItemResult(50, 5, kDave);
  EXPECT_NE(tree->FindReceiver(tree->Group(first, 3), kDave), HTREEITEM{});
  // A member who left goes from every file, and the counts follow.
  window->Files().GroupTransfers().RemoveMemberFromFileItems(kBob);
  for (HTREEITEM root : tree->Roots()) {
    EXPECT_EQ(tree->FindReceiver(tree->Group(root, 0), kBob), HTREEITEM{});
    // In the first file bob is gone and dave has failed, which leaves 0 waiting. In the second
    // dave still waits, which leaves 1.
    EXPECT_TRUE(tree->GetItemText(tree->Group(root, 0))
                    .endsWith(QStringLiteral("\n(%1)").arg(root == first ? 0 : 1)));
  }
  // The offline upload's progress copied twice stays one progress text.
  window->Files().GroupTransfers().UpdateFileProgress(51, 0, 30, 1229, true);
  window->Files().GroupTransfers().CopyOfflineProgress(51);
  window->Files().GroupTransfers().CopyOfflineProgress(51);
  const HTREEITEM erin = tree->FindReceiver(tree->Group(tree->FindRoot(51), 5), kErin);
  // 1229 / 1024 is 1.20 and 4096 / 1024 is 4.00. Copying must replace the part after the name;
  // adding to it would show the progress twice.
  EXPECT_EQ(tree->GetItemText(erin), QStringLiteral("erin\n(1.20KB/4.00KB_30%)"));
  // Pause and resume keep the same upload job.
  const HTREEITEM offline = tree->Group(tree->FindRoot(51), 5);
  tree->SelectItem(offline);
  // The first entry of the offline group's menu switches between pausing and resuming, depending
  // on whether the upload is paused.
  ASSERT_EQ(window->Files().GroupTransfers().TransferMenuOfSelection().front().command,
            TransferCommand::kPauseUpload);
  window->Files().GroupTransfers().OnTransferCommand(TransferCommand::kPauseUpload);
  const auto job = GetOfflineUploadList().Find(kAlice, 51);
  ASSERT_TRUE(job);
  // Pausing uses the same cancel flag as cancelling, but erin stays in the offline group, which is
  // then marked as paused.
  EXPECT_TRUE(job->cancel.IsSet());
  EXPECT_TRUE(window->Files().GroupTransfers().IsOfflinePaused(offline));
  ASSERT_EQ(window->Files().GroupTransfers().TransferMenuOfSelection().front().command,
            TransferCommand::kResumeUpload);
  const std::size_t started = m_engine.uploads.size();
  window->Files().GroupTransfers().OnTransferCommand(TransferCommand::kResumeUpload);
  EXPECT_FALSE(job->cancel.IsSet());
  EXPECT_FALSE(window->Files().GroupTransfers().IsOfflinePaused(offline));
  ASSERT_EQ(m_engine.uploads.size(), started + 1);
  // Resuming clears the flag and hands the same job to the engine a second time. A new job would
  // lose the receivers and the state kept in the old one.
  EXPECT_EQ(m_engine.uploads.back(), job);
  // The user going offline stops what runs and moves it under "取消传输".
  window->Files().FilePage().StopTransfersWithUser(kAlice);
  const HTREEITEM second = tree->FindRoot(51);
  EXPECT_EQ(tree->ChildCount(tree->Group(second, 0)), 0);
  EXPECT_TRUE(job->cancel.IsSet());
  EXPECT_NE(tree->FindReceiver(tree->Group(second, 4), kErin), HTREEITEM{});
}

// An offline download a previous run began shows interrupted with the bytes on disk; paused
// and saved elsewhere it keeps one partial file, at the chosen place (the thread the pause
// stopped is waited for), and given up it leaves none.
TEST_F(ChatFilesTest, AnInterruptedOfflineDownloadKeepsOnePartialFileWhateverItsName) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  const std::shared_ptr<FileTransferTask> task = AddReceivingTask(61);
  task->path = m_dir.path() + QStringLiteral("/report.bin");
  task->offeredName = QStringLiteral("report.bin");
  task->kept = 1;
  // The partial file is named after the target with the sender's id and the file id added:
  // report.bin, 5 for bob and 61. Two downloads to the same target thus don't share one.
  const QString first = m_dir.path() + QStringLiteral("/report.bin.5-61.part");
  ASSERT_TRUE(WriteFileBytes(first, "12345"));
  ASSERT_EQ(OfflinePartialPath(*task), first);
  window->Files().FileCards().AddIncomingFileItem(61, task->path, 4096, kBob, kAlice, true, false);
  // The five bytes are those written to the partial file above, so the card shows how far the
  // earlier run got.
  window->Files().FileCards().ShowInterruptedFileItem(61, kBob, kAlice, 5,
                                                      FileItemState::kInterrupted);
  CFileControl* list = window->Files().FilePage().FileList();
  const std::vector<HTREEITEM> items = list->ItemsInOrder();
  ASSERT_EQ(items.size(), 1u);
  const FileTransferItem& item = *list->Record(items[0]);
  EXPECT_EQ(item.state, FileItemState::kInterrupted);
  EXPECT_EQ(item.bytesDone, 5);
  EXPECT_EQ(DescribeFileCard(item, true).status, QStringLiteral("离线文件接收中断"));
  Shoot(list, QStringLiteral("chat_files_interrupted_download"));

  // Resuming starts a download for the existing task. Nothing ran for it in this session, so there
  // is no thread it would have to wait for.
  ClickWord(list, items[0], FileButton::kResume);
  ASSERT_EQ(m_engine.downloads.size(), 1u);
  EXPECT_FALSE(task->waitForPrevious) << "no thread ran to wait for";
  EXPECT_EQ(list->Record(items[0])->state, FileItemState::kRunning);
  ClickWord(list, items[0], FileButton::kCancel);
  EXPECT_EQ(list->Record(items[0])->state, FileItemState::kCancelledByUser);
  ASSERT_TRUE(task->cancel.IsSet());

  const QString chosen = m_dir.path() + QStringLiteral("/elsewhere/chosen.bin");
  m_dialogs.savePaths = {chosen};
  // The task now points to a new place and starts again. It is told to wait for the thread of the
  // paused download, because that one could still be writing to the old partial file.
  ClickWord(list, items[0], FileButton::kSaveElsewhere);
  ASSERT_EQ(m_engine.downloads.size(), 2u);
  EXPECT_EQ(task->path, chosen);
  EXPECT_EQ(task->nameChosen, 1);
  EXPECT_TRUE(task->waitForPrevious) << "the paused thread may still be on its way out";
  // The partial file belongs to the old target. It is removed as the target changes, so that one
  // at most exists for a task.
  EXPECT_FALSE(QFileInfo::exists(first)) << "the partial file at the old place was left behind";
  const QString second = chosen + QStringLiteral(".5-61.part");
  EXPECT_EQ(OfflinePartialPath(*task), second);

  // Interrupted there, and given up: nothing partial is left.
  ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/elsewhere")));
  ASSERT_TRUE(WriteFileBytes(second, "123"));
  window->Files().FileCards().PostFileItemState(61, FileItemState::kInterrupted, kBob, kAlice, {});
  EXPECT_EQ(list->Record(items[0])->state, FileItemState::kInterrupted);
  // Refusing an interrupted download gives it up: the partial file goes, and no request is sent to
  // bob.
  ClickWord(list, items[0], FileButton::kRefuse);
  EXPECT_FALSE(QFileInfo::exists(second));
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{})
      << "an offline file is refused silently";
}

// "重新发送" on the cancelled receivers of a file: the online members are offered it again and
// wait, the offline one goes back to the file's upload, which starts again; on one failed
// receiver only he is offered it, and somebody who left the conversation is not.
TEST_F(ChatFilesTest, ResendingOffersTheFileAgainOrRestartsItsUpload) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kDave, kErin});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Files().SendFile(60, MakeFile(QStringLiteral("plan.doc"), 3000), true));
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const HTREEITEM root = tree->FindRoot(60);
  tree->SelectItem(root);
  // Cancelling the root puts all three receivers in the cancelled group, which is the starting
  // point for the resend.
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kCancelRoot));
  TakeSent();
  const auto job = GetOfflineUploadList().Find(kAlice, 60);
  ASSERT_TRUE(job);
  ASSERT_TRUE(job->cancel.IsSet());
  // The number of uploads so far, so that the restart can be checked as exactly one more.
  const std::size_t uploads = m_engine.uploads.size();

  tree->SelectItem(tree->Group(root, 4));
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kResendGroup));
  const std::vector<Sent> offered = TakeSent();
  // One new offer each for bob and dave, who are online. Erin's part shows in the upload below.
  ASSERT_EQ(Commands(offered), (std::vector<std::uint16_t>{33, 33}));
  for (const std::uint32_t member : {kBob, kDave}) {
    SCOPED_TRACE(member);
    const auto task = GetFileTransferList().Find(1, member, 60, kAlice);
    ASSERT_TRUE(task);
    // A flag still set from the cancellation would stop the new transfer as soon as bob or dave
    // accepted it.
    EXPECT_FALSE(task->cancel.IsSet());
  }
  std::vector<QStringList> groups = TreeTexts(tree, root);
  EXPECT_EQ(groups[0], (QStringList{QStringLiteral("等待接收\n(2)"), QStringLiteral("bob"),
                                    QStringLiteral("dave")}));
  EXPECT_EQ(groups[4], QStringList{QStringLiteral("取消传输\n(0)")});
  EXPECT_EQ(groups[5], (QStringList{QStringLiteral("发送离线文件\n(1)"), QStringLiteral("erin")}));
  // The upload goes on as the same job with its flag cleared, not as a second job for the same
  // file.
  EXPECT_FALSE(job->cancel.IsSet());
  ASSERT_EQ(m_engine.uploads.size(), uploads + 1);
  EXPECT_EQ(m_engine.uploads.back(), job);

  // Bob's offer failed: only he is offered it again.
  window->Files().GroupTransfers().SetFileItemResult(60, 4, kBob);
  tree->SelectItem(tree->FindReceiver(tree->Group(root, 3), kBob));
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kResendReceiver));
  const std::vector<Sent> again = TakeSent();
  ASSERT_EQ(Commands(again), std::vector<std::uint16_t>{33});
  EXPECT_NE(tree->FindReceiver(tree->Group(root, 0), kBob), HTREEITEM{});

  // Dave left the conversation before his offer failed: nothing goes to him.
  window->Conversation().SetMemberIds({kAlice, static_cast<std::int32_t>(kChatId), kBob, kErin});
  window->Files().GroupTransfers().SetFileItemResult(60, 4, kDave);
  const HTREEITEM dave = tree->FindReceiver(tree->Group(root, 3), kDave);
  ASSERT_NE(dave, HTREEITEM{});
  tree->SelectItem(dave);
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kResendReceiver));
  // Resending checks the conversation's current members, not the tree, so dave gets nothing and
  // stays in the failed group.
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_NE(tree->FindReceiver(tree->Group(root, 3), kDave), HTREEITEM{});
  tree->resize(260, 400);
  Shoot(tree, QStringLiteral("chat_transfer_tree_resent"));
}

// "发送离线文件" switches online receivers to the file's upload: the first starts it, the next
// ones join the running upload, one who joins after it finished is told at once; a receiver
// who is offline is not switched.
TEST_F(ChatFilesTest, ReceiversSwitchedToAnOfflineFileJoinItsUpload) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kCarol, kDave});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Files().SendFile(61, MakeFile(QStringLiteral("notes.txt"), 2048), true));
  TakeSent();
  // All three are online, so sending the file started no upload.
  ASSERT_EQ(GetOfflineUploadList().Find(kAlice, 61), nullptr);
  CTransferTree* tree = window->Files().FilePage().TransferTree();
  const HTREEITEM root = tree->FindRoot(61);
  // Picks the receivers out of the 113 requests for this file, which announce the switch to an
  // offline file. Sender and file id are compared as well, so a request with a wrong one would be
  // missing from the result.
  const auto switched = [](const std::vector<Sent>& sent) {
    std::vector<std::uint32_t> receivers;
    for (const Sent& s : sent)
      if (s.command == 113 && s.a == kAlice && s.c == 61) receivers.push_back(s.b);
    return receivers;
  };

  // Bob first: his switch starts the upload.
  tree->SelectItem(tree->FindReceiver(tree->Group(root, 0), kBob));
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kOfflineReceiver));
  EXPECT_EQ(switched(TakeSent()), std::vector<std::uint32_t>{kBob});
  const auto job = GetOfflineUploadList().Find(kAlice, 61);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->receivers, std::vector<std::uint32_t>{kBob});
  // The upload starts from nothing, so its MD5 has yet to be worked out.
  EXPECT_TRUE(job->computeMd5);
  ASSERT_EQ(m_engine.uploads.size(), 1u);
  EXPECT_EQ(m_engine.uploads[0], job);

  // The rest of the waiting group joins the running upload.
  tree->SelectItem(tree->Group(root, 0));
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kOfflineGroup));
  EXPECT_EQ(switched(TakeSent()), (std::vector<std::uint32_t>{kCarol, kDave}));
  EXPECT_EQ(job->receivers, (std::vector<std::uint32_t>{kBob, kCarol, kDave}));
  // Carol and dave don't start uploads of their own. The job's receiver list grows, and the engine
  // gets one update for each of them.
  EXPECT_EQ(m_engine.uploads.size(), 1u);
  EXPECT_EQ(m_engine.updates.size(), 2u);
  std::vector<QStringList> groups = TreeTexts(tree, root);
  EXPECT_EQ(groups[0], QStringList{QStringLiteral("等待接收\n(0)")});
  EXPECT_EQ(groups[5], (QStringList{QStringLiteral("发送离线文件\n(3)"), QStringLiteral("bob"),
                                    QStringLiteral("carol"), QStringLiteral("dave")}));

  // Dave is taken out of the upload and goes offline: he is not switched again.
  tree->SelectItem(tree->FindReceiver(tree->Group(root, 5), kDave));
  // Takes dave out of the upload alone and puts him in the cancelled group; the upload goes on for
  // the other two.
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kCancelOfflineReceiver));
  const HTREEITEM dave = tree->FindReceiver(tree->Group(root, 4), kDave);
  ASSERT_NE(dave, HTREEITEM{});
  // State 0 is offline, and the 2 further down brings him back online.
  m_people.Person(kDave).m_nState = 0;
  tree->SelectItem(dave);
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kOfflineReceiver));
  EXPECT_TRUE(TakeSent().empty());
  // The same tree item is still there, so dave wasn't moved away and back.
  EXPECT_EQ(tree->FindReceiver(tree->Group(root, 4), kDave), dave);
  EXPECT_EQ(m_engine.updates.size(), 2u);

  // Back online after the upload finished: he is switched and told of the file at once.
  window->Files().GroupTransfers().UpdateFileProgress(61, 0, 100, 2048, true);
  TakeSent();
  m_people.Person(kDave).m_nState = 2;
  tree->SelectItem(tree->FindReceiver(tree->Group(root, 4), kDave));
  ASSERT_TRUE(window->Commands().OnCommand(TransferCommand::kOfflineReceiver));
  const std::vector<Sent> told = TakeSent();
  EXPECT_EQ(switched(told), std::vector<std::uint32_t>{kDave});
  // The switch comes first and the notice that the file is ready follows at once, since no later
  // end of the upload would bring it.
  EXPECT_EQ(Commands(told), (std::vector<std::uint16_t>{113, 43}));
  EXPECT_EQ(m_engine.updates.size(), 3u);
  const HTREEITEM finished = tree->FindReceiver(tree->Group(root, 5), kDave);
  ASSERT_NE(finished, HTREEITEM{});
  EXPECT_EQ(tree->GetItemText(finished), QStringLiteral("dave\n(100%)"));
  tree->resize(260, 400);
  Shoot(tree, QStringLiteral("chat_transfer_tree_switched_offline"));
}

TEST_F(ChatFilesTest, AnAutomaticallyReceivedFolderNeverMergesIntoAnExistingOne) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  // Both docs and docs(1) exist, so the received folder has to become docs(2). Using docs would
  // mix its files with those already there.
  for (const char* name : {"docs", "docs(1)"})
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + u'/' + QString::fromLatin1(name)));
  auto task = std::make_shared<FolderTransferTask>();
  task->ownId = kAlice;
  task->peerId = kBob;
  task->folderId = 60;
  task->direction = 0;
  GetFolderTransferList().Add(task);
  window->Files().FileCards().AddIncomingFileItem(60, m_dir.path() + QStringLiteral("/docs"), 100,
                                                  kBob, kAlice, false, true);
  window->Files().FileCards().AcceptIncomingFolder(60);
  ASSERT_EQ(m_engine.folders.size(), 1u);
  EXPECT_EQ(m_engine.folders[0]->folderPath, m_dir.path() + QStringLiteral("/docs(2)"));
  // 53 accepts a folder, where 29 accepts a file.
  EXPECT_EQ(Commands(TakeSent()), std::vector<std::uint16_t>{53});
}

TEST_F(ChatFilesTest, AWaitingOfferTurnsIntoAnOfflineFile) {
  SetServerKnown(true);
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  ShowActive(window);
  window->Files().OnDropFiles({MakeFile(QStringLiteral("a.txt"), 2048)});
  TakeSent();
  CFileControl* list = window->Files().FilePage().FileList();
  const HTREEITEM item = list->ItemsInOrder().front();
  // The card's way of turning an unanswered offer into an upload. The card stays the same one, now
  // marked offline and running, and bob becomes the receiver of a new job.
  ClickWord(list, item, FileButton::kSendOffline);
  const std::vector<Sent> sent = TakeSent();
  // Just the switch is announced. The notice that the file is ready has to wait for the end of the
  // upload.
  ASSERT_EQ(Commands(sent), std::vector<std::uint16_t>{113});
  EXPECT_EQ(list->Record(item)->offline, 1);
  EXPECT_EQ(list->Record(item)->state, FileItemState::kRunning);
  ASSERT_EQ(m_engine.uploads.size(), 1u);
  EXPECT_EQ(m_engine.uploads[0]->receivers, std::vector<std::uint32_t>{kBob});
  Shoot(list, QStringLiteral("chat_files_offline_upload"));
}

TEST_F(ChatFilesTest, FilesHandedInByTheMainWindowAreSentWithNewIds) {
  CChatDlg* window = OpenWithBob();
  ASSERT_NE(window, nullptr);
  const QString file = MakeFile(QStringLiteral("a.txt"), 10);
  MakeFile(QStringLiteral("docs/b.txt"), 10);
  ChatDlgCalls::Current().SendFilesAndFolders(window->GetSafeHwnd(), {file},
                                              {m_dir.path() + QStringLiteral("/docs")});
  const std::vector<Sent> sent = TakeSent();
  ASSERT_EQ(Commands(sent), (std::vector<std::uint16_t>{25, 49}));
  // Numbering starts one above the clock here, whereas a first drop starts at the clock itself.
  // The files come before the folders, and the counter is left at the last id given.
  EXPECT_EQ(sent[0].c, static_cast<std::uint32_t>(kNow + 1));
  EXPECT_EQ(sent[1].c, static_cast<std::uint32_t>(kNow + 2));
  EXPECT_EQ(FileIdCounter::Value(), static_cast<std::uint64_t>(kNow + 2));
}

TEST_F(ChatFilesTest, AGroupFileWhoseResultRowFailsIsLoggedWithoutAResultMarker) {
  SetServerKnown(false);
  CChatDlg* window = OpenMulti({kBob});
  ASSERT_NE(window, nullptr);
  {
    CSqlite db;
    ASSERT_EQ(db.Open(MainDatabasePath()), 0);
    // Without its table the result row can't be written, so the send has to go on and log the file
    // without a reference to that row.
    ASSERT_EQ(db.Execute(QStringLiteral("DROP TABLE file_resultlog")), 0);
  }
  // The send still succeeds: the results are an addition to the log, not a condition for sending.
  ASSERT_TRUE(window->Files().SendFile(90, MakeFile(QStringLiteral("a.txt"), 10), true));
  const std::int32_t log = window->Conversation().MultiLogId();
  ASSERT_GT(log, 0);
  const QString line = SignedInAccount::QueryText(
      MainDatabasePath(), QStringLiteral("SELECT content FROM multilogatt WHERE multilog_id=?"),
      {log});
  // The line ends with the full stop. Nothing may follow it that would point to a result row that
  // doesn't exist.
  EXPECT_EQ(line, QStringLiteral("发送文件a.txt(10B)。"));
}

}  // namespace

namespace {

// Shows the row as the ids that succeeded, a slash and the ids that failed. "/5,8" means that
// nobody has the file yet, "5/8" that bob has it and erin doesn't.
QString ResultRow() {
  return SignedInAccount::QueryText(MainDatabasePath(),
                                    QStringLiteral("SELECT member_succeed||'/'||member_failed "
                                                   "FROM file_resultlog"));
}

// Results are written with a delay, to gather several in one write. The test checks both ends of
// that: the write after the delay, and the write forced when the window closes first.
TEST_F(ChatFilesTest, MembersResultsReachTheResultRowWithinASecondAndWhenTheWindowGoes) {
  SetServerKnown(true);
  CChatDlg* window = OpenMulti({kBob, kErin});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Files().SendFile(42, MakeFile(QStringLiteral("plan.doc"), 3000), true));
  // Receivers start on the failed side and move over on success, so a row that is never updated
  // again doesn't claim a delivery.
  ASSERT_EQ(ResultRow(), QStringLiteral("/5,8"));
  // Bob's result waits to be written with whatever else comes within the second.
  window->Files().GroupTransfers().SetFileItemResult(42, 2, kBob);
  window->Files().GroupTransfers().UpdateFileProgress(42, kBob, 100, 3000, false);
  // Checked right after bob's result: the row still has its old content because the write is
  // waiting.
  EXPECT_EQ(ResultRow(), QStringLiteral("/5,8"));
  // Ten seconds is the most it waits, not the delay itself. A slow machine gets time, and a fast
  // one goes on as soon as the row changes.
  EXPECT_TRUE(WaitUntil([] { return ResultRow() == QStringLiteral("5/8"); }, 10000))
      << qPrintable(ResultRow());
  // Erin's finished upload, then the window goes at once: the row is written as it goes.
  window->Files().GroupTransfers().UpdateFileProgress(42, 0, 100, 3000, true);
  // Taken before the window closes, as the pointer must not be used afterwards. The handle can
  // still be looked up.
  const HWND handle = window->GetSafeHwnd();
  window->CloseChatWindow(true);
  ProcessEvents();
  // Qt holds back deferred deletions until control returns to an event loop, which doesn't happen
  // in a test body. Sending them here makes the window really go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(m_windows.Window(handle), nullptr);
  // Erin's result arrived less than the delay before the close, so it is in the row because the
  // closing window wrote it.
  EXPECT_EQ(ResultRow(), QStringLiteral("5,8/"));
}

}  // namespace
