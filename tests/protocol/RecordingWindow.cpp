/*
 * Turns the messages it takes into RecordedMessage entries, kept in arrival order for tests to
 * query. WindowProc first looks for a taker registered with Accept; without one the message goes
 * through the message map to OnPlain, OnRecord or OnNotice. Both ways end in Record, which stamps
 * the message number and appends under m_mutex. The query methods and the taker table use the same
 * mutex, so a test may look while messages come in. ScopedMainWindow installs such a window as the
 * main window and runs the thread that serves the post queue.
 */
#include "RecordingWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "MessageRoutes.h"
#include "PostQueue.h"
#include "ReceivedMessage.h"
#include "TerminalRecords.h"
#include "TestSupport.h"
#include "WndMessageThread.h"

// A message with a taker never gets here, because WindowProc looks for takers first. The OnRecord
// argument is the declaration whose Take unpacks lParam, so it must fit the record actually
// posted; kMsgFriendGroupEvent is unpacked with kMsgFriendGroupCopy.
BEGIN_MESSAGE_MAP(CRecordingWindow, CWnd)
ON_MESSAGE(kMsgSignInFailed, OnRecord<kMsgSignInFailed>)
ON_MESSAGE(kMsgSignInSucceeded, OnPlain)
ON_MESSAGE(kMsgQrCodeState, OnRecord<kMsgQrCodeState>)
ON_MESSAGE(kMsgQrCodeConfirmed, OnRecord<kMsgQrCodeConfirmed>)
ON_MESSAGE(kMsgForcedOffline, OnRecord<kMsgForcedOffline>)
ON_MESSAGE(kMsgConnectionLost, OnPlain)
ON_MESSAGE(kMsgServerNotice, OnNotice)
ON_MESSAGE(kMsgReceivedMessage, OnRecord<kMsgReceivedMessage>)
ON_MESSAGE(kMsgUnsentMessage, OnRecord<kMsgUnsentMessage>)
ON_MESSAGE(kMsgShowTip, OnRecord<kMsgShowTip>)
ON_MESSAGE(kMsgResync, OnPlain)
ON_MESSAGE(kMsgAccountDeleted, OnPlain)
ON_MESSAGE(kMsgGroupPacket, OnRecord<kMsgGroupPacket>)
ON_MESSAGE(kMsgSyncResult, OnRecord<kMsgSyncResult>)
ON_MESSAGE(kMsgFriendPacket, OnRecord<kMsgFriendPacket>)
ON_MESSAGE(kMsgFriendGroupEvent, OnRecord<kMsgFriendGroupCopy>)
ON_MESSAGE(kMsgVisitorPacket, OnRecord<kMsgVisitorPacket>)
ON_MESSAGE(WM_COMMAND, OnPlain)
END_MESSAGE_MAP()

CRecordingWindow::CRecordingWindow() {
  // Terminal notices arrive with every sign-in of the account's other terminal; the payload is a
  // copy of the record.
  AcceptRecord(kMsgTerminalEvent);
}
CRecordingWindow::~CRecordingWindow() = default;

LRESULT CRecordingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Set before any dispatch, because handlers called through the map are not told the message
  // number and Record reads it from here.
  m_current = message;
  Taker taker;
  {
    // The taker is copied out and the lock released before it runs: Record locks the same
    // non-recursive mutex and would deadlock otherwise.
    std::lock_guard lock(m_mutex);
    if (const auto found = m_takers.find(message); found != m_takers.end()) taker = found->second;
  }
  if (!taker) return CWnd::WindowProc(message, wParam, lParam);
  RecordedMessage record;
  record.wParam = wParam;
  taker(record, wParam, lParam);
  Record(std::move(record));
  return 0;
}

void CRecordingWindow::Accept(UINT message, Taker taker) {
  std::lock_guard lock(m_mutex);
  // A second Accept for the same message replaces the earlier taker.
  m_takers[message] = std::move(taker);
}

void CRecordingWindow::AcceptAndRoute(UINT message) {
  // The taker leaves the record without a payload, and the entry is added only after Deliver has
  // returned.
  Accept(message, [this, message](RecordedMessage&, WPARAM wParam, LPARAM lParam) {
    if (MessageRoutes* routes = MessageRoutes::OfWindow(GetSafeHwnd()))
      routes->Deliver(message, wParam, lParam);
  });
}

