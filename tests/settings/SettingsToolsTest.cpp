// The small tools of the settings on a signed-in account: the folder cleaner's size text, the
// file-receive rules as the manager edits and orders them (and the folder the receiving side
// then picks), the cleaner's count and deletion with progress, and the lifting of mutes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "ByteOrder.h"
#include "CleanFolderDlg.h"
#include "ContactSettings.h"
#include "FileRuleList.h"
#include "FileRuleSet.h"
#include "FolderSizeText.h"
#include "GeneratedSkin.h"
#include "MutedConversations.h"
#include "ProfileIni.h"
#include "QueuedRequests.h"
#include "ReceiveFolder.h"
#include "RecordingPrompts.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"
#include "StatementFixture.h"
#include "UserSetup.h"

namespace {

using namespace Qt::StringLiterals;

TEST(FolderSizeText, ChoosesItsUnitByTheByteCount) {
  const struct {
    std::uint64_t bytes;
    const char* number;
    const char* unit;
  } cases[] = {
      {0, "0.00", "字节"},           {1023, "1023.00", "字节"}, {1024, "1.00", "KB"},
      {126975, "124.00", "KB"},      {126976, "0.12", "MB"},    {1048576, "1.00", "MB"},
      {5ull << 30, "5120.00", "MB"},
  };
  for (const auto& c : cases) {
    const FolderSizeText text = FormatFolderSize(c.bytes);
    EXPECT_EQ(text.number, QString::fromUtf8(c.number)) << c.bytes;
    EXPECT_EQ(text.unit, QString::fromUtf8(c.unit)) << c.bytes;
  }
}

TEST(FileRuleList, TheButtonsFollowTheSelection) {
  using B = FileRuleList::Buttons;
  const struct {
    std::vector<int> selected;
    int rows;
    B buttons;
  } cases[] = {
      {{}, 3, B{}},
      {{0, 2}, 3, B{false, true, false, false}},
      {{0}, 1, B{true, true, false, false}},
      {{0}, 3, B{true, true, false, true}},
      {{2}, 3, B{true, true, true, false}},
      {{1}, 3, B{true, true, true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileRuleList::ButtonsFor(c.selected, c.rows), c.buttons);
}

class SettingsTools : public StatementFixture {
 protected:
  std::unique_ptr<FileRule> NewRule(const char* ids, const char* names, const char* path) {
    auto rule = std::make_unique<FileRule>();
    rule->id = QString::fromUtf8(ids);
    rule->sender = QString::fromUtf8(names);
    rule->path = QString::fromUtf8(path);
    return rule;
  }
  // The folder a file from bob (1002, in department 7 below 5 below 3) goes to, by the rules
  // as the file holds them now.
  QString FolderForBob() {
    FileRuleSet rules;
    rules.Load();
    return ChooseReceiveFolder(rules.Rules(), 1002, {7, 5, 3}, u"/home/u/recvfiles/"_qs);
  }
};

// Adding, changing, deleting and moving rules write the rules file; the higher of two rules
// that name a sender (one by its department two levels up) decides, and moving the other up
// and saving the order changes the folder.
TEST_F(SettingsTools, TheRulesManagerEditsAndOrdersTheRules) {
  FileRuleSet set;
  set.Load();
  FileRuleList list(set);
  ASSERT_EQ(list.Count(), 0);
  ASSERT_TRUE(list.Add(NewRule("5", "总部->研发部", "/data/dept/")));
  ASSERT_TRUE(list.Add(NewRule("1002", "bob", "/data/bob/")));
  ASSERT_TRUE(list.Add(NewRule("1003", "carol", "/data/carol/")));
  EXPECT_EQ(FolderForBob(), u"/data/dept/"_qs);

  // A change rewrites the rule's section.
  FileRule edited = list.Row(2);
  edited.id = u"1003;1004"_qs;
  edited.sender = u"carol;dave"_qs;
  ASSERT_TRUE(list.Change(2, edited));
  EXPECT_EQ(ProfileIni::GetString(set.IniPath(), list.Row(2).section, u"id"_qs, {}),
            u"1003;1004"_qs);

  // Moving bob's rule up is written only with the order.
  EXPECT_EQ(list.MoveUp(1), 0);
  EXPECT_EQ(list.MoveUp(0), -1);
  EXPECT_EQ(FolderForBob(), u"/data/dept/"_qs);
  ASSERT_TRUE(list.SaveOrder());
  EXPECT_EQ(FolderForBob(), u"/data/bob/"_qs);
  EXPECT_EQ(list.MoveDown(2), -1);

  // Deleting two rows removes both rules; the department's rule decides again.
  EXPECT_EQ(list.Remove({0, 2}), 2);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Row(0).sender, u"总部->研发部"_qs);
  EXPECT_EQ(ProfileIni::GetInt(set.IniPath(), u"RULES"_qs, u"Count"_qs, -1), 1);
  EXPECT_EQ(FolderForBob(), u"/data/dept/"_qs);
}

// A rule that cannot be written keeps its texts; deleting stops at the first rule that
// cannot be removed.
TEST_F(SettingsTools, ARuleThatCannotBeWrittenKeepsItsTexts) {
  FileRuleSet set;
  set.Load();
  FileRuleList list(set);
  ASSERT_TRUE(list.Add(NewRule("1002", "bob", "/data/bob/")));
  ASSERT_TRUE(list.Add(NewRule("1003", "carol", "/data/carol/")));
  // The rules file becomes a folder: nothing can be written into it any more.
  ASSERT_TRUE(QFile::remove(set.IniPath()));
  ASSERT_TRUE(QDir().mkdir(set.IniPath()));
  FileRule edited = list.Row(0);
  edited.path = u"/elsewhere/"_qs;
  EXPECT_FALSE(list.Change(0, edited));
  EXPECT_EQ(list.Row(0).path, u"/data/bob/"_qs);
  EXPECT_EQ(list.Remove({0, 1}), 0);
  EXPECT_EQ(list.Count(), 2);
}

// Lifting the mute of several people sends one request with all their ids and takes them out
// of the list and the table at once; a group's mute stays.
TEST_F(SettingsTools, UnmutingSendsOneRequestWithEveryId) {
  for (std::uint32_t id : {1002u, 1003u, 1004u})
    SetMessageNoHint(0, 0, id, 100);
  SetMessageNoHint(0, 1, 1002, 100);
  TakeQueuedPackets();
  UnmuteConversations(0, {1002, 1004});
  const JoinedParts sent = JoinParts(TakeQueuedPackets());
  EXPECT_EQ(sent.command, CMDG_NO_HINT_CHANGE);
  ASSERT_EQ(sent.data.size(), 20u);
  EXPECT_EQ(LoadU32BE(sent.data.data() + 4), 2u);  // operation: remove people
  EXPECT_EQ(LoadU32BE(sent.data.data() + 8), 2u);  // count
  EXPECT_EQ(LoadU32BE(sent.data.data() + 12), 1002u);
  EXPECT_EQ(LoadU32BE(sent.data.data() + 16), 1004u);
  EXPECT_EQ(NoHintList(0), std::vector<std::uint32_t>{1003});
  EXPECT_TRUE(IsMessageNoHint(1, 1002));
  EXPECT_EQ(QueryInt(u"select count(*) from message_nohint where type=0"_qs), 1);
  EXPECT_EQ(QueryInt(u"select count(*) from message_nohint where type=1"_qs), 1);
  UnmuteConversations(0, {});
  EXPECT_TRUE(TakeQueuedPackets().empty());
  NoHintList(0).clear();
  NoHintList(1).clear();
}

// The cleaner counts its three folders and deletes a picture folder's files on the worker
// with a progress window, showing what is left after each file and counting again at the
// end; a link to a folder outside is deleted as a link and the folder it named stays whole.
TEST_F(SettingsTools, TheCleanerDeletesAPictureFolderAndLeavesALinkedFolderAlone) {
  const GeneratedSkin skin;
  const QString pictures = UserFolder() + u"/recvpic"_qs;
  const QString outside = UserFolder() + u"/outside"_qs;
  ASSERT_TRUE(QDir().mkpath(pictures + u"/day1"_qs));
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(WriteFileBytes(pictures + u"/a.png"_qs, QByteArray(1024, 'a')));
  ASSERT_TRUE(WriteFileBytes(pictures + u"/day1/b.png"_qs, QByteArray(125951, 'b')));
  ASSERT_TRUE(WriteFileBytes(outside + u"/keep.txt"_qs, QByteArray(10, 'k')));
  ASSERT_TRUE(QFile::link(outside, pictures + u"/linked"_qs));
  UserSetup::Instance().savePath = UserFolder() + u"/recvfiles/"_qs;
  ASSERT_TRUE(QDir().mkpath(UserSetup::Instance().savePath));

  RecordingPrompts prompts;
  QPointer<CCleanFolderDlg> cleaner = CCleanFolderDlg::OpenOrRaise();
  ASSERT_TRUE(cleaner);
  EXPECT_EQ(CCleanFolderDlg::OpenOrRaise(), cleaner.data());  // a second open raises it
  const auto line = [&](int id) { return ShownText(cleaner->ElementAt(id)); };
  EXPECT_EQ(line(CCleanFolderDlg::kReceivedLine), u"当前共有0个文件，大小为0.00字节"_qs);
  // The link counts as one entry of its own; what it names is not counted.
  const QString before = line(CCleanFolderDlg::kReceivedPicturesLine);
  EXPECT_TRUE(before.startsWith(u"当前共有3个文件，大小为"_qs)) << before.toStdString();
  EXPECT_TRUE(cleaner->ElementAt(CCleanFolderDlg::kDeleteReceivedPictures).m_bEnabled);
  EXPECT_FALSE(cleaner->ElementAt(CCleanFolderDlg::kDeleteSentPictures).m_bEnabled);
  SaveScreenshot(Grab(cleaner), u"settings-folder-cleaner"_qs);

  const QPoint button =
      cleaner->ElementAt(CCleanFolderDlg::kDeleteReceivedPictures).ClientRect().center();
  ShowActive(cleaner);
  PressMouse(cleaner, button);
  ReleaseMouse(cleaner, button);
  ASSERT_TRUE(WaitUntil([&] {
    return line(CCleanFolderDlg::kReceivedPicturesLine) == u"当前共有0个文件，大小为0.00字节"_qs;
  }));
  EXPECT_EQ(prompts.told, QStringList{u"确定要删除全部图片吗？"_qs});
  EXPECT_TRUE(QFileInfo(pictures).isDir());
  EXPECT_FALSE(QFileInfo::exists(pictures + u"/a.png"_qs));
  EXPECT_FALSE(QFileInfo(pictures + u"/linked"_qs).isSymLink());
  EXPECT_EQ(ReadFileBytes(outside + u"/keep.txt"_qs), QByteArray(10, 'k'));
  EXPECT_FALSE(cleaner->ElementAt(CCleanFolderDlg::kDeleteReceivedPictures).m_bEnabled);
  const QPoint close = cleaner->ElementAt(CCleanFolderDlg::kCloseButton).ClientRect().center();
  PressMouse(cleaner, close);
  ReleaseMouse(cleaner, close);
  ASSERT_TRUE(WaitUntil([&] { return cleaner.isNull(); }));
  EXPECT_EQ(CCleanFolderDlg::Open(), nullptr);
}

}  // namespace
