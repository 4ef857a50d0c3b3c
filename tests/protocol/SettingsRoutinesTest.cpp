// The do-not-notify list, personal settings, organisation configuration, quick replies and
// public files as the main window applies them on the user-interface thread.

#include <gtest/gtest.h>

#include "AppChannel.h"
#include "CommandNumbers.h"
#include "FriendTestSupport.h"
#include "NoHintRoutines.h"
#include "RecentStatements.h"
#include "RecordingWindow.h"
#include "ReplyRoutines.h"
#include "ReplyStatements.h"
#include "SettingsRoutines.h"

using namespace friendtests;

namespace {

using Rows = std::vector<std::vector<std::int64_t>>;

// Each test runs one sync routine against a freshly signed-in account, then checks the database
// rows, the in-memory lists and the messages that reached the recording windows.
class SyncRoutines : public ::testing::Test {
 protected:
  SyncRoutines() {
    // The notice code in wParam decides whether lParam carries a configuration record. For the two
    // organisation codes the record is taken and copied into the payload, so a test can read it
    // after the message has been handled.
    main.window().Accept(kMsgServerNotice, [](RecordedMessage& r, WPARAM w, LPARAM l) {
      if (w == kNoticeOrgConfig || w == kNoticeOrgConfigFirst) {
        r.payload = *kMsgOrgConfigNotice.Take(l);
      }
    });
    main.window().Accept(kMsgQuickRepliesChanged, [](RecordedMessage&, WPARAM, LPARAM) {});
    // The current configuration outlives a single test, and OnOrgConfig compares against it. It is
    // reset here and in the destructor so that no test starts from another test's record.
    CurrentOrgConfig() = OrgConfigRecord();
  }
  ~SyncRoutines() override {
    CurrentOrgConfig() = OrgConfigRecord();
    // Some tests register a panel that is a local of the test body. That panel is already
    // destroyed when this runs, so its handle must not stay registered for the next test.
    SetAppCenterWindowHandle({});
    SetQuickReplyWindowHandle({});
  }

  // The queue is drained first, so an empty result means that nothing was posted rather than that
  // a message is still on its way.
  std::vector<RecordedMessage> Posted() {
    EXPECT_TRUE(DrainPostQueue());
    return main.window().Messages();
  }
  // Ordering by rowid returns the rows as they were inserted, so the expected values also fix the
  // order: people first, then groups.
  Rows NoHintRows() {
    return account.Rows(u"select type,from_id,update_time from message_nohint order by rowid"_qs,
                        3);
  }

  // Members are destroyed in reverse order, so both sets of windows go before the account they
  // work with.
  SignedInAccount account;
  RecordingFriendWindows windows;
  ScopedMainWindow main;
};

// A list entry's text: its length with the terminator, then the bytes.
std::vector<std::uint8_t> Entry(const std::string& text) {
  // The length counts bytes, not characters: "x" becomes 2, 'x', 0, while the nine UTF-8 bytes of
  // a three-character Chinese text give 10.
  return Cat({U32s({static_cast<std::uint32_t>(text.size() + 1)}), Text(text, text.size() + 1)});
}

}  // namespace

TEST_F(SyncRoutines, NoHintListReplacesBothListsAndBlocksOpenWindows) {
  SetMessageNoHint(0, 0, 99, 1);  // muted before: not in the new list
  // The body reads as update time 50, two people (1002 and 1003), then one group (7). The time
  // ends up in every stored row.
  OnMessageNoHintList(MessageCopy(CMDG_NO_HINT_LIST, U32s({50, 2, 1002, 1003, 1, 7})));
  EXPECT_EQ(NoHintList(0), (std::vector<std::uint32_t>{1002, 1003}));
  EXPECT_EQ(NoHintList(1), std::vector<std::uint32_t>{7});
  EXPECT_EQ(NoHintRows(), (Rows{{0, 1002, 50}, {0, 1003, 50}, {1, 7, 50}}));
  EXPECT_EQ(windows.blocked,
            (std::vector<std::pair<int, std::uint32_t>>{{0, 1002}, {0, 1003}, {1, 7}}));

  // The last group id is missing: nothing changes at all.
  windows.blocked.clear();
  // The first body announces two groups but carries only 7, and the second stops after the time. A
  // list must be complete before anything is replaced, otherwise half a message would wipe valid
  // entries.
  OnMessageNoHintList(MessageCopy(CMDG_NO_HINT_LIST, U32s({60, 0, 2, 7})));
  OnMessageNoHintList(MessageCopy(CMDG_NO_HINT_LIST, U32s({60})));
  EXPECT_EQ(NoHintList(0).size(), 2u);
  EXPECT_EQ(NoHintRows().size(), 3u);
  EXPECT_TRUE(windows.blocked.empty());

  // Two zero counts form a complete message, unlike the cut ones above, so both lists and the
  // table are emptied.
  OnMessageNoHintList(MessageCopy(CMDG_NO_HINT_LIST, U32s({70, 0, 0})));
  EXPECT_TRUE(NoHintList(0).empty());
  EXPECT_TRUE(NoHintList(1).empty());
  EXPECT_TRUE(NoHintRows().empty());
}

