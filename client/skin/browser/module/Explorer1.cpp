/*
 * Wraps a web view so that its holder decides what a page may do with links, presses and keys.
 * Construction registers the program's schemes, makes their loads fail and installs a
 * LinkPolicyPage that shares the same hooks. Mouse and key input is caught by an event filter put
 * on child widgets as they arrive, and is reported, dropped or turned into the small menu before
 * the page sees it. A choice in that menu comes back as a command number and runs as a page
 * action.
 */
#include "Explorer1.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWebEngineScript>

#include <utility>

#include "LinkPolicyPage.h"
#include "ProgramSchemes.h"

namespace {

// The parent, once the program's schemes are registered: before the view makes the first
// browser object of the process.
QWidget* AfterSchemes(QWidget* parent) {
  RegisterProgramSchemes();
  return parent;
}

}  // namespace

CExplorer1::CExplorer1(QWidget* parent, BrowserHooks hooks, BrowserPageSettings settings)
    : QWebEngineView(AfterSchemes(parent)),
      m_hooks(std::move(hooks)),
      m_bRightClicks(settings.rightClicks) {
  RefuseProgramSchemeLoads();
  setAcceptDrops(false);
  // The page gets a copy of the hooks, because the view goes on calling pressed, loaded and
  // swallowKey from its own. RefuseProgramSchemeLoads comes first, so the refusal is in place
  // before this page can load anything.
  setPage(new LinkPolicyPage(m_hooks, settings, this));
  if (m_hooks.loaded) QObject::connect(this, &QWebEngineView::loadFinished, this, m_hooks.loaded);
}

CExplorer1::~CExplorer1() = default;

bool CExplorer1::Navigate(const QString& address) {
  // Paths are recognised first: parsed as an address, C:/a/b.html would have the scheme "c". Other
  // text must pass strict parsing and have a viewable scheme. True means only that the load was
  // started; its outcome arrives through the loaded hook.
  const QUrl url = QFileInfo(address).isAbsolute() ? QUrl::fromLocalFile(address)
                                                   : QUrl(address, QUrl::StrictMode);
  if (!url.isValid() || !IsViewableScheme(url.scheme())) return false;
  load(url);
  return true;
}

void CExplorer1::GoStep(Step step) {
  switch (step) {
    case Step::Back:
      back();
      break;
    case Step::Forward:
      forward();
      break;
    case Step::Reload:
      reload();
      break;
  }
}

void CExplorer1::FindText(const QString& words) {
  page()->findText(words);
}

void CExplorer1::RunPageScript(const QString& script, std::function<void(const QVariant&)> done) {
  page()->runJavaScript(script, QWebEngineScript::MainWorld, std::move(done));
}

void CExplorer1::RunOwnScript(const QString& script, std::function<void(const QVariant&)> done) {
  // This world shares the page's DOM but not its script variables, so the page's scripts cannot
  // see or replace what is defined here. The click script of PageBridge runs in the same world.
  page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(done));
}

std::unique_ptr<QMenu> CExplorer1::CreateOwnMenu() {
  auto menu = std::make_unique<QMenu>(this);
  QAction* copy = menu->addAction(QStringLiteral("复制(&C)  Ctrl+C"));
  copy->setData(kCopyCommand);
  copy->setEnabled(page()->hasSelection());
  QAction* selectAll = menu->addAction(QStringLiteral("全选(&A)  Ctrl+A"));
  selectAll->setData(kSelectAllCommand);
  return menu;
}

void CExplorer1::ExecCommand(unsigned command) {
  if (command == kCopyCommand) {
    triggerPageAction(QWebEnginePage::Copy);
  } else if (command == kSelectAllCommand) {
    triggerPageAction(QWebEnginePage::SelectAll);
  }
}

void CExplorer1::ShowOwnMenu(const QPoint& globalPos) {
  // The press that opens the menu focuses the page, as any press would: the browser runs
  // copy in its focused frame.
  setFocus(Qt::MouseFocusReason);
  const std::unique_ptr<QMenu> menu = CreateOwnMenu();
  // exec waits until the menu closes and gives null when it is dismissed, so nothing runs then.
  // Otherwise the number stored in the action by CreateOwnMenu selects the command, 41060 leading
  // to Copy.
  if (QAction* chosen = menu->exec(globalPos)) ExecCommand(chosen->data().toUInt());
}

void CExplorer1::NotifyPress() {
  if (m_hooks.pressed) m_hooks.pressed();
}

bool CExplorer1::event(QEvent* event) {
  // The page draws into a child widget, which receives the mouse and the keys.
  if (event->type() == QEvent::ChildAdded) {
    // Watching for added children, instead of looking for them once in the constructor, also
    // covers a widget that the browser creates later.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
  }
  return QWebEngineView::event(event);
}

bool CExplorer1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool right = mouse->button() == Qt::RightButton;
      // Told before the right-click checks below, so the owner can close its pop-ups even when the
      // click itself is then withheld from the page.
      if (mouse->button() == Qt::LeftButton || right) NotifyPress();
      if (right && !m_bRightClicks) return true;
      if (right && m_bOwnMenu) {
        ShowOwnMenu(mouse->globalPosition().toPoint());
        return true;
      }
      break;
    }
    case QEvent::ContextMenu:
      if (m_bOwnMenu || !m_bRightClicks) return true;  // the menu opened on the press, or none
      break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto& key = *static_cast<QKeyEvent*>(event);
      // One keystroke can pass here as ShortcutOverride, KeyPress and KeyRelease, so swallowKey
      // may be asked up to three times and must look at the event type if it acts on the key. A
      // blocked Backspace is never offered to the hook.
      if ((m_bBlockBackspace && key.key() == Qt::Key_Backspace) ||
          (m_hooks.swallowKey && m_hooks.swallowKey(key))) {
        event->accept();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWebEngineView::eventFilter(watched, event);
}

void CExplorer1::contextMenuEvent(QContextMenuEvent* event) {
  // The browser asks for its menu (the menu key, for one): ours opens instead, or none.
  if (!m_bRightClicks) return;
  if (m_bOwnMenu) {
    ShowOwnMenu(event->globalPos());
    return;
  }
  QWebEngineView::contextMenuEvent(event);
}
