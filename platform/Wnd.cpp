#include "Wnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "MessageRoutes.h"
#include "UiThread.h"

namespace {

// The live windows of the process. Posting holds the lock while it queues the event and a
// window's destructor takes it to unregister, so a window cannot die in the middle of a post.
struct WindowRegistry {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, CWnd*> windows;
  std::uintptr_t lastHandle = 0;
};

WindowRegistry& Registry() {
  static WindowRegistry registry;
  return registry;
}

QEvent::Type WindowMessageEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// A posted message. Its payload (if any) is destroyed with the event: after the handler ran,
// or when Qt drops the event undelivered (the window was destroyed first, the application
// ended).
class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, PostedPayload payload = {})
      : QEvent(WindowMessageEventType()),
        m_message(message),
        m_wParam(wParam),
        m_lParam(lParam),
        m_payload(std::move(payload)) {}

  // What the handler gets in lParam: the payload's address for a message with a record.
  LPARAM LParam() { return m_payload ? reinterpret_cast<LPARAM>(&m_payload) : m_lParam; }

  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
  PostedPayload m_payload;
};

// Only valid while the registry lock is held.
CWnd* FindWindowLocked(HWND window) {
  auto& windows = Registry().windows;
  const auto found = windows.find(static_cast<std::uintptr_t>(window));
  return found == windows.end() ? nullptr : found->second;
}

// Runs on the UI thread: the window is looked up again there, so a window destroyed while
// the call was on its way is not touched.
LRESULT SendOnOwnThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* target = nullptr;
  {
    std::lock_guard lock(Registry().mutex);
    target = FindWindowLocked(window);
  }
  return target ? target->SendMessage(message, wParam, lParam) : 0;
}

}  // namespace

MessageHandler MessageMap::Find(UINT message) const {
  for (const MessageMap* map = this; map; map = map->base) {
    for (std::size_t i = 0; i < map->count; ++i) {
      if (map->entries[i].message == message) return map->entries[i].handler;
    }
  }
  return nullptr;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard lock(Registry().mutex);
  CWnd* target = FindWindowLocked(window);
  if (!target) return false;
  QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam));
  return true;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, PostedPayload&& payload) {
  std::lock_guard lock(Registry().mutex);
  CWnd* target = FindWindowLocked(window);
  if (!target) return false;
  QCoreApplication::postEvent(target,
                              new WindowMessageEvent(message, wParam, 0, std::move(payload)));
  return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool onOwnThread = false;
  {
    std::lock_guard lock(Registry().mutex);
    CWnd* target = FindWindowLocked(window);
    if (!target) return 0;
    onOwnThread = target->thread() == QThread::currentThread();
  }
  if (onOwnThread) return SendOnOwnThread(window, message, wParam, lParam);
  QObject* uiThread = QCoreApplication::instance();
  if (!uiThread) return 0;
  LRESULT result = 0;
  QMetaObject::invokeMethod(
      uiThread, [=] { return SendOnOwnThread(window, message, wParam, lParam); },
      Qt::BlockingQueuedConnection, &result);
  return result;
}

bool IsWindow(HWND window) {
  std::lock_guard lock(Registry().mutex);
  return FindWindowLocked(window) != nullptr;
}

CWnd::CWnd(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  PQ_ASSERT_UI_THREAD();
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  m_hWnd = static_cast<HWND>(++registry.lastHandle);
  registry.windows.emplace(registry.lastHandle, this);
}

CWnd::~CWnd() {
  PQ_ASSERT_UI_THREAD();
  std::lock_guard lock(Registry().mutex);
  Registry().windows.erase(static_cast<std::uintptr_t>(m_hWnd));
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (thread() != QThread::currentThread()) return ::SendMessage(m_hWnd, message, wParam, lParam);
  PQ_ASSERT_UI_THREAD();
  return WindowProc(message, wParam, lParam);
}

bool CWnd::SetTimer(UINT_PTR id, UINT elapseMs) {
  // Shorter periods are raised to 10 ms, the shortest a window timer runs at.
  constexpr UINT kMinimumElapseMs = 10;
  KillTimer(id);
  const int qtId = startTimer(static_cast<int>(std::max(elapseMs, kMinimumElapseMs)));
  if (qtId == 0) return false;
  m_timers[id] = qtId;
  return true;
}

bool CWnd::KillTimer(UINT_PTR id) {
  const auto found = m_timers.find(id);
  if (found == m_timers.end()) return false;
  killTimer(found->second);
  m_timers.erase(found);
  return true;
}

const MessageMap& CWnd::ThisMessageMap() {
  static const MessageMap map{nullptr, nullptr, 0};
  return map;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const MessageHandler handler = GetMessageMap().Find(message))
    return (this->*handler)(wParam, lParam);
  if (MessageRoutes* routes = MessageRoutes::OfWindow(m_hWnd))
    routes->Deliver(message, wParam, lParam);
  return 0;
}

void CWnd::OnTimer(UINT_PTR) {}

bool CWnd::event(QEvent* event) {
  if (event->type() == WindowMessageEventType()) {
    PQ_ASSERT_UI_THREAD();
    auto* posted = static_cast<WindowMessageEvent*>(event);
    WindowProc(posted->m_message, posted->m_wParam, posted->LParam());
    return true;
  }
  return QWidget::event(event);
}

void CWnd::timerEvent(QTimerEvent* event) {
  for (const auto& [id, qtId] : m_timers) {
    if (qtId == event->timerId()) {
      OnTimer(id);
      return;
    }
  }
  QWidget::timerEvent(event);
}
