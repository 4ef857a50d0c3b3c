/*
 * Frames one feed page in a window of its own and keeps that page in step with what happens to its
 * items. The page itself is drawn by the child view; this class adds caption, buttons and title,
 * and WindowProc sends incoming messages on to the view, the host or the two handlers below.
 * OnDetailAnswer patches single elements of the loaded page instead of loading it again, with
 * counts freshly read from the store. OnPageSearch puts the search text into the shared page state
 * before it requests a page.
 */
#include "ColMainDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "AppPaths.h"
#include "DongTaiShowDlg.h"
#include "FeedCalls.h"
#include "FeedConnection.h"
#include "FeedHtml.h"
#include "FeedMessages.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "HtmlDialogEx.h"
#include "SkinFiles.h"

namespace {

const QString kSearchHint = QStringLiteral("查找动态...");
constexpr WPARAM kLikeDone = 30019, kUnlikeDone = 30020, kCommentDeleted = 30033,
                 kForwardDone = 30034;
constexpr WPARAM kSearchText = 1, kSearchEnter = 2;

QString Icon(const QString& name) {
  return HtmlFileAttribute(AppPaths::ProgramPath(QStringLiteral("kivtpl/images/") + name));
}

// Zero and negative counts give an empty text, so the icon stands without a number.
QString CountText(std::int32_t count) {
  return count > 0 ? QString::number(count) : QString();
}

}  // namespace

// A mode other than kPersonalMode becomes kDetailMode, so the later tests of m_mode have just two
// cases to tell apart.
CColMainDlg::CColMainDlg(int mode, HWND commandTarget, const FeedPageContext& context,
                         std::function<int()> homeUnread, Host host)
    : CExDialog(nullptr),
      m_mode(mode == kPersonalMode ? kPersonalMode : kDetailMode),
      m_host(std::move(host)) {
  m_bCaptionDrag = true;
  // The view gets this window as its parent, and Qt deletes it together with the window.
  m_view = new CDongTaiShowDlg(
      this, m_mode == kDetailMode ? CDongTaiShowDlg::kDetail : CDongTaiShowDlg::kPersonal,
      commandTarget, context, std::move(homeUnread));
}

CColMainDlg::~CColMainDlg() = default;

bool CColMainDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  for (const int id : {kClose, kMinimise, kTitle}) {
    CExControl& element = ElementAt(id);
    element.m_nID = id;
    element.m_nKind = id == kTitle ? CExControl::kLabel : CExControl::kPushButton;
    AddControl(id, &element);
  }
  ElementAt(kTitle).SetFont(12, 400, false, QStringLiteral("宋体"));
  LoadSkin();
  ElementAt(kClose).MoveTo(QRect(kWidth - 40, 0, 40, 40));
  ElementAt(kMinimise).MoveTo(QRect(kWidth - 80, 0, 40, 40));
  ElementAt(kTitle).MoveTo(QRect(20, 15, 200, 15));
  // The view starts below the caption at 42 and is 506 high, so it ends at 548 of 550 and leaves 2
  // pixels free at the bottom.
  m_view->setGeometry(1, 42, kWidth - (m_mode == kDetailMode ? 2 : 3), kHeight - 44);
  m_view->show();
  // A first title, which stays until ShowPersonalPage or ShowFeedItem sets its own.
  SetTitle(QStringLiteral("动态详情"));
  if (m_mode == kDetailMode) LoadRecentAt();
  return true;
}

void CColMainDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Both buttons share one picture: the close button's frames start 80 pixels down, the minimise
  // button's at the top.
  for (const auto& [id, sourceY] : {std::pair{kClose, 80}, std::pair{kMinimise, 0}}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = buttons;
    button.m_nFrameWidth = button.m_nFrameHeight = 40;
    button.m_nFrameCount = 3;
    button.m_nSrcX = 0;
    button.m_nSrcY = sourceY;
  }
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  m_view->update();
  update();
}

void CColMainDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_form) DrawSkinStrip(dc, m_form, m_form->width(), m_form->height(), 55, 160, 10, 50);
  DrawControls(dc);
}

void CColMainDlg::SetTitle(const QString& title) {
  setWindowTitle(title);
  ElementAt(kTitle).SetText(title);
  ElementAt(kTitle).Invalidate();
}

void CColMainDlg::LoadRecentAt() {
  // Emptied first, so a query without rows leaves no old ids behind. The query's order, newest
  // first, becomes the order of the vector.
  m_recentAt.clear();
  FeedConnection feed;
  feed.ForEach(QStringLiteral("SELECT contactid FROM dongtai_recentat ORDER BY update_time DESC"),
               {}, [this](const CSqlite& db) { m_recentAt.push_back(db.GetIntAt(0)); });
}

void CColMainDlg::ShowPersonalPage(std::int32_t contactId) {
  SetTitle(QStringLiteral("个人页面"));
  m_view->AppendFeedItems(contactId);
}

void CColMainDlg::ShowFeedItem(const QString& sidText, int mode, int answerId) {
  SetTitle(QStringLiteral("动态正文"));
  // Text that is not a number gives sid 0. The view takes the answer id before the mode, the other
  // way round from this method.
  m_view->OpenFeedPage(sidText.toInt(), answerId, mode);
}

void CColMainDlg::Present() {
  // show() alone leaves a minimised window minimised, so it is restored first.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void CColMainDlg::HideWindow() {
  hide();
}

bool CColMainDlg::OnControlClick(int id) {
  if (id == kClose) HideWindow();
  if (id == kMinimise) showMinimized();
  return true;
}

