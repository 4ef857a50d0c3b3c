/*
 * Hosts a browser control inside a dialog and carries traffic both ways between its page and the
 * program. Navigate stores or loads a page, and operations on it wait in m_waiting until OnLoaded
 * finds a local document, then run in order. Element methods build on ElementOperation and RunOwn,
 * while CallScriptFunction reaches the page's own functions; results come back later through
 * callbacks. In the other direction, links, clicks and keys arrive through the hooks set in
 * MakeBrowser and leave as posted window messages, so their handlers run after the hook has
 * returned.
 */
#include "HtmlDialogEx.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <memory>
#include <utility>

#include "AppPaths.h"
#include "BrowserModule.h"
#include "FeedCalls.h"
#include "FeedLinks.h"
#include "FeedPageState.h"
#include "FeedRequests.h"
#include "Log.h"
#include "PageScripts.h"
#include "PostedPayload.h"
#include "SkinFiles.h"
#include "UserFolders.h"
#include "Wnd.h"

namespace {

// The element of an operation: a[0] the container id (empty: none), a[1] the element id (empty
// with no container: the body); null when missing or when an id names more than one element.
constexpr char16_t kFindElement[] =
    u"function unique(id) { var all = document.querySelectorAll('[id=\"' + CSS.escape(id) + '\"]');"
    u" return all.length === 1 ? all[0] : null; }"
    u" function find() { if (!a[0]) return a[1] ? unique(a[1]) : document.body;"
    u" var c = unique(a[0]); if (!c || !a[1]) return null;"
    u" var all = c.getElementsByTagName('*');"
    u" for (var i = 0; i < all.length; ++i) if (all[i].id === a[1]) return all[i];"
    u" return null; }"
    u" var e = find(); if (!e) return false; ";

// Wraps the matches of a[0] in the text of the body, case-insensitive; gives their number.
constexpr char16_t kHighlight[] =
    u"var words = a[0].toLowerCase(); if (!words || !document.body) return 0;"
    u" var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
    u" var texts = []; while (walker.nextNode()) texts.push(walker.currentNode);"
    u" var n = 0;"
    u" texts.forEach(function(node) {"
    u"   var parent = node.parentNode;"
    u"   if (!parent || /^(script|style)$/i.test(parent.nodeName)) return;"
    u"   var at;"
    u"   while ((at = node.data.toLowerCase().indexOf(words)) >= 0) {"
    u"     var match = node.splitText(at); node = match.splitText(words.length);"
    u"     var mark = document.createElement('font');"
    u"     mark.setAttribute('style', 'background-color:#ffff00');"
    u"     match.parentNode.replaceChild(mark, match); mark.appendChild(match); ++n;"
    u"   } });"
    u" return n;";

// Moves the record to the heap and sends it in lParam. The handler must take it as the same type
// T, as the bare message carries no type.
template <typename T>
void PostRecord(HWND window, UINT message, WPARAM wParam, T record) {
  ::PostMessage(window, message, wParam, PostedPayload(std::make_unique<T>(std::move(record))));
}

}  // namespace

CHtmlDialogEx::CHtmlDialogEx(QWidget* parent, HWND commandTarget)
    : CExDialog(parent), m_target(commandTarget) {
  // Replaces the dialog's window type, so that it sits inside its parent instead of being a window
  // of its own.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  // Without the module file no control can be made: the host says so from the start.
  m_noBrowser = !QFileInfo::exists(BrowserModule::Path());
  if (m_noBrowser) LogError(__FILE__, __LINE__, u"feed page without the browser control\r\n");
}

CHtmlDialogEx::~CHtmlDialogEx() = default;

// Called from showEvent. The hooks hold a bare this, so they may run only while the dialog lives.
void CHtmlDialogEx::MakeBrowser() {
  BrowserHooks hooks;
  hooks.ownLink = [this](const QUrl& url) { return TakeLink(url); };
  hooks.swallowKey = [this](const QKeyEvent& key) { return OnKey(key); };
  hooks.loaded = [this](bool ok) { OnLoaded(ok); };
  hooks.elementClicked = [this](const QString& id, const QString& container, const QString& sid) {
    OnClick(id, container, sid);
  };
  // The pages show only the program's files and the user's own (received pictures, avatars).
  BrowserPageSettings settings{
      .scripts = true,
      .rightClicks = false,
      .localFolders = {AppPaths::ProgramFolder(), UserFolders::UserFolder()}};
  m_browser = BrowserModule::CreateControl(this, std::move(hooks), std::move(settings));
  if (!m_browser) {
    LogError(__FILE__, __LINE__, u"feed page without the browser control\r\n");
    m_noBrowser = true;
    // No document will ever load now, so what waits is dropped and its callbacks are not called.
    m_waiting.clear();
    return;
  }
  m_browser->Widget()->setGeometry(rect());
  m_browser->Widget()->show();
  // A page asked for before the control existed is loaded now; the exchange empties m_page, so it
  // is used once.
  if (!m_page.isEmpty()) m_browser->Navigate(std::exchange(m_page, QString()));
}

