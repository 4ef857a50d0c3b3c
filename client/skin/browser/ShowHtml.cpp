/*
 * Hosts a browser control in a dialog, or a notice in its place when the browser module did not
 * load. Navigate stores the address and starts the load; the loaded hook then decides whether
 * there is a document, and the script methods refuse without one. Script results come later
 * through callbacks, so a true return means only that the script was handed over. Presses and the
 * page's own history links travel the other way, as messages posted to the parent window.
 */
#include "ShowHtml.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

#include <optional>
#include <utility>

#include "BrowserModule.h"
#include "Log.h"
#include "PageScripts.h"
#include "SharedFonts.h"
#include "ShellHelpers.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

namespace {

// Must also stand in kProgramSchemes, or the browser refuses such a link before the ownLink hook
// hears of it.
constexpr char kHistoryScheme[] = "pqhistory";
const QColor kReturnRowColour(255, 255, 225);
constexpr int kNoticeMargin = 16;

// What the view says without the browser control: which module is missing, where it was
// looked for and why it did not load.
QString UnavailableText() {
  const QFileInfo module(BrowserModule::Path());
  QString text = QStringLiteral("无法显示消息页面：浏览器模块未能载入。\n模块：%1\n文件夹：%2")
                     .arg(module.fileName(), module.path());
  // Has something to say only after a load was tried; the constructor asks for the control before
  // it builds this text.
  const QString failure = BrowserModule::Failure();
  if (!failure.isEmpty()) text += QStringLiteral("\n原因：") + failure;
  return text;
}

}  // namespace