void CColMainDlg::OnCancel() {
  HideWindow();
}

void CColMainDlg::closeEvent(QCloseEvent* event) {
  // Refusing the close keeps the window and its view alive; the next Present shows the same page
  // again.
  event->ignore();
  HideWindow();
}

bool CColMainDlg::PreTranslateMessage(const InputMessage& msg) {
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.key == Qt::Key_Escape) {
    HideWindow();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

LRESULT CColMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgFeedDelete) {
    // The question is asked before the delete is queued; an answer other than 1 drops it. lParam
    // holds the item's sid.
    if (m_host.ask(this, QStringLiteral("您确定要删除该条动态吗？")) == 1)
      m_host.requestDelete(static_cast<std::int32_t>(lParam));
    return 0;
  }
  if (message == kMsgFeedLikeConfirmed) {
    // The personal page's like links are the view's.
    ::SendMessage(m_view->GetSafeHwnd(), message, wParam, lParam);
    return 0;
  }
  if (message == kMsgFeedDetailChanged) {
    OnDetailAnswer(wParam, lParam);
    return 0;
  }
  if (message == kMsgFeedPersonalSearch.id) {
    OnPageSearch(wParam, lParam);
    return 0;
  }
  return CExDialog::WindowProc(message, wParam, lParam);
}

void CColMainDlg::OnDetailAnswer(WPARAM code, LPARAM lParam) {
  // The meaning of lParam depends on the code: for kLikeDone it stands for a FeedLikeLink that
  // must be taken over, for the other three it is a plain sid.
  CHtmlDialogEx& page = m_view->PageHost();
  switch (code) {
    case kLikeDone: {
      // Take hands over ownership, so the link is freed on each way out of this case.
      const std::unique_ptr<FeedLikeLink> link = kMsgFeedDetailLike.Take(lParam);
      if (!link) return;
      std::int32_t likes = 0;
      CountLikes(likes, link->itemSid);
      // The whole element is replaced because its id must change as well: "zan" becomes "zan_hui",
      // which the unlike case looks for and turns back. The last arg call fills icon and count in
      // one pass, so a percent sign in the icon's path is not taken for a place marker.
      page.SetOuterHtml(QString(), QStringLiteral("zan"),
                        QStringLiteral("<a href=\"javascript:void(0)\" title=\"取消赞\" onclick "
                                       "=\"dozan(this);return false;\" id=\"zan_hui\" "
                                       "name=\"%1\"><img src=\"%2\" width=\"16\" height=\"16\" "
                                       "/>%3</a>")
                            .arg(link->likeSid)
                            .arg(Icon(QStringLiteral("z_01-hui.gif")), CountText(likes)));
      break;
    }
    case kUnlikeDone: {
      std::int32_t likes = 0;
      CountLikes(likes, static_cast<std::int32_t>(lParam));
      page.SetOuterHtml(QString(), QStringLiteral("zan_hui"),
                        QStringLiteral("<a href=\"javascript:void(0)\" title=\"赞\" onclick "
                                       "=\"dozan(this);return false;\" id=\"zan\"><img "
                                       "src=\"%1\" width=\"16\" height=\"16\" />%2</a>")
                            .arg(Icon(QStringLiteral("z_01.gif")), CountText(likes)));
      break;
    }
    case kCommentDeleted: {
      // The count is asked for with the sid of the deleted comment, not with that of the item.
      const auto commentSid = static_cast<std::int32_t>(lParam);
      std::int32_t comments = 0;
      CountCommentsOfThread(comments, commentSid);
      // The detail page names each comment "comment_<sid>".
      page.RemoveElement(QString(), QStringLiteral("comment_%1").arg(commentSid));
      // Only the content changes here; the element keeps its id, so the next answer finds it
      // again.
      page.SetInnerHtml(QString(), QStringLiteral("discuss"),
                        QStringLiteral("<img src=\"%1\" width=\"16\" height=\"16\" />%2")
                            .arg(Icon(QStringLiteral("pl_01.gif")), CountText(comments)));
      break;
    }
    case kForwardDone: {
      std::int32_t forwards = 0;
      CountForwards(forwards, static_cast<std::int32_t>(lParam));
      page.SetInnerHtml(QString(), QStringLiteral("transmit"),
                        QStringLiteral("<img src=\"%1\" width=\"16\" height=\"16\" />%2")
                            .arg(Icon(QStringLiteral("zf_01.gif")), CountText(forwards)));
      break;
    }
    default:
      break;
  }
}

void CColMainDlg::OnPageSearch(WPARAM code, LPARAM lParam) {
  if (code == kSearchText) {
    // Taken over before the first return, so the text is freed even when no search follows.
    const std::unique_ptr<QString> text = kMsgFeedPersonalSearch.Take(lParam);
    if (!text) return;
    FeedPageState& pages = FeedPages();
    // Blanks arrive as "%20" and are put back; other escapes stay as they are.
    pages.personalSearch = QString(*text).replace(QStringLiteral("%20"), QStringLiteral(" "));
    // The box's own hint is not a search text: the stored search is cleared and no page is
    // requested.
    if (pages.personalSearch == kSearchHint) {
      pages.personalSearch.clear();
      return;
    }
    // A new search starts from the first item, so the number already shown goes back to 0 before
    // the request.
    pages.personalShown = 0;
    m_host.requestPage({4, 0, kFeedPageSize, 0});
  } else if (code == kSearchEnter && m_mode == kPersonalMode) {
    // Enter is left to the page's own script, and only on the personal page.
    m_view->PageHost().CallScriptFunction(QStringLiteral("keydownevent"), {});
  }
}