bool CHtmlDialogEx::Navigate(const QString& path) {
  if (m_noBrowser || !QFileInfo(path).isAbsolute()) return false;
  // Must come before the load: operations from here on wait for the new document, and OnLoaded
  // ignores a report while this is still true.
  m_hasDocument = false;
  if (!m_browser) {
    m_page = path;
    return true;
  }
  return m_browser->Navigate(path);
}

// Runs an operation now, queues it until a document is there, or drops it when there is no
// browser. In the last case its callback is not called, so callers must not depend on an answer.
void CHtmlDialogEx::Run(Operation operation) {
  if (m_noBrowser) return;
  if (!m_hasDocument) {
    m_waiting.push_back(std::move(operation));
    return;
  }
  // Calling an empty std::function throws, so a missing callback is replaced by one that does
  // nothing.
  auto done = operation.done ? std::move(operation.done) : [](const QVariant&) {};
  if (operation.pageWorld)
    m_browser->RunPageScript(operation.script, std::move(done));
  else
    m_browser->RunOwnScript(operation.script, std::move(done));
}

// Joins the scripts into one array expression and hands out the results by position. Each script
// must be an expression, as it is placed after "return". It uses m_browser directly, so it may be
// called only once the document is loaded.
void CHtmlDialogEx::RunTogether(std::vector<Operation> operations) {
  // Each operation keeps its own value: one that throws gives null, the others run on.
  QString script = QStringLiteral("[");
  std::vector<std::function<void(const QVariant&)>> dones;
  for (Operation& operation : operations) {
    if (!dones.empty()) script += u',';
    script += QStringLiteral("(function() { try { return %1; } catch (e) { return null; } })()")
                  .arg(operation.script);
    // Added even when empty: the position must match the script's, and the size tells whether a
    // comma is due.
    dones.push_back(std::move(operation.done));
  }
  script += u']';
  m_browser->RunOwnScript(script, [dones = std::move(dones)](const QVariant& values) {
    // If the whole script gave no list, this is empty and each callback gets a null value.
    const QVariantList list = values.toList();
    for (std::size_t i = 0; i < dones.size(); ++i)
      if (dones[i])
        dones[i](i < static_cast<std::size_t>(list.size()) ? list[qsizetype(i)] : QVariant());
  });
}

// Runs the body as a function whose parameter a is the array of args, so texts reach the script as
// data and not as code.
void CHtmlDialogEx::RunOwn(const QString& body, const QStringList& args,
                           std::function<void(const QVariant&)> done) {
  // Both places are filled by one arg call, so a "%1" or "%2" inside the body or the texts stays
  // as it is; two chained calls would replace it.
  Run({QStringLiteral("(function(a) { %1 })(%2)").arg(body, ScriptStrings(args)), false, true,
       std::move(done)});
}

// Puts the element search before the body, which then works on e. The first two args must be the
// container id and the element id; the body's own values start at a[2]. done gets false when no
// element was found or the script gave no value.
void CHtmlDialogEx::ElementOperation(const QString& body, const QStringList& args, Done done) {
  RunOwn(QString::fromUtf16(kFindElement) + body + QStringLiteral(" return true;"), args,
         [done = std::move(done)](const QVariant& found) {
           if (done) done(found.toBool());
         });
}

void CHtmlDialogEx::InsertAdjacentHtml(const QString& elementId, const QString& html, Done done) {
  // The empty container id makes the search cover the whole page, and "beforeend" adds the HTML
  // after the element's present content, which is kept.
  ElementOperation(QStringLiteral("e.insertAdjacentHTML('beforeend', a[2]);"),
                   {QString(), elementId, html}, std::move(done));
}

