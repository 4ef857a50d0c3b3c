/*
 * Fills an embedded HTML page with feed items, related notices or one item's detail, and paints a
 * one-line text in its place while that page is hidden. The list functions read a batch from the
 * store, move the progress kept in the shared FeedPages() state, render fragments and insert them
 * into the host. The detail page goes another way: OpenFeedPage starts a timer whose tick runs
 * ShowFeedPage, which writes a file and navigates the host to it. Likes and pictures arrive later
 * as window messages and patch single elements in place.
 */
#include "DongTaiShowDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "FeedDetailPage.h"
#include "FeedFragments.h"
#include "FeedItemView.h"
#include "FeedLinks.h"
#include "FeedMessages.h"
#include "FeedPageState.h"
#include "FeedPictureWindows.h"
#include "FeedStore.h"
#include "FeedSummaries.h"
#include "HtmlDialogEx.h"

namespace {

const QString kNothingToShow = QStringLiteral("暂无动态");
const QString kLoading = QStringLiteral("页面加载中...");
// The detail page is rendered this long after it was asked for.
constexpr UINT_PTR kPageTimer = 2;
constexpr UINT kPageDelayMs = 50;

// Any kind other than home and related falls through to the personal page's file. The detail kind
// must not ask here, because its page is written at run time; the constructor skips the call for
// it.
QString PageFile(int kind) {
  switch (kind) {
    case CDongTaiShowDlg::kHome:
      return AppPaths::ProgramPath(QStringLiteral("kivtpl/shouye.html"));
    case CDongTaiShowDlg::kRelated:
      return AppPaths::ProgramPath(QStringLiteral("kivtpl/related.html"));
    default:
      return AppPaths::ProgramPath(QStringLiteral("kivtpl/gerenzhuye.html"));
  }
}

QString LikeIcon(bool liked) {
  return HtmlFileAttribute(AppPaths::ProgramPath(liked
                                                     ? QStringLiteral("kivtpl/images/z_01-hui.gif")
                                                     : QStringLiteral("kivtpl/images/z_01.gif")));
}

}  // namespace

// The context is kept by reference, so it has to outlive the window.
CDongTaiShowDlg::CDongTaiShowDlg(QWidget* parent, int kind, HWND commandTarget,
                                 const FeedPageContext& context, std::function<int()> homeUnread)
    : CExDialog(parent), m_kind(kind), m_context(context), m_homeUnread(std::move(homeUnread)) {
  m_host = new CHtmlDialogEx(this, commandTarget);
  m_host->SetPageKind(kind);
  m_host->SetKeyKind(kind);
  m_host->setGeometry(rect());
  m_host->hide();
  if (kind != kDetail) m_host->Navigate(PageFile(kind));
  // Notice() reads this flag only for these two kinds. The home page derives its text from
  // m_noItems, which starts false, so it reports loading until ShowHomeFeed finds nothing.
  m_loading = kind == kRelated || kind == kDetail;
  RegisterFeedPictureWindow(GetSafeHwnd());
}

CDongTaiShowDlg::~CDongTaiShowDlg() {
  UnregisterFeedPictureWindow(GetSafeHwnd());
}

// The host's hidden state decides whether there is a text at all, so code that changes m_loading
// or m_noItems while the host stays hidden must also repaint.
QString CDongTaiShowDlg::Notice() const {
  if (!m_host->isHidden()) return QString();
  switch (m_kind) {
    case kHome:
      return m_noItems ? kNothingToShow : kLoading;
    case kRelated:
    case kDetail:
      return m_loading ? kLoading : kNothingToShow;
    default:
      return QString();
  }
}

// The repaint is needed because DrawDialog paints the notice or leaves it out according to the
// host's visibility.
void CDongTaiShowDlg::ShowHost(bool shown) {
  m_host->setVisible(shown);
  update();
}