void CRecordingWindow::Record(RecordedMessage message) {
  message.message = m_current;
  std::lock_guard lock(m_mutex);
  m_messages.push_back(std::move(message));
}

// The Keep overloads are chosen by the record type that OnRecord took.
void CRecordingWindow::Keep(RecordedMessage& record, const PacketCopy& copy) {
  record.bytes = copy.bytes;
}

void CRecordingWindow::Keep(RecordedMessage& record, const ReceivedMessage& message) {
  record.payload = message;
}

void CRecordingWindow::Keep(RecordedMessage& record, const TipText& tip) {
  record.title = tip.title;
  record.text = tip.text;
}

LRESULT CRecordingWindow::OnPlain(WPARAM wParam, LPARAM) {
  RecordedMessage record;
  record.wParam = wParam;
  Record(std::move(record));
  return 0;
}

LRESULT CRecordingWindow::OnNotice(WPARAM wParam, LPARAM lParam) {
  RecordedMessage record;
  record.wParam = wParam;
  if (wParam == kNoticeDatabaseUpdate) {
    const std::unique_ptr<DatabaseUpdateRecord> update = kMsgDatabaseUpdateNotice.Take(lParam);
    // An update of kind kSetOrgType is told apart by its value, other kinds by their message id.
    record.value =
        update->kind == DatabaseUpdateRecord::kSetOrgType ? update->value : update->messageId;
  } else if (wParam == kNoticeMessageId) {
    const std::unique_ptr<MessageIdRecord> id = kMsgMessageIdNotice.Take(lParam);
    // Joins the two halves, widening the high one before the shift: high 1 and low 2 give
    // 4294967298.
    record.value = static_cast<std::int64_t>((std::uint64_t{id->numberHigh} << 32) | id->numberLow);
  }
  Record(std::move(record));
  return 0;
}

std::vector<RecordedMessage> CRecordingWindow::Messages() const {
  std::lock_guard lock(m_mutex);
  return m_messages;
}

std::optional<RecordedMessage> CRecordingWindow::Find(UINT message,
                                                      std::optional<WPARAM> wParam) const {
  std::lock_guard lock(m_mutex);
  for (const RecordedMessage& record : m_messages) {
    // An empty wParam matches every value, while a given 0 matches only 0.
    if (record.message == message && (!wParam || record.wParam == *wParam)) return record;
  }
  return std::nullopt;
}

std::size_t CRecordingWindow::Count(UINT message) const {
  std::lock_guard lock(m_mutex);
  std::size_t count = 0;
  for (const RecordedMessage& record : m_messages)
    count += record.message == message ? 1 : 0;
  return count;
}

std::optional<RecordedMessage> CRecordingWindow::WaitFor(UINT message, std::optional<WPARAM> wParam,
                                                         int timeoutMs) const {
  WaitUntil([&] { return Find(message, wParam).has_value(); }, timeoutMs);
  // Searches again instead of using the wait's result, so a timeout simply yields nullopt.
  return Find(message, wParam);
}

void CRecordingWindow::Clear() {
  std::lock_guard lock(m_mutex);
  m_messages.clear();
}

bool DrainPostQueue() {
  return DrainPostedMessages([](HWND window, UINT message) { PostToWindow(window, message); });
}

ScopedMainWindow::ScopedMainWindow()
    : m_window(std::make_unique<CRecordingWindow>()),
      m_poster(std::make_unique<CWndMessageThread>()) {
  // The window is registered before the poster starts, so queued messages find their target.
  SetMainWindowHandle(m_window->GetSafeHwnd());
  MainWindowRoutes().ServeWindow(m_window->GetSafeHwnd());
  m_poster->Start();
}

ScopedMainWindow::~ScopedMainWindow() {
  // Let what is queued arrive before the window goes (what does not is freed with its record).
  EXPECT_TRUE(DrainPostQueue());
  // Stopped only after the drain, which needs a running consumer, and before the window is
  // unregistered.
  m_poster->StopAndWait();
  MainWindowRoutes().ServeWindow(HWND{});
  SetMainWindowHandle(HWND{});
  PostQueueClear();
}