void CHtmlDialogEx::SetInnerHtml(const QString& containerId, const QString& elementId,
                                 const QString& html, Done done) {
  ElementOperation(QStringLiteral("e.innerHTML = a[2];"), {containerId, elementId, html},
                   std::move(done));
}

void CHtmlDialogEx::SetOuterHtml(const QString& containerId, const QString& elementId,
                                 const QString& html, Done done) {
  ElementOperation(QStringLiteral("e.outerHTML = a[2];"), {containerId, elementId, html},
                   std::move(done));
}

void CHtmlDialogEx::RemoveElement(const QString& containerId, const QString& elementId, Done done) {
  // Replacing an element's outer HTML with nothing takes the element itself out of the page.
  SetOuterHtml(containerId, elementId, QString(), std::move(done));
}

void CHtmlDialogEx::ClearBody() {
  // Two empty ids select the body.
  SetInnerHtml(QString(), QString(), QString());
}

void CHtmlDialogEx::SetPictureSource(const QString& containerId, const QString& elementId,
                                     const QString& path, Done done) {
  // A query of its own makes the browser read the file again.
  QUrl source = QUrl::fromLocalFile(path);
  // The counter is shared by all pictures and rises with each call, so setting the same file twice
  // gives n=1 and then n=2.
  source.setQuery(QStringLiteral("n=%1").arg(++m_pictureLoads));
  ElementOperation(QStringLiteral("e.src = a[2];"),
                   {containerId, elementId, source.toString(QUrl::FullyEncoded)}, std::move(done));
}

// done gets whether the function ran and its value. A name that PageFunctionCall does not accept
// is reported at once as not run, without waiting for the document.
void CHtmlDialogEx::CallScriptFunction(const QString& function, const QStringList& args,
                                       std::function<void(bool, const QVariant&)> done) {
  const std::optional<QString> call = PageFunctionCall(function, args);
  if (!call) {
    LogError(__FILE__, __LINE__, u"no page function name: %s\r\n", function);
    if (done) done(false, {});
    return;
  }
  // Marked as page world and not as an expression, so OnLoaded runs it by itself, in its place
  // among the waiting operations.
  Run({*call, true, false, [done = std::move(done)](const QVariant& result) {
         if (!done) return;
         const PageFunctionOutcome outcome = ReadPageFunctionOutcome(result);
         done(outcome.ran, outcome.value);
       }});
}

// The script lists the text nodes before changing any, so the walk does not meet the pieces it
// creates. Searching "ab" in "xAByab" marks "AB", goes on in "yab", marks "ab" and gives 2. Empty
// words give 0.
void CHtmlDialogEx::Highlight(const QString& words, std::function<void(int)> done) {
  RunOwn(QString::fromUtf16(kHighlight), {words}, [done = std::move(done)](const QVariant& n) {
    if (done) done(n.toInt());
  });
}

void CHtmlDialogEx::CheckBodyEmpty() {
  // Copied so that the answer, which comes later, does not need this dialog. A body of white space
  // alone counts as empty, and the message makes FeedQueries start the home list again.
  const HWND target = m_target;
  RunOwn(QStringLiteral("return document.body !== null && document.body.innerHTML.trim() === '';"),
         {}, [target](const QVariant& empty) {
           if (empty.toBool()) ::PostMessage(target, kMsgFeedQueryStart, 0, 0);
         });
}

void CHtmlDialogEx::ApplySkinStyle() {
  // The callback may come after the view is destroyed; QPointer is null by then and the repaint is
  // skipped.
  const QPointer<QWidget> view = m_browser ? m_browser->Widget() : nullptr;
  Run({SkinStyleScript(GetWebScrollbarCss(ChosenSkinName())), false, false,
       [view](const QVariant&) {
         if (view) view->update();
       }});
}

// True means the address is dealt with and the browser must not follow it. That holds for each
// feed command address, including one that is refused or cannot be parsed.
bool CHtmlDialogEx::TakeLink(const QUrl& url) {
  if (!IsFeedCommandAddress(url)) return false;
  // Only the program's own page asks for commands.
  if (!m_browser->Url().isLocalFile()) {
    LogError(__FILE__, __LINE__, u"feed command from another page refused\r\n");
    return true;
  }
  const PageSource source =
      m_pageKind == kDetailPage ? PageSource::DetailPage : PageSource::ListPage;
  if (const std::optional<PageCommand> command = ParsePageCommand(url, source))
    PostCommand(*command);
  return true;
}

