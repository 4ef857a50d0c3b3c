#pragma once
// Windows and their messages.
//
// Windows live on the UI thread; other threads reach them only through handles.
// Every CWnd gets a process-wide handle when it is constructed and loses it when it is
// destroyed. PostMessage may be called from any thread: the message is delivered on the UI
// thread, in posting order, to the window's WindowProc, which looks the message up in the
// class's message map. A message that carries a heap record is declared once with the
// record's type (Msg.h): the sender posts a std::unique_ptr and the handler takes the record
// back with the same declaration. Posting to a handle that no longer exists returns false and
// leaves the record with the sender; a record whose message never reaches a handler that takes
// it is destroyed with the message.

#include <QWidget>

#include <cstddef>
#include <map>
#include <memory>

#include "Msg.h"
#include "PostedPayload.h"
#include "WinTypes.h"

class CWnd;

using MessageHandler = LRESULT (CWnd::*)(WPARAM, LPARAM);

struct MessageEntry {
  UINT message;
  MessageHandler handler;
};

// A class's table from message number to member function, chained to its base's table.
struct MessageMap {
  const MessageMap* base;
  const MessageEntry* entries;
  std::size_t count;
  MessageHandler Find(UINT message) const;
};

// Thread-safe; false when the window does not exist (the message is not queued).
bool PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Posts a message with a record in lParam. When the window exists the payload moves into the
// message; otherwise it stays with the caller and false comes back.
bool PostMessage(HWND window, UINT message, WPARAM wParam, PostedPayload&& payload);
// Posts a typed message with its record; the record stays with the caller when the window
// does not exist (false).
template <typename T>
bool PostMessage(HWND window, const Msg<T>& message, WPARAM wParam, std::unique_ptr<T>&& record) {
  PostedPayload payload(std::move(record));
  if (PostMessage(window, message.id, wParam, std::move(payload))) return true;
  record = payload.template Take<T>();
  return false;
}
// A message declared with a record is never posted with a bare number.
template <typename T>
bool PostMessage(HWND window, const Msg<T>& message, WPARAM wParam = 0, LPARAM lParam = 0) = delete;
// Runs the window's handler on the UI thread and returns its result; from another thread it
// blocks until the UI thread has run it. 0 when the window does not exist.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Whether the handle names a live window. Thread-safe.
bool IsWindow(HWND window);

class CWnd : public QWidget {
 public:
  explicit CWnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~CWnd() override;

  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }

  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  template <typename T>
  bool PostMessage(const Msg<T>& message, WPARAM wParam, std::unique_ptr<T>&& record) {
    return ::PostMessage(m_hWnd, message, wParam, std::move(record));
  }
  template <typename T>
  bool PostMessage(const Msg<T>& message, WPARAM wParam = 0, LPARAM lParam = 0) = delete;
  // On the window's own thread runs WindowProc at once; elsewhere as ::SendMessage.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Starts (or restarts) the timer with this id; OnTimer(id) runs every elapse milliseconds.
  bool SetTimer(UINT_PTR id, UINT elapseMs);
  bool KillTimer(UINT_PTR id);
  // The timer with this id runs.
  bool HasTimer(UINT_PTR id) const { return m_timers.count(id) != 0; }

  static const MessageMap& ThisMessageMap();

 protected:
  // The message map of the most derived class (declared by DECLARE_MESSAGE_MAP).
  virtual const MessageMap& GetMessageMap() const { return ThisMessageMap(); }
  // Dispatches through the message map; an unhandled message returns 0.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT_PTR id);

  bool event(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  HWND m_hWnd;
  std::map<UINT_PTR, int> m_timers;  // timer id -> Qt timer id
};

// In the class body:     DECLARE_MESSAGE_MAP()
// In the source file:    BEGIN_MESSAGE_MAP(CLoginDlg, CExDialog)
//                          ON_MESSAGE(WM_USER + 2029, OnLoginFailed)
//                        END_MESSAGE_MAP()
// Handlers have the signature LRESULT OnX(WPARAM, LPARAM).
#define DECLARE_MESSAGE_MAP()                        \
 public:                                             \
  static const MessageMap& ThisMessageMap();         \
                                                     \
 protected:                                          \
  const MessageMap& GetMessageMap() const override { \
    return ThisMessageMap();                         \
  }                                                  \
                                                     \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                             \
  const MessageMap& theClass::ThisMessageMap() {                           \
    using ThisClass [[maybe_unused]] = theClass;                           \
    static const MessageMap* const baseMap = &baseClass::ThisMessageMap(); \
    static const MessageEntry entries[] = {
#define ON_MESSAGE(message, memberFunction) \
  MessageEntry{(message), static_cast<MessageHandler>(&ThisClass::memberFunction)},

// The table ends with a sentinel so that a map without entries compiles too.
#define END_MESSAGE_MAP()                                                                  \
  MessageEntry{0, nullptr},                                                                \
  }                                                                                        \
  ;                                                                                        \
  static const MessageMap map{baseMap, entries, sizeof(entries) / sizeof(entries[0]) - 1}; \
  return map;                                                                              \
  }
