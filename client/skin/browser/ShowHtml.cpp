#include "ShowHtml.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineSettings>

#include <optional>
#include <utility>

#include "Explorer1.h"
#include "LinkPolicyPage.h"
#include "Log.h"
#include "ShellHelpers.h"

namespace {

constexpr char kHistoryScheme[] = "pqhistory";
const QColor kReturnRowColour(255, 255, 225);

// The page of the view: history links go to the view's owner and are never followed; links
// to the map page open in the desktop's browser; the rest as the browser control's page.
class HistoryLinkPage : public LinkPolicyPage {
 public:
  HistoryLinkPage(CShowHtml& view, QObject* parent) : LinkPolicyPage(parent), m_view(view) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (url.scheme() != QLatin1String(kHistoryScheme))
      return LinkPolicyPage::acceptNavigationRequest(url, type, isMainFrame);
    if (url.host() == u"map") {
      OpenWebUrl(QUrlQuery(url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
    } else if (const auto request = CShowHtml::ReadHistoryLink(url)) {
      m_view.PostLinkRequest(request->first, request->second);
    } else {
      LogError(__FILE__, __LINE__, u"Get nid err url=%s\r\n", url.toString());
    }
    return false;
  }

 private:
  CShowHtml& m_view;
};

}  // namespace

CShowHtml::CShowHtml(QWidget* parent) : CExDialog(parent) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  m_browser = new CExplorer1(this);
  m_browser->setPage(new HistoryLinkPage(*this, m_browser));
  m_returnLine = new QFrame(this);
  m_returnLine->setAutoFillBackground(true);
  QPalette pale = m_returnLine->palette();
  pale.setColor(QPalette::Window, kReturnRowColour);
  m_returnLine->setPalette(pale);
  m_returnLine->hide();
  m_returnButton = new QPushButton(QStringLiteral("  返回"), this);
  m_returnButton->hide();
  QObject::connect(m_returnButton, &QPushButton::clicked, this,
                   [this] { PostToParent(kMsgHistoryBack, 0, nullptr); });
  m_highlightTimer = new QTimer(this);
  m_highlightTimer->setSingleShot(true);
  QObject::connect(m_highlightTimer, &QTimer::timeout, this, [this] { Highlight(); });
}

CShowHtml::~CShowHtml() = default;

bool CShowHtml::Navigate(const QString& address) {
  m_address = address;
  LayoutBrowser(m_showReturnRow);
  return m_browser->Navigate(address);
}

void CShowHtml::NavigateBlank() {
  m_address = QStringLiteral("about:blank");
  m_browser->Navigate(m_address);
  m_browser->setGeometry(-2, -2, 0, 0);
}

void CShowHtml::LayoutBrowser(bool showReturnRow) {
  m_showReturnRow = showReturnRow;
  const int w = width(), h = height();
  if (w == 0 || h == 0) return;
  m_returnButton->setVisible(showReturnRow);
  m_returnLine->setVisible(showReturnRow);
  if (showReturnRow) {
    m_returnButton->setGeometry(w - 62, 2, 55, 21);
    m_returnLine->setGeometry(-2, 24, w + 2, 3);
    m_browser->setGeometry(-2, kReturnRowHeight, w + 2, h - 23);
  } else {
    m_browser->setGeometry(-2, -2, w + 2, h + 4);
  }
  if (m_address == u"about:blank") m_browser->setGeometry(-2, -2, 0, 0);
  update();
}

void CShowHtml::PostLinkRequest(LinkRequest kind, const HistoryLinkRequest& request) {
  PostToParent(kind, 0, std::make_unique<HistoryLinkRequest>(request));
}

void CShowHtml::PostToParent(UINT message, WPARAM wParam,
                             std::unique_ptr<HistoryLinkRequest> request) {
  const auto* parent = dynamic_cast<const CWnd*>(parentWidget());
  if (!parent) return;
  if (request)
    ::PostMessage(parent->GetSafeHwnd(), Msg<HistoryLinkRequest>{message}, wParam,
                  std::move(request));
  else
    ::PostMessage(parent->GetSafeHwnd(), message, wParam);
}

void CShowHtml::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
}

void CShowHtml::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  LayoutBrowser(m_showReturnRow);
}

void CShowHtml::HighlightLater(const QString& words, int delayMs) {
  m_pendingWords = words;
  m_highlightTimer->start(delayMs);
}

void CShowHtml::Highlight() {
  m_highlighted = m_pendingWords;
  m_browser->page()->findText(m_highlighted);
}

std::optional<std::pair<CShowHtml::LinkRequest, HistoryLinkRequest>> CShowHtml::ReadHistoryLink(
    const QUrl& url) {
  if (url.scheme() != QLatin1String(kHistoryScheme)) return std::nullopt;
  LinkRequest kind;
  if (url.host() == u"open")
    kind = kLocateMessage;
  else if (url.host() == u"delete")
    kind = kDeleteMessage;
  else if (url.host() == u"reply")
    kind = kOpenedConversation;
  else
    return std::nullopt;
  const QUrlQuery query(url);
  const auto number = [&](const char* name) {
    return query.queryItemValue(QString::fromLatin1(name)).toInt();
  };
  HistoryLinkRequest request{number("kind"), number("msg"), number("chat")};
  if (request.id <= 0) return std::nullopt;
  return std::make_pair(kind, request);
}