// Turns a parsed command into one message. Plain sids travel in lParam itself; texts and
// structures go as heap records through PostRecord.
void CHtmlDialogEx::PostCommand(const PageCommand& command) {
  // The parent's window handle, null if the parent is no CWnd. Only Search uses it; the other
  // commands go to m_target.
  const HWND owner = [this] {
    const auto* parent = dynamic_cast<const CWnd*>(parentWidget());
    return parent ? parent->GetSafeHwnd() : HWND{};
  }();
  switch (command.kind) {
    case PageCommandKind::LoadMore:
      // With 50 home items shown, page type 1 asks for start 30 and count 50. A page type without
      // a query gives nothing, and no message is posted.
      if (const std::optional<FeedPageRequest> request =
              FeedPages().LoadMoreRequest(command.pageType))
        PostRecord(m_target, kMsgFeedListQuery, 0, *request);
      break;
    case PageCommandKind::OpenPersonalPage:
      // Sent as text because the handler in FeedNavigation takes a QString and reads the number
      // back.
      PostRecord(m_target, kMsgFeedPersonalPage, 0, QString::number(command.contactId));
      break;
    case PageCommandKind::ShowItem:
      PostRecord(m_target, kMsgFeedItem, command.itemMode, command.text);
      break;
    case PageCommandKind::Like:
      ::PostMessage(m_target, kMsgFeedLike, 0, command.itemSid);
      break;
    case PageCommandKind::DeleteItem:
      ::PostMessage(m_target, kMsgFeedDelete, 0, command.itemSid);
      break;
    case PageCommandKind::AddFriend:
      ::PostMessage(m_target, kMsgFeedAddFriend, 0, 0);
      break;
    case PageCommandKind::Comment:
    case PageCommandKind::Reply: {
      FeedCommentRequest comment;
      comment.feedSid = command.itemSid;
      // Both kinds share the record; a plain comment leaves the two reply fields at their
      // defaults.
      if (command.kind == PageCommandKind::Reply) {
        comment.reply_id = command.replyId;
        comment.reply_comment_id = command.commentId;
      }
      comment.content = command.text;
      PostRecord(m_target, kMsgFeedComments,
                 command.kind == PageCommandKind::Reply ? kFeedActionReply : kFeedActionComment,
                 std::move(comment));
      break;
    }
    case PageCommandKind::DeleteComment:
      ::PostMessage(m_target, kMsgFeedComments, kFeedActionDeleteComment, command.commentId);
      break;
    case PageCommandKind::Forward: {
      FeedPost post;
      post.source_type = 1;
      post.content = command.text;
      // The source's contact and sid go along with the user's own text, as the receiver gets
      // nothing but this record.
      post.source_contactid = command.userId;
      post.source_sid = command.sourceSid;
      PostRecord(m_target, kMsgFeedComments, kFeedActionForward, std::move(post));
      break;
    }
    case PageCommandKind::DeleteFromDetail:
      ::PostMessage(m_target, kMsgFeedComments, kFeedActionDeleteFromDetail, command.itemSid);
      break;
    // commentId holds the sid of the like itself, not that of the liked item.
    case PageCommandKind::Unlike:
      ::PostMessage(m_target, kMsgFeedComments, kFeedActionUnlike, command.commentId);
      break;
    case PageCommandKind::ShowPictures:
      // The whole command is sent, not a single field of it.
      PostRecord(m_target, kMsgFeedComments, kFeedActionShowPictures, command);
      break;
    case PageCommandKind::Search:
      // The 1 marks a message with a search text; OnKey sends the same message with 2 and no
      // record for Enter.
      PostRecord(owner, kMsgFeedPersonalSearch, 1, command.text);
      break;
    case PageCommandKind::ClearSearch:
      ::PostMessage(m_target, kMsgFeedOwnPage, 0, 0);
      break;
  }
}