QString CDongTaiShowDlg::RenderItem(const FeedItem& item) {
  const FeedListState entry = BuildFeedItemView(item, m_context);
  FeedListState source;
  // A lookup that found nothing is recognised by the sid not matching; the source then stays
  // default-constructed and is passed to the renderer like that.
  if (entry.forward && item.source_sid != 0) {
    FeedItem stored;
    GetFeedBySid(stored, item.source_sid);
    if (stored.sid == item.source_sid) source = BuildFeedItemView(stored, m_context);
  }
  return RenderFeedItem(entry, source,
                        m_kind == kHome ? FeedListKind::Home : FeedListKind::Personal, m_context);
}

// The start position is the number of items listed plus the unread ones: with 20 listed and 3
// unread, the next batch starts at 23, since the 3 new items have pushed the listed ones down. An
// empty batch shows the notice only if nothing was ever listed; otherwise the page stays as it is.
void CDongTaiShowDlg::ShowHomeFeed() {
  std::vector<FeedItem> items;
  GetFeedPage(items, FeedPages().homeShown + m_homeUnread());
  FeedPages().homeShown += static_cast<int>(items.size());
  if (items.empty()) {
    if (FeedPages().homeShown == 0) {
      m_host->ClearBody();
      m_noItems = true;
      ShowHost(false);
    }
    return;
  }
  // The count already includes this batch, so it equals the batch size only when nothing was
  // listed before: 10 after a batch of 10 is a first page, 20 after a batch of 10 is not.
  m_noItems = false;
  // The first page replaces what the page showed.
  if (FeedPages().homeShown <= kFeedPageSize &&
      FeedPages().homeShown == static_cast<int>(items.size()))
    m_host->ClearBody();
  for (const FeedItem& item : items)
    m_host->InsertAdjacentHtml(QString(), RenderItem(item));
  ShowHost(true);
}

void CDongTaiShowDlg::AppendFeedItems(std::int32_t contactId) {
  FeedPageState& pages = FeedPages();
  std::vector<FeedItem> items;
  GetContactFeedPage(contactId, pages.personalShown + m_homeUnread(), pages.personalSearch, items);
  pages.personalShown += static_cast<int>(items.size());
  if (contactId == 0) return;
  const bool firstPage =
      pages.personalShown <= kFeedPageSize && pages.personalShown == static_cast<int>(items.size());
  // An empty batch after earlier ones means the end of the list, so the page is left alone. An
  // empty first batch goes on, to get the header and the line saying there is nothing.
  if (items.empty() && pages.personalShown != 0) return;
  // The clear has to come before the header, and the header before the items, as each insert adds
  // to what the body holds.
  if (items.empty() || firstPage) {
    m_host->ClearBody();
    m_host->InsertAdjacentHtml(QString(), RenderFriendFeedHeader(contactId));
  }
  if (items.empty())
    m_host->InsertAdjacentHtml(QString(), QStringLiteral("<p align=\"center\">没有动态</p>\r\n"));
  for (const FeedItem& item : items)
    m_host->InsertAdjacentHtml(QString(), RenderItem(item));
  if (!pages.personalSearch.isEmpty())
    m_host->CallScriptFunction(QStringLiteral("setcontent3"), {pages.personalSearch});
  ShowHost(true);
}

