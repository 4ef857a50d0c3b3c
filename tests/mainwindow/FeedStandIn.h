/*
 * Turns the calls and messages meant for the activity feed into lines under "activity feed" in the
 * CallRecorder, where a test compares them. Calls arrive through the two interfaces, messages
 * through the routes that the constructor sets up. No request is sent and no window opens.
 */
#pragma once
// The recording stand-in of the activity feed (CallRecorder.h), whose library lies above the
// main window: what the main window and the feed answers ask of it, and the feed's messages
// (routed to it while it lives).

#include "CallRecorder.h"
#include "FeedAnswerCalls.h"
#include "FeedAnswers.h"
#include "FeedCalls.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"

class FeedStandIn final : public FeedCalls, public FeedAnswerCalls {
 public:
  FeedStandIn() {
    // The two key messages carry a list in lParam, so they need a handler that unpacks it; the
    // family below is recorded with its raw parameters.
    m_routes.OnFamily({kMsgFeedUpdateKeys, kMsgFeedInfoKeys}, [](UINT message, WPARAM,
                                                                 LPARAM lParam) {
      const Msg<std::vector<FeedInfoKey>> keysMessage{message};
      // When Take yields no list, the message leaves no line at all.
      if (const auto keys = keysMessage.Take(lParam))
        Record(QStringLiteral("show %1 feed items of message %2").arg(keys->size()).arg(message));
    });
    m_routes.OnFamily(
        {kMsgFeedClick, kMsgFeedPersonalPage, kMsgFeedItem, kMsgFeedLike, kMsgFeedDelete,
         kMsgFeedComments, kMsgFeedQueryDone, kMsgFeedQueryStart, kMsgFeedUnread, kMsgFeedOwnPage},
        [](UINT message, WPARAM wParam, LPARAM lParam) {
          Record(QStringLiteral("handle feed message %1 (%2, %3)")
                     .arg(message)
                     .arg(wParam)
                     .arg(lParam));
        });
  }
  void RequestFeedPage(const FeedPageRequest& request) override {
    Record(QStringLiteral("ask for feed page kind %1 from %2, %3 items")
               .arg(request.kind)
               .arg(request.start)
               .arg(request.count));
  }
  void OnFeedPublished(std::uint32_t transid, std::uint32_t errcode, std::int32_t sid) override {
    Record(QStringLiteral("confirm the own post %1 (error %2, sid %3)")
               .arg(transid)
               .arg(errcode)
               .arg(sid));
  }
  void MarkFeedDeleted(std::int32_t sid) override {
    Record(QStringLiteral("mark post %1 deleted").arg(sid));
  }
  // Returns 0 whatever the error code, and leaves the last two parameters out of the line.
  std::int32_t OnCommentAnswer(std::uint32_t errcode, std::int32_t commentSid, std::uint32_t,
                               std::int32_t) override {
    Record(QStringLiteral("confirm comment %1 (error %2)").arg(commentSid).arg(errcode));
    return 0;
  }
  void OnLikeAnswer(std::uint32_t errcode, std::uint16_t, std::uint32_t, std::int32_t sid,
                    std::int32_t) override {
    Record(QStringLiteral("confirm the like of post %1 (error %2)").arg(sid).arg(errcode));
  }
  // The two-argument arg fills both places in one pass, so a "%2" inside the text is not replaced
  // by the title.
  void ShowMessageBox(const QString& title, const QString& text) override {
    Record(QStringLiteral("show the message \"%1\" titled \"%2\"").arg(text, title));
  }

  void OpenFeedPublish() override { Record(u"open the feed publishing window"); }
  void HideFeedWindows() override { Record(u"hide the feed windows"); }

 private:
  // Static, so that the route handlers, which capture nothing, can call it.
  static void Record(QStringView what) { CallRecorder::Record(u"activity feed", what); }

  MessageRouteSet m_routes;
};
