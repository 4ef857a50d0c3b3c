// The votes window's comments page in the real browser control: a vote's comments are shown as
// their users typed them, markup included as text, and a comment stored later is appended once.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "BrowserControl.h"
#include "ConnectionValues.h"
#include "HtmlDialogEx.h"
#include "ProgramModule.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"
#include "VoteAnswers.h"
#include "VoteDlg.h"
#include "VoteHost.h"
#include "VoteShowDlg.h"
#include "VoteStatements.h"
#include "database/SignedInAccount.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kPageWaitMs = 30000;
constexpr std::int32_t kAlice = 1001;

// Answers the window with fixed values and drops whatever it queues, so the comments in this test
// come from StoreComment alone.
class SilentVoteHost final : public VoteHost {
 public:
  // A fixed clock, 10,000 seconds before the vote's closetime of 1'700'010'000, so by this time
  // the vote has not yet closed.
  std::int64_t Now() override { return 1'700'000'000; }
  void Tell(QWidget*, const QString&, int, const QString&) override {}
  bool Confirm(QWidget*, const QString&) override { return false; }
  std::optional<std::vector<std::int32_t>> PickParticipants(
      const std::vector<std::int32_t>&) override {
    return std::nullopt;
  }
  void QueueNewVote(const std::vector<VoteOptionRecord>&, const VoteRecord&,
                    std::uint32_t) override {}
  void QueueCastVote(const std::vector<std::int32_t>&, std::int32_t) override {}
  void QueueDeleteVote(std::int32_t) override {}
  void QueueVoteComment(const VoteCommentRecord&) override {}
};

// Writes straight to the database and tells no window, so a caller with a window already open must
// send the notice itself. The sid of 9 has to match the vote's, as that ties the comment to it.
void StoreComment(std::int32_t id, const QString& text) {
  VoteCommentRecord comment;
  comment.sid = 9;
  comment.commentid = id;
  comment.contactid = 1002;
  comment.update_time = 1'700'000'000;
  comment.comment = text;
  ASSERT_GT(InsertVoteComment(comment), 0);
}

TEST(VoteCommentsPage, CommentsAreShownAsTypedAndEachOnce) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  ProgramModule::SetFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u"/Pelquardo"_qs);
  OwnUserId = kAlice;
  VoteRecord vote;
  vote.sid = 9;
  vote.contactid = 1002;
  vote.partner = u"1002,1001"_qs;
  vote.subject = u"聚餐"_qs;
  vote.type = 1;
  vote.closetime = 1'700'010'000;
  ASSERT_GT(InsertVote(vote), 0);
  // Stored before the window exists, so this one arrives with the page's first filling and not
  // through a notice.
  StoreComment(1, u"<b>bold?</b> & <script>x()</script>"_qs);

  SilentVoteHost host;
  CVoteDlg window(host, kAlice);
  window.Create();
  // The host makes its browser control when it is first shown, so Browser() is asked for only
  // after this.
  ShowActive(&window);
  CHtmlDialogEx* page = window.Detail()->CommentsPage();
  ASSERT_NE(page->Browser(), nullptr);
  // Turns the script's callback into a return value by waiting for it; a timeout fails the test
  // and gives an empty QVariant.
  const auto read = [&](const QString& script) {
    std::optional<QVariant> result;
    page->Browser()->RunOwnScript(script, [&](const QVariant& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, kPageWaitMs));
    return result.value_or(QVariant());
  };
  // The page shows every blank as a fixed one.
  const QString text =
      u"(document.getElementById('main') || {innerText: ''}).innerText.replace(/\\u00a0/g, ' ')"_qs;
  // Polled because the page fills in its own time; until "main" exists the script yields an empty
  // string and the wait goes on.
  ASSERT_TRUE(WaitUntil(
      [&] { return read(text).toString().contains(u"<b>bold?</b> & <script>x()</script>"_qs); },
      kPageWaitMs));
  // The tags typed in the comment must not have become elements.
  EXPECT_EQ(read(u"document.querySelectorAll('#main b, #main script').length"_qs).toInt(), 0);

  StoreComment(2, u"第二条"_qs);
  // Sent twice for one new comment: the second must append nothing, so the count below is 2, not
  // 3.
  window.OnNotice(kVoteCommentsChanged, 0);
  window.OnNotice(kVoteCommentsChanged, 0);
  ASSERT_TRUE(WaitUntil([&] { return read(text).toString().contains(u"第二条"_qs); }, kPageWaitMs));
  EXPECT_EQ(read(u"document.querySelectorAll('#main .neirong').length"_qs).toInt(), 2);
  // The page's own styles stay when the skin's scroll-bar style replaces the one of "html {".
  EXPECT_EQ(read(u"getComputedStyle(document.querySelector('#main .date')).cssFloat"_qs).toString(),
            u"right"_qs);
  SaveScreenshot(Grab(&window), u"VotesWindow-comments-page"_qs);
  // The id is global to the process, so it is cleared for the tests that follow.
  OwnUserId = 0;
}

}  // namespace
