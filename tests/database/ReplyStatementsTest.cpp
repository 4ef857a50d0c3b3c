/*
 * Exercises the statements that store quick replies and their files, on the database the fixture
 * provides. Each test inserts records, reads them back by key and as a list, rewrites their text,
 * then sets state to 1, which takes a record off the list. The expected counts rely on tables that
 * start empty.
 */
#include <gtest/gtest.h>

#include "ReplyStatements.h"
#include "StatementFixture.h"

namespace {

using ReplyStatementsTest = StatementFixture;

TEST_F(ReplyStatementsTest, PrivateRepliesAreUniqueBySid) {
  QuickReplyPhraseRecord reply;
  reply.sid = 7;
  reply.content = u"好的'OK'"_qs;
  EXPECT_GT(InsertPrivateReply(reply), 0);
  EXPECT_EQ(InsertPrivateReply(reply), 0);
  reply.sid = 0;
  // Zero is exempt from the uniqueness of sid, so both inserts succeed and the count is 1 + 2 = 3.
  EXPECT_GT(InsertPrivateReply(reply), 0);
  EXPECT_GT(InsertPrivateReply(reply), 0);
  EXPECT_EQ(QueryInt(u"select count(*) from private_reply"_qs), 3);

  std::vector<QuickReplyPhraseRecord> shown;
  GetPrivateReplies(shown);  // unconfirmed replies (sid 0) are not listed
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].content, u"好的'OK'"_qs);

  QuickReplyPhraseRecord stored = shown[0];
  for (const QString& text : SampleTexts()) {
    stored.content = text;
    UpdatePrivateReply(stored);
    QuickReplyPhraseRecord read;
    ASSERT_TRUE(GetPrivateReplyById(read, stored.id));
    EXPECT_EQ(read.content, text);
  }
  stored.state = 1;
  EXPECT_TRUE(SetPrivateReplyState(stored));
  shown.clear();
  GetPrivateReplies(shown);
  EXPECT_TRUE(shown.empty());
  QuickReplyPhraseRecord none;
  EXPECT_FALSE(GetPrivateReplyBySid(none, 12345));
}

TEST_F(ReplyStatementsTest, PublicRepliesAreAddressedBySid) {
  // Inserted as 3, 2, 1 so that the ascending list expected below cannot come from insertion
  // order.
  for (int sid = 3; sid >= 1; --sid) {
    QuickReplyPhraseRecord reply;
    reply.sid = sid;
    reply.sort = sid;
    reply.content = u"reply "_qs + QString::number(sid);
    EXPECT_GT(InsertPublicReply(reply), 0);
  }
  QuickReplyPhraseRecord reply;
  ASSERT_TRUE(GetPublicReplyBySid(reply, 2));
  reply.content = SampleTexts()[1];
  UpdatePublicReply(reply);
  reply.sid = 0;  // no row to address: nothing happens
  reply.content = u"lost"_qs;
  UpdatePublicReply(reply);
  // Reading the row again also puts sid back to 2, which the state change below needs to address
  // it.
  ASSERT_TRUE(GetPublicReplyBySid(reply, 2));
  EXPECT_EQ(reply.content, SampleTexts()[1]);
  reply.state = 1;
  EXPECT_TRUE(SetPublicReplyState(reply));
  std::vector<QuickReplyPhraseRecord> shown;
  GetPublicReplies(shown);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].sid, 1);
  EXPECT_EQ(shown[1].sid, 3);
}

TEST_F(ReplyStatementsTest, PublicFilesRoundTrip) {
  std::int32_t fileId = 1;
  for (const QString& text : SampleTexts()) {
    QuickReplyGroupRecord file;
    file.fileid = fileId;
    file.filename = text;
    file.filesize = 1000;
    // Positions fall as ids rise: file 1 gets 9 and file 5 gets 5, so a list ordered by id would
    // start with the wrong file.
    file.sort = 10 - fileId;
    EXPECT_GT(InsertPublicFile(file), 0);
    QuickReplyGroupRecord read;
    ASSERT_TRUE(GetPublicFile(read, fileId));
    EXPECT_EQ(read.filename, text);
    ++fileId;
  }
  QuickReplyGroupRecord file;
  ASSERT_TRUE(GetPublicFile(file, 2));
  file.filename = u"新文件's.doc"_qs;
  UpdatePublicFile(file);
  file.state = 1;
  EXPECT_TRUE(SetPublicFileState(file));
  std::vector<QuickReplyGroupRecord> files;
  GetPublicFiles(files);
  ASSERT_EQ(files.size(), SampleTexts().size() - 1);
  EXPECT_EQ(files.front().fileid, 5);  // by position
  // State 1 hides the file from the list only; a lookup by id still finds it, with its new name.
  ASSERT_TRUE(GetPublicFile(file, 2));
  EXPECT_EQ(file.filename, u"新文件's.doc"_qs);
  QuickReplyGroupRecord none;
  EXPECT_FALSE(GetPublicFile(none, 99));
}

}  // namespace