// relatedSize is the number of notices wanted, with 0 standing for the default. When it equals the
// number already shown nothing is rewritten, which is why ResetShownNotices sets that number to 0
// to force a new listing.
void CDongTaiShowDlg::ShowRelatedMessages() {
  FeedPageState& pages = FeedPages();
  m_loading = true;
  if (pages.relatedSize == 0) pages.relatedSize = FeedPageState::kDefaultRelatedSize;
  if (pages.relatedSize == m_shownNotices) {
    m_loading = false;
    if (m_host->isHidden()) update();
    return;
  }
  const int asked = pages.relatedSize;
  pages.relatedSize = std::min(pages.relatedSize, FeedPageState::kMaxRelatedSize);
  std::vector<FeedMessage> rows;
  GetFeedMessagePage(rows, asked);
  std::vector<FeedNotice> notices;
  for (const FeedMessage& row : rows) {
    FeedNotice notice{row.type,        row.dongtai_sid, row.comment_sid, row.fromid,
                      row.update_time, QString(),       QString()};
    // Type 5 takes both texts from the comment alone. Other types need the item's summary and are
    // dropped without it, so fewer notices than rows can result.
    if (row.type == 5) {
      GetReplySummary(row.comment_sid, notice.extra, notice.summary);
    } else {
      if (!GetFeedSummary(row.dongtai_sid, notice.summary)) continue;
      GetCommentSummary(row.comment_sid, notice.extra);
    }
    notices.push_back(std::move(notice));
  }
  if (notices.empty()) {
    // Zero makes the next call start from the default size again.
    pages.relatedSize = 0;
    m_host->ClearBody();
    m_loading = false;
    ShowHost(false);
    return;
  }
  // The size shrinks to what could be listed. With 20 asked for and 7 usable it becomes 7, which
  // matches m_shownNotices as set below, so a repeated call returns early.
  pages.relatedSize = std::min(pages.relatedSize, static_cast<int>(notices.size()));
  const int shown = static_cast<int>(notices.size());
  // Notice i takes the place of element "releate_i" when the page has one; later ones go.
  for (int i = 1; i <= shown; ++i) {
    // Element ids count from 1 while the vector counts from 0. The callback holds its own copy of
    // the HTML, so it does not depend on this loop's variable.
    const QString id = QStringLiteral("releate_%1").arg(i);
    const QString html = RenderFeedMessageItem(notices[i - 1], i, m_context);
    m_host->SetOuterHtml(QString(), id, html, [this, html](bool found) {
      if (!found) m_host->InsertAdjacentHtml(QString(), html);
    });
  }
  const int before = m_shownNotices;
  // If 10 notices were shown and 7 are now, this removes releate_8 to releate_10.
  for (int i = shown + 1; i <= before; ++i)
    m_host->RemoveElement(QString(), QStringLiteral("releate_%1").arg(i));
  m_shownNotices = shown;
  m_loading = false;
  ShowHost(true);
}

// The check must follow the removal, so that taking away the last item counts as an empty page.
void CDongTaiShowDlg::RemoveFeedElement(const QString& elementId) {
  m_host->RemoveElement(QString(), elementId);
  m_host->CheckBodyEmpty();
}

// The request is kept in members because the timer brings back only its id. CurrentItemSid
// therefore names the new item before its page is rendered.
void CDongTaiShowDlg::OpenFeedPage(std::int32_t itemSid, int discussId, int mode) {
  m_itemSid = itemSid;
  m_discussId = discussId;
  m_pageMode = mode == 0 ? 1 : mode;
  // Restarting the timer is what merges requests: with calls at 0 and 30 ms, one render follows at
  // about 80 ms, for the second.
  KillTimer(kPageTimer);
  SetTimer(kPageTimer, kPageDelayMs);
  m_pagePending = true;
  m_loading = true;
  ShowHost(false);
}