CShowHtml::CShowHtml(QWidget* parent, bool pageScripts) : CExDialog(parent) {
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  // Its own links come back to this view; presses and keys of the page come here first.
  BrowserHooks hooks;
  // The hooks capture this view, whose child the control's widget is.
  hooks.ownLink = [this](const QUrl& url) { return TakeHistoryLink(url); };
  hooks.pressed = [this] { ReportPress(); };
  hooks.swallowKey = [this](const QKeyEvent& key) { return SwallowsKey(key.key()); };
  hooks.loaded = [this](bool ok) { OnLoaded(ok); };
  // openOnDesktop is left unset, so CreateControl supplies its own opener. The result may be null,
  // which is why the methods below test m_browser or HasDocument() before using it.
  m_browser = BrowserModule::CreateControl(this, std::move(hooks), {.scripts = pageScripts});
  if (m_browser) {
    m_browser->Widget()->setAcceptDrops(false);
  } else {
    m_unavailable = new QLabel(UnavailableText(), this);
    m_unavailable->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
    m_unavailable->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_unavailable->setWordWrap(true);
    m_unavailable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette ink = m_unavailable->palette();
    ink.setColor(QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    m_unavailable->setPalette(ink);
  }
  // Made after the browser or notice, so the return row's widgets lie above it. They stay hidden
  // until LayoutBrowser is asked for the row.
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
  m_bottomTimer = new QTimer(this);
  m_bottomTimer->setSingleShot(true);
  QObject::connect(m_bottomTimer, &QTimer::timeout, this, [this] { ScrollToEnd(); });
}

CShowHtml::~CShowHtml() = default;

bool CShowHtml::Navigate(const QString& address) {
  // Stored before the layout and the load, because LayoutBrowser and OnLoaded both compare it with
  // about:blank.
  m_address = address;
  // Gives the control its area back after NavigateBlank has shrunk it to nothing.
  LayoutBrowser(m_showReturnRow);
  return m_browser && m_browser->Navigate(address);
}

void CShowHtml::NavigateBlank() {
  m_address = QStringLiteral("about:blank");
  // Cleared at once instead of waiting for the load to end, so that no script is run on the page
  // being left.
  m_hasDocument = false;
  if (m_browser) m_browser->Navigate(m_address);
  PlaceBrowser(QRect(-2, -2, 0, 0));
}

void CShowHtml::LayoutBrowser(bool showReturnRow) {
  m_showReturnRow = showReturnRow;
  const int w = width(), h = height();
  // The wish for the return row is already stored, so the resize that gives the view a size lays
  // it out.
  if (w == 0 || h == 0) return;
  m_returnButton->setVisible(showReturnRow);
  m_returnLine->setVisible(showReturnRow);
  if (showReturnRow) {
    // In a view 400 wide the button spans x 338 to 392, which leaves 7 pixels at the right.
    m_returnButton->setGeometry(w - 62, 2, 55, 21);
    m_returnLine->setGeometry(-2, 24, w + 2, 3);
    PlaceBrowser(QRect(-2, kReturnRowHeight, w + 2, h - 23));
  } else {
    // The control starts 2 pixels outside the view at the left and top and ends 2 below it: a 400
    // x 300 view gives it 402 x 304, with its right edge flush.
    PlaceBrowser(QRect(-2, -2, w + 2, h + 4));
  }
  // Comes after both placements and overrides them; otherwise a resize would bring the blank page
  // back into sight.
  if (m_address == u"about:blank") PlaceBrowser(QRect(-2, -2, 0, 0));
  if (m_unavailable) {
    const int top = showReturnRow ? kReturnRowHeight + 2 : 0;
    m_unavailable->setGeometry(
        QRect(0, top, w, h - top)
            .adjusted(kNoticeMargin, kNoticeMargin, -kNoticeMargin, -kNoticeMargin));
  }
  update();
}

void CShowHtml::PlaceBrowser(const QRect& area) {
  if (m_browser) m_browser->Widget()->setGeometry(area);
}

// Posts a copy of the request, which the message then owns.
void CShowHtml::PostLinkRequest(LinkRequest kind, const HistoryLinkRequest& request) {
  PostToParent(kind, 0, std::make_unique<HistoryLinkRequest>(request));
}

void CShowHtml::PostToParent(UINT message, WPARAM wParam,
                             std::unique_ptr<HistoryLinkRequest> request) {
  // The cast also gives null when there is no parent; the message is then dropped, and a request
  // is freed with its pointer.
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

void CShowHtml::mousePressEvent(QMouseEvent* event) {
  ReportPress();
  CExDialog::mousePressEvent(event);
}

void CShowHtml::keyPressEvent(QKeyEvent* event) {
  // Keys that reach the dialog itself follow the same rule as the page's keys, so CExDialog does
  // not see Escape or Enter while m_reportClicks is set.
  if (SwallowsKey(event->key())) {
    event->accept();
    return;
  }
  CExDialog::keyPressEvent(event);
}

void CShowHtml::ReportPress() {
  if (m_reportClicks) PostToParent(WM_CLOSE_POPUPS, 0, nullptr);
}

bool CShowHtml::SwallowsKey(int key) const {
  return m_reportClicks && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter);
}

void CShowHtml::OnLoaded(bool ok) {
  // The blank page of NavigateBlank is no document of the view's.
  m_hasDocument = ok && m_address != u"about:blank";
  // Past this point m_browser is set, since only the control's own hook leads here.
  if (!m_hasDocument) return;
  // A page's own script errors stay quiet.
  m_browser->RunPageScript(QStringLiteral("window.onerror = function() { return true; };"),
                           [](const QVariant&) {});
  update();
  if (m_scrollAfterLoad) {
    // The wish to scroll holds for one load; later loads stay where they are.
    m_scrollAfterLoad = false;
    // The timer lets this hook return to the browser before the page is scrolled.
    m_bottomTimer->start(1);
  }
}

void CShowHtml::ScrollToEnd() {
  // Checked again, because NavigateBlank may have run while the timer was waiting.
  if (!HasDocument()) return;
  m_browser->RunOwnScript(
      QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);"),
      [](const QVariant&) {});
}

