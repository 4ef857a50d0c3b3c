#pragma once
// A window that records the messages the connection threads post upward and frees the heap
// objects they carry. Tests make it the main window (and the login window).

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Wnd.h"

struct RecordedMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  QString text;                     // a heap text in lparam
  QString title;                    // a heap text in wparam (3100)
  std::vector<std::uint8_t> bytes;  // a PacketCopy
  std::int64_t value = 0;           // DatabaseUpdateRecord value / message id
  std::any payload;                 // what a taker (see Accept) kept of a heap record
};

class CRecordingWindow : public CWnd {
 public:
  CRecordingWindow();
  ~CRecordingWindow() override;

  std::vector<RecordedMessage> Messages() const;
  // The first recorded message with this id (and wparam when given).
  std::optional<RecordedMessage> Find(UINT message, std::optional<WPARAM> wParam = {}) const;
  std::size_t Count(UINT message) const;
  // Runs the event loop until such a message arrived or the time ran out.
  std::optional<RecordedMessage> WaitFor(UINT message, std::optional<WPARAM> wParam = {},
                                         int timeoutMs = 5000) const;
  void Clear();

  // Takes the messages with this id that the window does not know itself: the taker owns what
  // wParam/lParam carry (it frees the heap records) and fills the record, e.g. its payload.
  using Taker = std::function<void(RecordedMessage& record, WPARAM wParam, LPARAM lParam)>;
  void Accept(UINT message, Taker taker);
  // Takes the messages with this id whose lParam is a heap Record: the window frees it and
  // keeps a copy as the payload.
  template <typename Record>
  void AcceptRecord(UINT message) {
    Accept(message, [](RecordedMessage& record, WPARAM, LPARAM lParam) {
      std::unique_ptr<Record> owned(reinterpret_cast<Record*>(lParam));
      record.payload = *owned;
    });
  }

 private:
  LRESULT OnText(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlain(WPARAM wParam, LPARAM lParam);
  LRESULT OnReceived(WPARAM wParam, LPARAM lParam);  // payload: the ReceivedMessage
  LRESULT OnCopy(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnTip(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Record(RecordedMessage message);

  UINT m_current = 0;
  mutable std::mutex m_mutex;
  std::vector<RecordedMessage> m_messages;
  std::map<UINT, Taker> m_takers;

  DECLARE_MESSAGE_MAP()
};

// Drains the post queue of background threads (see DrainPostedMessages): whatever was queued
// before has reached its window. Needs a running consumer, such as ScopedMainWindow's.
bool DrainPostQueue();

// Starts the post-queue consumer and makes the window the main window for a test's lifetime.
class ScopedMainWindow {
 public:
  ScopedMainWindow();
  ~ScopedMainWindow();
  CRecordingWindow& window() { return *m_window; }
  HWND handle() const { return m_window->GetSafeHwnd(); }

 private:
  std::unique_ptr<CRecordingWindow> m_window;
  std::unique_ptr<class CWndMessageThread> m_poster;
};
