/*
 * Connects four window messages to the feed controller and to the callbacks of the main window.
 * Page actions all arrive under one message number, and OnPageAction picks by the code in wParam
 * how lParam is read: as a plain sid or as a record to take over. Deletions pass through the
 * host's question first, and unread messages only update a tab's count and caption.
 */
#include "FeedActions.h"

#include <array>

#include "FeedAnswers.h"
#include "FeedController.h"
#include "FeedMessages.h"
#include "PageCommand.h"

namespace {

constexpr std::array<int, 2> kCountShownUpTo = {20, 99};
const QString kDeleteItemQuestion = QStringLiteral("您确定要删除该条动态吗？");
constexpr int kMainWindowOwner = 0;
constexpr int kDetailOwner = 1;
constexpr WPARAM kNewHomeItem = 5;
constexpr WPARAM kNewNotice = 6;

// Three record types share one message number, so the action code must select the matching one
// before Take is called; another choice would read the record as the wrong type.
const Msg<FeedCommentRequest> kMsgFeedCommentRecord{kMsgFeedComments};
const Msg<FeedPost> kMsgFeedForwardRecord{kMsgFeedComments};
const Msg<PageCommand> kMsgFeedPicturesRecord{kMsgFeedComments};

}  // namespace

// Any view other than 0 counts as related. Home gives "首页(20)" for 20 and "首页(new)" for 21;
// related gives "与我相关(100)" never, but "与我相关(99+)".
QString FeedUnreadCaption(int view, int count) {
  const int index = view == 0 ? 0 : 1;
  const QString label = index == 0 ? QStringLiteral("首页") : QStringLiteral("与我相关");
  if (count <= 0) return label;
  const QString shown = count <= kCountShownUpTo[index] ? QString::number(count)
                        : index == 0                    ? QStringLiteral("new")
                                                        : QStringLiteral("99+");
  return QStringLiteral("%1(%2)").arg(label, shown);
}

FeedActions::FeedActions(FeedController& controller, Host host, MessageRoutes& routes)
    : m_controller(controller), m_host(std::move(host)), m_routes(routes) {
  m_routes.On(kMsgFeedLike, [this](WPARAM, LPARAM sid) {
    m_controller.StoreOwnLike(static_cast<std::int32_t>(sid));
  });
  m_routes.On(kMsgFeedDelete, [this](WPARAM, LPARAM sid) {
    if (m_host.ask(kDeleteItemQuestion, kMainWindowOwner) == 1)
      m_controller.RequestFeedDelete(static_cast<std::int32_t>(sid));
  });
  m_routes.On(kMsgFeedComments, [this](WPARAM code, LPARAM lParam) { OnPageAction(code, lParam); });
  m_routes.On(kMsgFeedUnread, [this](WPARAM kind, LPARAM) { OnUnread(kind); });
}

void FeedActions::OnPageAction(WPARAM code, LPARAM lParam) {
  switch (static_cast<int>(code)) {
    case kFeedActionComment:
    case kFeedActionReply:
      if (std::unique_ptr<FeedCommentRequest> request = kMsgFeedCommentRecord.Take(lParam))
        m_controller.CommentFromPage(std::move(*request), static_cast<int>(code),
                                     m_host.candidates());
      break;
    case kFeedActionDeleteComment:
      if (m_host.ask(QStringLiteral("您确定要删除该条评论吗？"), kDetailOwner) == 1)
        m_controller.RequestCommentDelete(static_cast<std::int32_t>(lParam));
      break;
    case kFeedActionForward:
      if (std::unique_ptr<FeedPost> post = kMsgFeedForwardRecord.Take(lParam))
        m_controller.ForwardFromPage(std::move(*post), m_host.candidates());
      break;
    case kFeedActionDeleteFromDetail:
      if (m_host.ask(kDeleteItemQuestion, kDetailOwner) == 1) {
        m_controller.RequestFeedDelete(static_cast<std::int32_t>(lParam));
        m_host.hideDetail();
      }
      break;
    case kFeedActionUnlike:
      m_controller.RequestUnlike(static_cast<std::int32_t>(lParam));
      break;
    case kFeedActionShowPictures:
      // The record is taken before the callback is tested, so it is freed even when no picture
      // viewer is set.
      if (std::unique_ptr<PageCommand> pictures = kMsgFeedPicturesRecord.Take(lParam);
          pictures && m_host.showPictures)
        m_host.showPictures(pictures->pictureIndex, pictures->pictureNames);
      break;
    default:
      break;
  }
}

// The tabs hold the count, so it is read, raised by one and handed back.
void FeedActions::OnUnread(WPARAM kind) {
  if (kind != kNewHomeItem && kind != kNewNotice) return;
  const int view = kind == kNewHomeItem ? 0 : 1;
  const int count = m_host.unread(view) + 1;
  m_host.showUnread(view, count, FeedUnreadCaption(view, count));
}