bool CShowHtml::ExecScript(const QString& function, const QStringList& args,
                           std::function<void(bool, const QVariant&)> done) {
  const std::optional<QString> call = PageFunctionCall(function, args);
  // On false, done is never called: there is no document or the name is no plain script name.
  if (!HasDocument() || !call) return false;
  // A missing function, or one that throws, did not run; neither does anything while the
  // page's scripts are off (no result at all).
  m_browser->RunPageScript(*call, [done = std::move(done)](const QVariant& result) {
    // Callers that do not care for the result pass no callback, as DeleteForwardContent does.
    if (!done) return;
    const PageFunctionOutcome outcome = ReadPageFunctionOutcome(result);
    done(outcome.ran, outcome.value);
  });
  return true;
}

bool CShowHtml::DeleteForwardContent() {
  return ExecScript(QStringLiteral("delforwardcon"));
}

// Runs apart from the page's scripts, so it also works while those are off.
bool CShowHtml::GetBodyText(std::function<void(const QString&)> done) {
  if (!HasDocument()) return false;
  m_browser->RunOwnScript(QStringLiteral("document.body ? document.body.innerText : null"),
                          [done = std::move(done)](const QVariant& text) {
                            // A page without a body gives null, and done is then not called; an
                            // empty body is still a string and is passed on.
                            if (text.typeId() == QMetaType::QString) done(text.toString());
                          });
  return true;
}

bool CShowHtml::GetElementById(const QString& id,
                               std::function<void(std::optional<QString>)> done) {
  if (!HasDocument()) return false;
  // The id travels as a string value in an array, so quotes in it cannot break the script. Unlike
  // GetBodyText, a miss is reported, as nullopt.
  m_browser->RunOwnScript(QStringLiteral("(function(a) { var e = document.getElementById(a[0]);"
                                         " return e ? e.outerHTML : null; })(%1)")
                              .arg(ScriptStrings({id})),
                          [done = std::move(done)](const QVariant& html) {
                            if (html.typeId() == QMetaType::QString)
                              done(html.toString());
                            else
                              done(std::nullopt);
                          });
  return true;
}

bool CShowHtml::InjectSkinCss() {
  if (!HasDocument()) return false;
  // The result may arrive after the widget is gone; the guarded pointer is then null and the
  // update is skipped.
  const QPointer<QWidget> view = m_browser->Widget();
  m_browser->RunOwnScript(SkinStyleScript(GetWebScrollbarCss(ChosenSkinName())),
                          [view](const QVariant&) {
                            if (view) view->update();
                          });
  return true;
}

void CShowHtml::HighlightLater(const QString& words, int delayMs) {
  // Each call replaces the words and restarts the timer: calls at 0 and 50 ms with a delay of 200
  // give one highlight, at 250, with the later words.
  m_pendingWords = words;
  m_highlightTimer->start(delayMs);
}

void CShowHtml::Highlight() {
  m_highlighted = m_pendingWords;
  if (m_browser) m_browser->FindText(m_highlighted);
}

// True for every address of the history scheme, even one that cannot be read, so the control never
// tries to go there; false leaves other addresses to the control.
bool CShowHtml::TakeHistoryLink(const QUrl& url) {
  if (url.scheme() != QLatin1String(kHistoryScheme)) return false;
  if (url.host() == u"map") {
    // The target is itself an address inside the query, so its percent escapes are undone before
    // it is opened.
    OpenWebUrl(QUrlQuery(url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
  } else if (const auto request = ReadHistoryLink(url)) {
    PostLinkRequest(request->first, request->second);
  } else {
    // Reached by an unknown host as well as by a request without a usable id.
    LogError(__FILE__, __LINE__, u"Get nid err url=%s\r\n", url.toString());
  }
  return true;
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
    // A missing, malformed or overflowing number reads as 0.
    return query.queryItemValue(QString::fromLatin1(name)).toInt();
  };
  HistoryLinkRequest request{number("kind"), number("msg"), number("chat")};
  // This is where a link with a missing or unreadable id is turned away, since such an id has
  // become 0.
  if (request.id <= 0) return std::nullopt;
  return std::make_pair(kind, request);
}