// Settles the first load report after a Navigate. If it failed, the waiting operations stay queued
// until a later page loads.
void CHtmlDialogEx::OnLoaded(bool ok) {
  // A page command's address (OnOwnLink) is refused, and the browser reports the refusal as a
  // failed load of the page it leaves as it was: the document stays, and so do its operations.
  if (m_hasDocument) return;
  m_hasDocument = ok && m_browser->Url().isLocalFile();
  if (!m_hasDocument) {
    LogError(__FILE__, __LINE__, u"feed page did not load\r\n");
    return;
  }
  if (m_pageKind == kHomePage) {
    ::PostMessage(m_target, kMsgFeedHomeLoaded, 0, 0);
    // Reset so that the home page's message goes out once; the vote comments page keeps its kind
    // and reports each load.
    m_pageKind = kNoPage;
  } else if (m_pageKind == kVoteComments) {
    ::PostMessage(m_target, kMsgAppCentrePage, kAppCentreVoteCommentsLoaded, 0);
  }
  // What waited runs in order; each run of the program's own expressions goes as one script
  // (a page of items asked for while it loaded: one round trip to the page, not one each).
  std::deque<Operation> waiting = std::move(m_waiting);
  // A moved-from deque has no promised content, so it is emptied explicitly.
  m_waiting.clear();
  std::vector<Operation> together;
  // A single expression goes through Run, without the array around it. The clear makes the
  // moved-from vector usable for the next group.
  const auto flush = [&] {
    if (together.size() == 1) Run(std::move(together.front()));
    if (together.size() > 1) RunTogether(std::move(together));
    together.clear();
  };
  // With expressions A and B, a page call C and an expression D waiting, A and B go as one script,
  // then C, then D. Flushing before C keeps that order.
  for (Operation& operation : waiting) {
    if (operation.expression && !operation.pageWorld) {
      together.push_back(std::move(operation));
      continue;
    }
    flush();
    Run(std::move(operation));
  }
  flush();
  // A new document does not have the skin's style yet, so it is set after each load.
  ApplySkinStyle();
}

// With Ctrl held only Ctrl itself, C, V and Z reach the page, so Ctrl+A is swallowed. Without Ctrl
// just the keys listed below are, such as F5, which would reload the page.
bool CHtmlDialogEx::SwallowsKey(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier)
    return key != Qt::Key_Control && key != Qt::Key_C && key != Qt::Key_V && key != Qt::Key_Z;
  return key == Qt::Key_F5 || key == Qt::Key_Escape || key == Qt::Key_Return ||
         key == Qt::Key_Enter;
}

bool CHtmlDialogEx::OnKey(const QKeyEvent& key) {
  if (!SwallowsKey(key.key(), key.modifiers())) return false;
  const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  // The type is checked so that one stroke starts one search: other events of the key are
  // swallowed but post nothing.
  if (enter && key.type() == QEvent::KeyPress && m_keyKind == kPersonalPage) {
    if (const auto* parent = dynamic_cast<const CWnd*>(parentWidget()))
      ::PostMessage(parent->GetSafeHwnd(), kMsgFeedPersonalSearch.id, 2, 0);
  }
  return true;
}

// Makes a click record, or nothing when either id is empty or the element is "express". On the
// related page "answer" with container sid "15_7" gives the key "15_7", which FeedNavigation
// splits into item 15 and discussion 7. Elsewhere, or without a sid, the container id is the key.
std::optional<FeedClick> CHtmlDialogEx::ReadClick(int pageKind, const QString& elementId,
                                                  const QString& containerId,
                                                  const QString& containerSid) {
  if (elementId.isEmpty() || elementId == u"express" || containerId.isEmpty()) return std::nullopt;
  const bool sidButton = elementId == u"answer" || elementId == u"look";
  if (pageKind == kRelatedPage && sidButton && !containerSid.isEmpty())
    return FeedClick{elementId, containerSid};
  return FeedClick{elementId, containerId};
}

void CHtmlDialogEx::OnClick(const QString& elementId, const QString& containerId,
                            const QString& sid) {
  if (const std::optional<FeedClick> click = ReadClick(m_pageKind, elementId, containerId, sid))
    PostRecord(m_target, kMsgFeedClick, 0, *click);
}

void CHtmlDialogEx::showEvent(QShowEvent* event) {
  CExDialog::showEvent(event);
  // The control is made on the first show, not in the constructor; later shows must not make a
  // second one.
  if (!BrowserDecided()) MakeBrowser();
}

void CHtmlDialogEx::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  // Before the control exists there is nothing to resize; MakeBrowser takes the size of that
  // moment.
  if (m_browser) m_browser->Widget()->setGeometry(rect());
}

void CHtmlDialogEx::DrawDialog(QPainter* dc) {
  // Seen wherever the browser does not cover the dialog, as before it is made or when it cannot
  // be.
  dc->fillRect(rect(), Qt::white);
}
