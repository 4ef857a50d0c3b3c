#pragma once
// A window that records the messages the connection threads post upward and takes the records
// they carry. Tests make it the main window (and the login window).

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Msg.h"
#include "Wnd.h"

struct PacketCopy;
struct ReceivedMessage;
struct TipText;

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

  // Takes the messages with this id that the window does not know itself: the taker takes the
  // record of the message (with its declaration) and fills the recorded message, e.g. its
  // payload.
  using Taker = std::function<void(RecordedMessage& record, WPARAM wParam, LPARAM lParam)>;
  void Accept(UINT message, Taker taker);
  // Takes the messages of this declaration and keeps a copy of their record as the payload.
  template <typename Record>
  void AcceptRecord(const Msg<Record>& message) {
    Accept(message, [message](RecordedMessage& record, WPARAM, LPARAM lParam) {
      if (const std::unique_ptr<Record> owned = message.Take(lParam)) record.payload = *owned;
    });
  }
  // Counts the messages with this id and hands each on to the routes serving the window, as the
  // program's main window does with what its own map does not take.
  void AcceptAndRoute(UINT message);

 private:
  // Records a message of this declaration with what its record holds (see Keep).
  template <const auto& kMessage>
  LRESULT OnRecord(WPARAM wParam, LPARAM lParam) {
    RecordedMessage record;
    record.wParam = wParam;
    if (const auto owned = kMessage.Take(lParam)) Keep(record, *owned);
    Record(std::move(record));
    return 0;
  }
  static void Keep(RecordedMessage& record, const QString& text) { record.text = text; }
  static void Keep(RecordedMessage& record, const PacketCopy& copy);
  static void Keep(RecordedMessage& record, const ReceivedMessage& message);
  static void Keep(RecordedMessage& record, const TipText& tip);
  LRESULT OnPlain(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotice(WPARAM wParam, LPARAM lParam);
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

// Starts the post-queue consumer and makes the window the main window for a test's lifetime:
// what its map and takers do not take goes to the main window's route table.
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