void CDongTaiShowDlg::OnTimer(UINT_PTR id) {
  if (id != kPageTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // ShowFeedPage kills the timer first, which turns a repeating timer into a single shot.
  ShowFeedPage(m_itemSid, m_discussId, m_pageMode);
}

bool CDongTaiShowDlg::ShowFeedPage(std::int32_t itemSid, int discussId, int mode) {
  KillTimer(kPageTimer);
  m_pagePending = false;
  m_itemSid = itemSid;
  m_discussId = discussId;
  m_pageMode = mode == 0 ? 1 : mode;
  m_loading = true;
  ShowHost(false);
  FeedPageRecord record;
  RenderFeedItemDetail(itemSid, m_context.ownId, record);
  if (record.sid != itemSid) {
    // Nothing stored for the item (yet): the view says so.
    m_loading = false;
    update();
    return false;
  }
  const QString path = FeedDetailPagePath();
  // On failure m_loading is still true and the host still hidden, so the loading text stays
  // painted.
  if (!RenderFeedPage(record, path, m_pageMode, false, m_context)) return false;
  ++m_pageRenders;
  m_host->Navigate(path);
  m_loading = false;
  ShowHost(true);
  return true;
}

// The count is read afresh from the store, so the store must be updated before the message is
// sent. Each branch replaces one link with its opposite, whose id the next change looks for. After
// an unlike a count of 0 is left blank, while 3 is printed as 3.
void CDongTaiShowDlg::OnLikeChanged(WPARAM command, std::int32_t itemSid) {
  std::int32_t likes = 0;
  CountLikes(likes, itemSid);
  const QString item = QString::number(itemSid);
  if (command == 30019) {
    m_host->SetOuterHtml(
        item, QStringLiteral("addgood"),
        QStringLiteral("<a href=\"\" onclick=\"donothing();return false\"  title=\"取消赞\"   "
                       "ID=\"delzan\" > <img src=\"%1\" width=\"16\" height=\"16\" "
                       "ID=\"delzan\"/>%2</a>")
            .arg(LikeIcon(true))
            .arg(likes));
  } else if (command == 30020) {
    m_host->SetOuterHtml(
        item, QStringLiteral("delzan"),
        QStringLiteral("<a href=\"\" title=\"赞\" onclick=\"donothing();return false\" "
                       "id=\"addgood\"><img src=\"%1\" width=\"16\" height=\"16\" "
                       "id=\"addgood\"/>%2</a>")
            .arg(LikeIcon(false), likes == 0 ? QString() : QString::number(likes)));
  }
}

void CDongTaiShowDlg::OnPictureArrived(const QString& path) {
  // A path ending in "/a.jpg" gives "a.jpg"; without a slash lastIndexOf returns -1 and the whole
  // string is kept.
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  // The detail page names each picture by its file name.
  if (m_kind == kDetail) {
    if (m_itemSid != 0) m_host->SetPictureSource(QString(), name, path);
    return;
  }
  // Every feed window is told; the slots stay for the others, each finding its own elements.
  const auto waiting = FeedPages().pictureSlots.find(name);
  // A name with no entry has no list element waiting for it.
  if (waiting == FeedPages().pictureSlots.end()) return;
  for (const QString& element : waiting->second)
    m_host->SetPictureSource(QString(), element, path);
}

LRESULT CDongTaiShowDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgFeedPictureFetched.id) {
    // Take hands the string to a unique_ptr, which frees it once the picture has been placed.
    if (std::unique_ptr<QString> path = kMsgFeedPictureFetched.Take(lParam))
      OnPictureArrived(*path);
    return 0;
  }
  if (message == kMsgFeedLikeConfirmed) {
    OnLikeChanged(wParam, static_cast<std::int32_t>(lParam));
    return 0;
  }
  return CExDialog::WindowProc(message, wParam, lParam);
}

void CDongTaiShowDlg::DrawDialog(QPainter* dc) {
  CExDialog::DrawDialog(dc);
  const QString notice = Notice();
  if (notice.isEmpty()) return;
  dc->setPen(QColor(13, 13, 9));
  dc->setFont(font());
  // A strip 20 pixels high around the middle: a 300 by 400 window gives x 2, y 190 and width 296.
  // Longer text is cut with an ellipsis.
  const QRect line(2, height() / 2 - 10, width() - 4, 20);
  dc->drawText(line, Qt::AlignCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(notice, Qt::ElideRight, line.width()));
}

void CDongTaiShowDlg::LoadSkin() {
  m_host->ApplySkinStyle();
}

void CDongTaiShowDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  // The host follows the window's size by hand, and the repaint moves the centred notice.
  m_host->setGeometry(rect());
  update();
}

void CDongTaiShowDlg::showEvent(QShowEvent* event) {
  CExDialog::showEvent(event);
  // The related notices are listed when the view is first seen.
  if (m_kind == kRelated && !m_relatedListed) {
    m_relatedListed = true;
    ShowRelatedMessages();
  }
}
