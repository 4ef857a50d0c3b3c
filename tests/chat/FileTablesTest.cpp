// The file list's cards and the transfer tree as tables: what a card says and offers in each
// state and direction, where its parts go, how a reported state changes an item, the tree's
// context menu by item kind, and the closing notices of one-to-one transfers.

#include <gtest/gtest.h>

#include "FileCardLayout.h"
#include "FileNotices.h"
#include "FileTransferItem.h"
#include "MultiFileNode.h"
#include "TransferTreeMenu.h"

// Feeds tables of hand-written facts to the functions that decide what a file transfer shows, and
// compares their answers with literal texts, command numbers and pixels. The card is checked in
// steps: DescribeFileCard picks the status and the words, PlaceFileCard turns a row's rectangle
// into positions, and HitCardWord needs both results to tell which word lies under a point. State
// changes, the tree's menu and the closing notices each have their own function and table. The
// tests share no state, so their order does not matter. Tables whose rows have a name put it into
// SCOPED_TRACE, so a failure tells which row broke.
TEST(FileTablesTest, CardsSayAndOfferWhatTheirStateAllows) {
  struct Case {
    const char* name;
    int outgoing, state, offline, folder;
    bool serverKnown;
    const char* statusText;
    const char* status;
    // For a left-hand word, from and to are offsets from the card's left edge, with to one past
    // the last pixel. For a right-hand word they stay 0 and are not compared.
    std::vector<std::tuple<const char*, int, bool, int, int>> words;  // text, code, right, from, to
  };
  // The same text can stand for different codes: 关闭 is 4 on a failed card but 7 on a paused upload
  // or a received file, and 另存为 is 1 on an offer but 10 on a paused download. The same state can
  // also read differently: 7 is a pause when offline is 1 and the user's own cancel when it is 0.
  const Case cases[] = {
      {"offer to the peer, server known", 1, 0, 0, 0, true, "", "发送文件请求",
       {{"取消", 3, true, 0, 0}, {"发送离线文件", 11, false, 8, 74}}},
      {"offer to the peer, no server", 1, 0, 0, 0, false, "", "发送文件请求", {{"取消", 3, true, 0, 0}}},
      {"folder offer, server known", 1, 0, 0, 1, true, "", "发送文件夹请求", {{"取消", 3, true, 0, 0}}},
      {"sending a folder", 1, 1, 0, 1, false, "", "正在发送文件夹文件", {{"取消", 3, true, 0, 0}}},
      {"offline upload done", 1, 2, 1, 0, false, "", "离线文件发送成功", {{"关闭", 4, true, 0, 0}}},
      {"refused by the peer", 1, 3, 0, 0, false, "", "对方拒绝了文件接收", {{"关闭", 4, true, 0, 0}}},
      {"failed with a reason", 1, 4, 0, 0, false, "对方网络中断", "对方网络中断", {{"关闭", 4, true, 0, 0}}},
      {"offline upload failed", 1, 4, 1, 0, false, "", "离线文件发送失败", {{"关闭", 4, true, 0, 0}}},
      {"paused upload", 1, 7, 1, 0, false, "", "暂停",
       {{"关闭", 7, true, 0, 0}, {"再次发送", 8, false, 8, 52}}},
      {"user cancelled a folder", 1, 7, 0, 1, false, "", "您取消了文件夹发送", {{"关闭", 4, true, 0, 0}}},
      {"interrupted upload", 1, 8, 1, 0, false, "", "离线文件发送中断",
       {{"关闭", 7, true, 0, 0}, {"再次发送", 8, false, 8, 52}}},
      {"offered offline file", 0, 0, 1, 0, false, "", "接收离线文件",
       {{"接收", 0, false, 8, 30}, {"另存为", 1, false, 40, 76}, {"拒绝", 2, true, 0, 0}}},
      {"receiving a file", 0, 1, 0, 0, false, "", "正在接收文件", {{"取消", 3, true, 0, 0}}},
      {"received file", 0, 2, 0, 0, false, "", "成功接收文件",
       {{"打开", 5, false, 8, 30}, {"打开文件夹", 6, false, 40, 100}, {"关闭", 7, true, 0, 0}}},
      {"received folder", 0, 2, 0, 1, false, "", "成功接收文件夹",
       {{"打开文件夹", 6, false, 40, 100}, {"关闭", 7, true, 0, 0}}},
      {"peer cancelled while running", 0, 5, 0, 1, false, "", "对方取消了文件夹发送", {{"关闭", 4, true, 0, 0}}},
      {"refused offline file", 0, 6, 1, 0, false, "", "您拒绝了离线文件接收", {{"关闭", 4, true, 0, 0}}},
      {"paused download", 0, 7, 1, 0, false, "", "暂停",
       {{"续传", 9, false, 8, 30}, {"另存为", 10, false, 40, 76}, {"拒绝", 2, true, 0, 0}}},
      {"interrupted download", 0, 9, 1, 0, false, "", "离线文件接收中断",
       {{"续传", 9, false, 8, 30}, {"拒绝", 2, true, 0, 0}}},
      {"cancelled receive", 0, 7, 0, 0, false, "", "您取消了文件接收", {{"关闭", 4, true, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileTransferItem item;
    item.outgoing = c.outgoing;
    item.state = c.state;
    item.offline = static_cast<std::uint8_t>(c.offline);
    item.isFolder = static_cast<std::uint8_t>(c.folder);
    // Only the row that fails with a reason relies on this text: its card must show the reason
    // word for word as the status.
    item.statusText = QString::fromUtf8(c.statusText);
    // The server flag matters in the first three rows: it adds 发送离线文件 to a file offer, while a
    // folder offer goes without that word even when the flag is set.
    const CardFace face = DescribeFileCard(item, c.serverKnown);
    EXPECT_EQ(face.status, QString::fromUtf8(c.status));
    // Equal counts, together with finding each expected text below, mean the card has no extra
    // words. A mismatch here ends the whole test, so later rows are not run.
    ASSERT_EQ(face.words.size(), c.words.size());
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      const auto& [text, code, right, from, to] = c.words[i];
      // Words are looked up by text and not by index, so the order in which DescribeFileCard lists
      // them is free.
      const auto found = std::find_if(face.words.begin(), face.words.end(), [&](const CardWord& w) {
        return w.text == QString::fromUtf8(text);
      });
      // This must stop the test, because the lines below dereference found.
      ASSERT_NE(found, face.words.end()) << text;
      EXPECT_EQ(found->code, code) << text;
      EXPECT_EQ(found->rightHand, right) << text;
      if (!right) {
        EXPECT_EQ(found->left, from) << text;
        EXPECT_EQ(found->right, to) << text;
      }
    }
  }
}

// A card takes the row's full width up to 175 pixels and is centred beyond that. In a row 300 wide
// the left edge is (300 - 175) / 2 = 62, rounded down, and the right edge is 62 + 175 = 237. The
// row 150 wide that starts at 10 is filled from 10 to 160.
TEST(FileTablesTest, CardsAreAtMost175WideAndCentredWithTheirWordsHitOnTheWordLine) {
  struct Case {
    QRect row;
    // Here right is left plus width, one past the last pixel, unlike QRect::right(), which would
    // give 174 for the row 175 wide.
    int left, right;
  };
  const Case cases[] = {
      {QRect(0, 0, 300, 92), 62, 237},
      {QRect(0, 0, 175, 92), 0, 175},
      {QRect(10, 92, 150, 92), 10, 160},
  };
  for (const Case& c : cases) {
    const FileCardGeometry card = PlaceFileCard(c.row, 50);
    EXPECT_EQ(card.left, c.left);
    EXPECT_EQ(card.right, c.right);
    // The second and third rows differ in their top as well, 0 and 92, so a position that ignored
    // the row's top would fail in the third.
    const int top = c.row.top();
    EXPECT_EQ(card.icon, QPoint(c.left + 2, top + 11));
    // In the first row the frame starts at 62 + 8 = 70 and is 175 - 16 = 159 wide. The fill has
    // 175 - 20 = 155 pixels to use, so 50 percent gives 77 after integer division.
    EXPECT_EQ(card.progressFrame, QRect(c.left + 8, top + 45, c.right - c.left - 16, 12));
    // Half the inner width is filled at 50 %.
    EXPECT_EQ(card.progressFill.width(), (c.right - c.left - 20) / 2);
    // For a row at top 0 the word line starts at 76 and is 14 high, so it covers y from 76 to 89.
    // The hit points at 75 and 90 further down lie just outside it.
    EXPECT_EQ(card.wordLine.top(), top + 92 - 16);
    EXPECT_EQ(card.wordLine.height(), 14);
    // The band lies one pixel inside the frame on every side: 9 against 8 from the left, 46
    // against 45 from the top, and two pixels less in width and height.
    EXPECT_EQ(card.progressBand, QRect(c.left + 9, top + 46, c.right - c.left - 18, 10));
  }
  // The item keeps its default values, and the hits below expect them to give a card with codes 0,
  // 1 and 2. Changing the defaults of FileTransferItem can therefore break this test.
  FileTransferItem offer;
  const CardFace face = DescribeFileCard(offer, false);
  const FileCardGeometry card = PlaceFileCard(QRect(0, 0, 300, 92), 0);
  struct Hit {
    QPoint at;
    int code;
  };
  // The points probe the edges of the words. The first word spans 8 to 30, so 62 + 29 still hits
  // and 62 + 30 gives -1. The right-hand word is measured from the card's right edge: 237 - 11 is
  // its last pixel and 237 - 10 is past it.
  const Hit hits[] = {
      {{62 + 8, 80}, 0},     {{62 + 29, 80}, 0},  {{62 + 30, 80}, -1}, {{62 + 40, 80}, 1},
      {{237 - 32, 80}, 2},   {{237 - 11, 80}, 2}, {{237 - 10, 80}, -1}, {{62 + 8, 75}, -1},
      {{62 + 8, 90}, -1},    {{62 + 8, 60}, -1},
  };
  for (const Hit& h : hits)
    EXPECT_EQ(HitCardWord(card, face, h.at), h.code) << h.at.x() << "," << h.at.y();
}

// State 2 is final: a later 3 or 4 leaves it at 2. A reported 3 depends on the current state: an
// item still at 0 becomes 3, which the cards word as a refusal, while one already at 1 becomes 5,
// worded as a cancel by the peer. The other reports in the table are taken over as they come.
TEST(FileTablesTest, AReportedStateChangesAnItemUnlessItFinished) {
  struct Case {
    int current, reported, next;
  };
  const Case cases[] = {
      {1, 3, 5}, {0, 3, 3}, {2, 4, 2}, {2, 3, 2}, {1, 2, 2}, {0, 1, 1}, {1, 4, 4}, {1, 8, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextItemState(c.current, c.reported), c.next) << c.current << " + " << c.reported;
}

// Builds the facts for a root, a group or a receiver and expects the exact menu, including its
// order. An empty list is a valid answer, for example for a group whose receivers have all left.
TEST(FileTablesTest, TheTreeMenuFollowsTheItemAndItsFile) {
  using namespace TransferCommand;
  using Items = std::vector<std::pair<const char*, int>>;
  struct Case {
    const char* name;
    TransferMenuFacts facts;
    Items items;
  };
  // The three helpers set only the fields their kind needs and leave the rest at the defaults of
  // TransferMenuFacts, so a new default there can change many rows at once.
  auto root = [](int active) {
    TransferMenuFacts f;
    f.kind = 0;
    f.activeReceivers = active;
    return f;
  };
  auto group = [](int g, int receivers) {
    TransferMenuFacts f;
    f.kind = 1;
    f.group = g;
    f.receivers = receivers;
    // Membership is switched on here because a group without it gets no menu at all, as the row
    // built from goneMembers shows.
    f.anyStillMember = true;
    return f;
  };
  auto receiver = [](int g) {
    TransferMenuFacts f;
    f.kind = 2;
    f.group = g;
    f.stillMember = true;
    f.contactKnown = true;
    f.contactOnline = true;
    return f;
  };
  TransferMenuFacts folderWaiting = group(0, 2);
  folderWaiting.folder = true;
  TransferMenuFacts pausedUpload = group(5, 2);
  pausedUpload.serverKnown = true;
  pausedUpload.uploadUnfinished = true;
  pausedUpload.uploadPaused = true;
  // These facts are copied in a chain, each differing from the one before in a single flag: paused
  // offers 再次发送, running offers 暂停发送, finished offers nothing. Changing an earlier link also
  // changes those copied from it.
  TransferMenuFacts runningUpload = pausedUpload;
  runningUpload.uploadPaused = false;
  TransferMenuFacts finishedUpload = runningUpload;
  finishedUpload.uploadUnfinished = false;
  TransferMenuFacts leftSession = group(3, 1);
  leftSession.left = true;
  TransferMenuFacts goneMembers = group(4, 1);
  goneMembers.anyStillMember = false;
  TransferMenuFacts offlineInUpload = receiver(4);
  offlineInUpload.contactOnline = false;
  offlineInUpload.inOfflineUpload = true;
  // Only inOfflineUpload differs from the facts above. The menu text stays 重新发送, but the command
  // changes from kResendOfflineReceiver to kOfflineReceiver.
  TransferMenuFacts offlineNotInUpload = offlineInUpload;
  offlineNotInUpload.inOfflineUpload = false;
  TransferMenuFacts formerMember = receiver(3);
  formerMember.stillMember = false;
  // Left exactly as the helper made it. The receiver below is in the same group 5, but with the
  // server known and the upload unfinished it is offered a cancel instead of a resend.
  TransferMenuFacts notSentNoServer = receiver(5);
  TransferMenuFacts uploadingReceiver = receiver(5);
  uploadingReceiver.serverKnown = true;
  uploadingReceiver.uploadUnfinished = true;
  const Case cases[] = {
      {"root with receivers under way", root(2), {{"取消文件发送", kCancelRoot}, {"取消并关闭", kCancelAndClose}}},
      {"root all finished", root(0), {{"关闭", kCloseRoot}}},
      {"waiting file group", group(0, 2), {{"取消文件发送", kCancelGroup}, {"发送离线文件", kOfflineGroup}}},
      {"waiting folder group", folderWaiting, {{"取消文件发送", kCancelGroup}}},
      {"empty waiting group", group(0, 0), {}},
      {"sending group", group(1, 1), {{"取消文件发送", kCancelGroup}}},
      {"received group", group(2, 3), {}},
      {"paused upload group", pausedUpload, {{"再次发送", kResumeUpload}}},
      {"running upload group", runningUpload, {{"暂停发送", kPauseUpload}}},
      {"finished upload group", finishedUpload, {}},
      {"failed group", group(3, 1), {{"重新发送", kResendGroup}}},
      {"not sent without server", group(5, 1), {{"重新发送", kResendGroup}}},
      {"user left", leftSession, {}},
      {"receivers no longer members", goneMembers, {}},
      {"waiting receiver", receiver(0), {{"取消文件发送", kCancelReceiver}, {"发送离线文件", kOfflineReceiver}}},
      {"sending receiver", receiver(1), {{"取消文件发送", kCancelReceiver}}},
      {"received receiver", receiver(2), {}},
      {"failed online receiver", receiver(3), {{"重新发送", kResendReceiver}, {"发送离线文件", kOfflineReceiver}}},
      {"offline receiver in the upload", offlineInUpload, {{"重新发送", kResendOfflineReceiver}}},
      {"offline receiver not in the upload", offlineNotInUpload, {{"重新发送", kOfflineReceiver}}},
      {"receiver who left", formerMember, {}},
      {"not sent receiver without server", notSentNoServer, {{"重新发送", kResendReceiver}}},
      {"receiver of a running upload", uploadingReceiver, {{"取消发送", kCancelOfflineReceiver}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TransferMenuItem> items = TransferTreeMenu(c.facts);
    // Stops before the loop indexes both lists, which would run past the end of the shorter one if
    // their sizes differed.
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, QString::fromUtf8(c.items[i].first));
      // The command is compared as well because the text alone is ambiguous: 取消文件发送 stands for
      // kCancelRoot, kCancelGroup or kCancelReceiver, depending on the item.
      EXPECT_EQ(items[i].command, c.items[i].second);
    }
  }
}

// The wording depends on direction, offline, folder, stage and event together, so no single field
// decides it. Event 3 at stage 0 of an outgoing file says the peer refused it, while the same
// event at stage 1 of an incoming one says the peer cancelled the sending.
TEST(FileTablesTest, OneToOneTransfersCloseWithTheirNotice) {
  struct Case {
    const char* name;
    bool outgoing, offline, folder;
    int stage, event;
    // The two rows for an accepted file show what this flag does: with a window the acceptance is
    // expected as a tip and not as text, without one neither is expected.
    bool created;
    const char* text;
    const char* tip;
  };
  const Case cases[] = {
      {"received folder", false, false, true, 2, 0, true, "T：成功接收文件夹docs（1.00KB）。", ""},
      {"peer cancelled a running file", false, false, false, 1, 3, true, "对方取消了docs（1.00KB）的发送。", ""},
      {"offer arrives", false, false, false, 0, 0, true, "对方在T给您发送了docs文件。", ""},
      {"accepted in a shown window", false, false, true, 0, 1, true, "", "您接受对方的请求，开始传输文件夹。"},
      {"accepted without a window", false, false, false, 0, 1, false, "", ""},
      {"failed", false, false, false, 1, 4, true, "T：文件传输过程异常中断，docs传输失败。", ""},
      {"user refused", false, false, false, 0, 8, true, "您在T拒绝接收docs文件，文件传输失败。", ""},
      {"peer refused the offer", true, false, false, 0, 3, true, "对方在T拒绝接收docs文件，文件发送失败。", ""},
      {"user cancelled a running send", true, false, true, 1, 7, true, "您取消了docs（1.00KB）的发送，文件夹传输失败。", ""},
      {"sent", true, false, false, 2, 0, true, "T：成功发送文件docs（1.00KB）。", ""},
      {"user cancelled the offer", true, false, false, 0, 6, true, "您取消了docs（1.00KB）的发送，文件传输失败。", ""},
      {"offline file received", false, true, false, 2, 0, true, "T：成功接收离线文件docs（1.00KB）。", ""},
      {"offline download interrupted", false, true, false, 1, 8, true, "T：文件传输过程异常中断，docs从服务器接收失败。", ""},
      {"offline file uploaded", true, true, false, 2, 0, true, "文件docs在T已成功上传至离线服务器，我们将为您的好友保存7天。", ""},
      {"offline upload: no notice for a plain cancel", true, true, false, 1, 7, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so no flag carries over from the row before.
    FileNoticeFacts facts;
    facts.outgoing = c.outgoing;
    facts.offline = c.offline;
    facts.folder = c.folder;
    facts.stage = c.stage;
    facts.event = c.event;
    facts.windowCreated = c.created;
    // Time, name and size are fixed, already formatted strings, so the expected sentences can be
    // written out in full and do not depend on the clock or on how sizes are formatted.
    facts.time = QStringLiteral("T");
    facts.name = QStringLiteral("docs");
    facts.size = QStringLiteral("1.00KB");
    const FileNotice notice = ChooseFileNotice(facts);
    EXPECT_EQ(notice.text, QString::fromUtf8(c.text));
    EXPECT_EQ(notice.tip, QString::fromUtf8(c.tip));
  }
}