TEST_F(SyncRoutines, PersonalSettingsAreStoredByTheirUpdateTime) {
  // Builds the body as update time, number of values, then the values. The count is taken from the
  // list, so a cut message has to be written out by hand.
  const auto values = [](std::uint32_t time, std::initializer_list<std::uint32_t> list) {
    return MessageCopy(CMDG_PERSONAL_SETTINGS_LIST,
                       Cat({U32s({time, static_cast<std::uint32_t>(list.size())}), U32s(list)}));
  };
  const auto settings = [&] {
    return account.Rows(
        u"select allow_temp_chat,friend_validate_type,update_time from contactset"_qs, 3);
  };
  OnPersonalSetting(values(100, {1, 2}));  // no row yet: inserted
  EXPECT_EQ(settings(), (Rows{{1, 2, 100}}));
  // The value that was not sent keeps its stored 2, yet the update time still moves on to 110.
  OnPersonalSetting(values(110, {0}));  // one value: only allow_temp_chat
  EXPECT_EQ(settings(), (Rows{{0, 2, 110}}));
  OnPersonalSetting(values(120, {1, 3, 0}));
  EXPECT_EQ(settings(), (Rows{{1, 3, 120}}));
  // Two values are announced and one follows. Neither that value nor the time 130 may be stored,
  // or the row would claim to be newer than its contents.
  OnPersonalSetting(MessageCopy(CMDG_PERSONAL_SETTINGS_LIST, U32s({130, 2, 0})));  // cut: nothing
  EXPECT_EQ(settings(), (Rows{{1, 3, 120}}));

  // Same update time: contactset is left alone, the rights are stored all the same.
  CRecordingWindow panel;
  panel.Accept(kMsgVoteEvent, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  SetAppCenterWindowHandle(panel.GetSafeHwnd());
  // The time equals the stored 120. Had the leading 0 and 1 been applied, contactset would read 0,
  // 1 instead of 1, 3. The rights row 1, 1, 0 matches the last three values.
  OnPersonalSetting(values(120, {0, 1, 0, 0, 0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(settings(), (Rows{{1, 3, 120}}));
  EXPECT_EQ(
      account.Rows(u"select vote,affiche_send,affiche_delete,update_time from contactpriv"_qs, 4),
      (Rows{{1, 1, 0, 120}}));
  // The panel hears of the vote right even though contactset was skipped, and lParam carries the
  // right itself.
  const auto vote = panel.WaitFor(kMsgVoteEvent, 7);
  ASSERT_TRUE(vote);
  EXPECT_EQ(vote->value, 1);
}

TEST_F(SyncRoutines, SettingsAnswerConfirmsTheUpdateTime) {
  // The row starts with time 5, so both outcomes can be told apart: 5 means the answer was
  // ignored, 77 that it was taken.
  account.Exec(
      u"insert into contactset(allow_temp_chat,friend_validate_type,update_time) values(1,1,5)"_qs);
  // The two answers differ only in their second number. With 0 the stored time stays, with 1 the
  // time from the answer replaces it.
  OnPersonalSettingAck(FixedCopy(CMDG_PERSONAL_SETTINGS_ANSWER, U32s({1, 0, 77}), 24));
  EXPECT_EQ(account.Rows(u"select update_time from contactset"_qs, 1), (Rows{{5}}));
  OnPersonalSettingAck(FixedCopy(CMDG_PERSONAL_SETTINGS_ANSWER, U32s({1, 1, 77}), 24));
  EXPECT_EQ(account.Rows(u"select update_time from contactset"_qs, 1), (Rows{{77}}));
}

TEST_F(SyncRoutines, OrganisationConfigurationIsKeptAsTypeTwoAndPostedOnChange) {
  // Here 300 is the update time, followed by the count and up to four values: product type,
  // organisation type, priv_q and is_circle.
  const auto config = [](std::initializer_list<std::uint32_t> list) {
    return MessageCopy(CMDG_ORG_SETTINGS,
                       Cat({U32s({300, static_cast<std::uint32_t>(list.size())}), U32s(list)}));
  };
  // The organisation type arrives as 1 but is stored and posted as 2. As the current configuration
  // is still the default one, the "first" notice code is used.
  OnOrgConfig(config({3, 1, 5, 1}));
  auto posted = main.window().WaitFor(kMsgServerNotice, kNoticeOrgConfigFirst);
  ASSERT_TRUE(posted);
  const OrgConfigRecord first = std::any_cast<OrgConfigRecord>(posted->payload);
  EXPECT_EQ(first, (OrgConfigRecord{3, 2, 5, 1, 300}));
  EXPECT_EQ(account.Rows(
                u"select product_type,org_type,priv_q,is_circle,update_time from org_conf"_qs, 5),
            (Rows{{3, 2, 5, 1, 300}}));

  // The test itself makes the posted record current, so the next message is compared with it.
  CurrentOrgConfig() = first;
  main.window().Clear();
  // Type 2 instead of 1 makes no difference, because either is kept as 2. The resulting record
  // equals the current one and no notice goes out.
  OnOrgConfig(config({3, 2, 5, 1}));
  EXPECT_TRUE(Posted().empty());
  // Values that are not sent become 0, so priv_q and is_circle drop from 5 and 1 to 0. That is a
  // change, and with a configuration already present the ordinary notice code is used.
  OnOrgConfig(config({3}));
  posted = main.window().WaitFor(kMsgServerNotice, kNoticeOrgConfig);
  ASSERT_TRUE(posted);
  EXPECT_EQ(std::any_cast<OrgConfigRecord>(posted->payload), (OrgConfigRecord{3, 2, 0, 0, 300}));
}

TEST_F(SyncRoutines, PrivateRepliesOfEveryStateAreApplied) {
  QuickReplyPhraseRecord kept;
  kept.sid = 9;
  kept.content = u"old"_qs;
  // The local row id is sent back in the message below, which is how the entry finds this row
  // although it has no sid 9 of the server's making yet.
  const std::int32_t keptId = InsertPrivateReply(kept);
  // A deleted entry is 14 bytes long; the next one starts right after it.
  OnPrivateReplies(MessageCopy(
      CMDG_PRIVATE_REPLIES, Cat({U32s({2, static_cast<std::uint32_t>(keptId), 9, 400}), U16s({1}),
                                 U32s({0, 10, 410}), U16s({0}), U32s({3}), Entry("新回复")})));
  // The deleted reply stays as a row with state 1. The second entry came with local id 0 and
  // therefore got a new row with sort 3.
  EXPECT_EQ(account.Rows(u"select sid,state,update_time,sort from private_reply order by id"_qs, 4),
            (Rows{{9, 1, 400, 0}, {10, 0, 410, 3}}));
  EXPECT_EQ(account.Text(u"select content from private_reply where sid=10"_qs),
            QStringLiteral("新回复"));
  EXPECT_TRUE(main.window().WaitFor(kMsgQuickRepliesChanged));

  // A reply changed on another device updates its row.
  main.window().Clear();
  // The local id is 0 here, so only sid 10 can identify the row. The count of 1 below shows that
  // it was updated and not inserted twice.
  OnPrivateReplies(MessageCopy(CMDG_PRIVATE_REPLIES,
                               Cat({U32s({1, 0, 10, 430}), U16s({0}), U32s({4}), Entry("改过")})));
  EXPECT_EQ(account.Rows(u"select count(*) from private_reply where sid=10"_qs, 1), (Rows{{1}}));
  EXPECT_EQ(account.Text(u"select content from private_reply where sid=10"_qs),
            QStringLiteral("改过"));
  EXPECT_TRUE(main.window().WaitFor(kMsgQuickRepliesChanged));

  // An entry cut by the end of the body: no reload.
  main.window().Clear();
  OnPrivateReplies(
      MessageCopy(CMDG_PRIVATE_REPLIES, Cat({U32s({1, 0, 11, 420}), U16s({0}), U32s({1, 50})})));
  // A message without entries changes nothing, so it must not cause a reload either.
  OnPrivateReplies(MessageCopy(CMDG_PRIVATE_REPLIES, U32s({0})));
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SyncRoutines, PublicRepliesAreUpdatedBySid) {
  // Public entries carry no local id: sid, update time, state, sort, then the text.
  const auto entry = [](std::uint32_t sid, std::uint32_t time, const std::string& text) {
    return Cat({U32s({sid, time}), U16s({0}), U32s({1}), Entry(text)});
  };
  OnPublicReplies(MessageCopy(CMDG_PUBLIC_REPLIES, Cat({U32s({1}), entry(5, 10, "first")})));
  OnPublicReplies(MessageCopy(CMDG_PUBLIC_REPLIES,
                              Cat({U32s({2}), entry(5, 20, "second"), entry(6, 20, "x")})));
  EXPECT_EQ(account.Rows(u"select sid,update_time from public_reply order by id"_qs, 2),
            (Rows{{5, 20}, {6, 20}}));
  EXPECT_EQ(account.Text(u"select content from public_reply where sid=5"_qs), u"second"_qs);
  // An entry with state 1 ends right after the state, without sort or text, so this ten-byte entry
  // is complete.
  OnPublicReplies(MessageCopy(CMDG_PUBLIC_REPLIES, Cat({U32s({1, 6, 30}), U16s({1})})));
  EXPECT_EQ(account.Rows(u"select state from public_reply where sid=6"_qs, 1), (Rows{{1}}));
}

TEST_F(SyncRoutines, NewPublicFilesAreDownloadedUnderTheirConfinedName) {
  // Fields in order: file id, update time 10, state 0, type, a zero, size 1234 and the name. Type
  // 1 is a picture, type 0 another file.
  const auto file = [](std::uint32_t id, std::uint32_t type, const std::string& name) {
    return Cat({U32s({id, 10}), U16s({0}), U32s({type, 0, 1234}), Entry(name)});
  };
  // Dropping the last path component of the database file leaves its folder, and the downloads
  // belong in "public" beside it.
  const QString folder = account.MainDb().section(u'/', 0, -2) + u"/public/"_qs;
  OnPublicFiles(MessageCopy(CMDG_PUBLIC_FILES,
                            Cat({U32s({4}), file(1, 1, "pic.png"), file(2, 0, "report.pdf"),
                                 file(3, 0, "../../evil.sh"), file(4, 0, "a/b")})));
  // The picture goes to the attachment queue and the file table, the other file to the
  // offline-file server.
  EXPECT_EQ(windows.attachments.queued, (std::vector<AttachmentItem>{{0, 1, 1, folder + u"1"_qs}}));
  // A picture is saved under its bare id, so its name from the server plays no part in the path.
  EXPECT_EQ(windows.attachments.recorded, QStringList{folder + u"1|1|0|0|"_qs});
  OfflineFileTask report;
  report.fileId = 2;
  report.size = 1234;
  report.localPath = folder + u"2_report.pdf"_qs;
  // Exactly one task is expected. The names containing a slash start no download, although their
  // rows are stored with the others below.
  EXPECT_EQ(windows.files, std::vector<OfflineFileTask>{report});
  EXPECT_EQ(account.Rows(u"select fileid from public_file order by id"_qs, 1),
            (Rows{{1}, {2}, {3}, {4}}));

  // A known file is updated, not fetched again.
  windows.files.clear();
  OnPublicFiles(MessageCopy(CMDG_PUBLIC_FILES, Cat({U32s({1}), file(2, 0, "report-v2.pdf")})));
  EXPECT_TRUE(windows.files.empty());
  EXPECT_EQ(account.Text(u"select filename from public_file where fileid=2"_qs),
            u"report-v2.pdf"_qs);
}

TEST_F(SyncRoutines, OwnReplyAnswersStoreTheSidAndReportRefusals) {
  QuickReplyPhraseRecord reply;
  reply.content = u"mine"_qs;
  const std::int32_t id = InsertPrivateReply(reply);
  CRecordingWindow panel;
  panel.Accept(kMsgQuickReplyAddFailed, [](RecordedMessage& r, WPARAM, LPARAM l) { r.value = l; });
  SetQuickReplyWindowHandle(panel.GetSafeHwnd());
  // The answer holds the local id, the sid 33, the result and the update time. Result 2 is a
  // refusal, and the panel receives that number.
  OnAddMyReplyAck(
      FixedCopy(CMDG_REPLY_ADD_ANSWER, U32s({1, static_cast<std::uint32_t>(id), 33, 2, 500}), 36));
  const auto refused = panel.WaitFor(kMsgQuickReplyAddFailed, 2);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->value, 2);
  // A refused reply would never show without its sid: its row is gone.
  EXPECT_EQ(account.Rows(u"select sid,update_time from private_reply"_qs, 2), Rows{});
  EXPECT_EQ(main.window().Count(kMsgQuickRepliesChanged), 0u);

  // The first row was removed, so the reply is inserted again under its own id. Result 0 accepts
  // it and stores sid 34.
  const std::int32_t accepted = InsertPrivateReply(reply);
  OnAddMyReplyAck(FixedCopy(CMDG_REPLY_ADD_ANSWER,
                            U32s({1, static_cast<std::uint32_t>(accepted), 34, 0, 501}), 36));
  EXPECT_TRUE(main.window().WaitFor(kMsgQuickRepliesChanged));
  EXPECT_EQ(account.Rows(u"select sid from private_reply"_qs, 1), (Rows{{34}}));

  main.window().Clear();
  // The third number is the result: 1 leaves the window alone, 0 makes it reload.
  OnMyReplyChanged(FixedCopy(CMDG_REPLY_MODIFY_ANSWER, U32s({1, 0, 1, 9}), 36));
  EXPECT_TRUE(Posted().empty());
  OnMyReplyChanged(FixedCopy(CMDG_REPLY_MODIFY_ANSWER, U32s({1, 0, 0, 9}), 36));
  EXPECT_TRUE(main.window().WaitFor(kMsgQuickRepliesChanged));
}
