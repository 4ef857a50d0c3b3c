/*
 * Connects the rest of the program to the message manager window. One class registers itself as
 * the current HistoryCalls receiver, creates the window on the first request to open it and keeps
 * it for later ones; change notices are passed on only while a window exists. The other class
 * answers the window's questions from global sign-in values, the contact store and the clock, and
 * sends its chat requests to the main window.
 */
#include "MessageManagerForMainWindow.h"

#include <QDateTime>

#include "ConnectionValues.h"
#include "ContactStore.h"
#include "HistoryKind.h"
#include "KivDlg.h"
#include "MessageManagerHost.h"
#include "contactviews/bridges/MainWindowPaneHost.h"
#include "MsgRecordDlg.h"
#include "SelectTimeDlg.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"

namespace {

constexpr std::int32_t kSendingDisabledResult = 4;

// Empty parts are dropped and blanks trimmed: "12, 7,,9" gives 12, 7, 9. A part that is not a
// number becomes 0 instead of being left out.
std::vector<std::int32_t> MemberIds(const QString& members) {
  std::vector<std::int32_t> ids;
  for (const QString& part : members.split(u',', Qt::SkipEmptyParts))
    ids.push_back(part.trimmed().toInt());
  return ids;
}

}  // namespace

// The window's questions answered by the program.
class MessageManagerProgramHost final : public MessageManagerHost {
 public:
  // The store is kept by reference and has to outlive this host.
  explicit MessageManagerProgramHost(CContactStore& store) : m_store(store) {}
  std::int32_t OwnId() override;
  QString AccountName() override;
  QString ProductName() override;
  bool SendingDisabled() override;
  bool VisitorAnswerable(std::int32_t visitorId) override;
  std::int64_t Now() override;
  QTimeZone TimeZone() override;
  void OpenChatWindow(std::int32_t contactId) override;
  void StartMultiChat(const std::vector<std::int32_t>& ids) override;
  void OpenStoredMultiChat(const QString& members, std::int32_t creatorId,
                           std::int32_t chatId) override;
  void ShowContactCard(std::int32_t id) override;
  int Ask(QWidget* over, const QString& text, const QString& title, int buttons) override;
  std::optional<HistoryTimeRange> ChooseTimeRange(QWidget* over, int mode) override;

 private:
  CContactStore& m_store;
};


MessageManagerForMainWindow::MessageManagerForMainWindow(CContactStore& store)
    : m_host(std::make_unique<MessageManagerProgramHost>(store)) {
  HistoryCalls::Register(this);
}

// Unregisters only if this object is still the current receiver, so that destroying it does not
// remove another one registered in the meantime.
MessageManagerForMainWindow::~MessageManagerForMainWindow() {
  if (&HistoryCalls::Current() == this) HistoryCalls::Register(nullptr);
}

// m_creating stops re-entry: m_window is assigned only after the constructor returns, so a nested
// call made during construction would otherwise build a second window. Such a call gets false and
// its open callback is not run. initialSelectId matters only when the window is created here; for
// an existing one the callback has to do the selecting.
bool MessageManagerForMainWindow::OpenWindow(std::int32_t initialSelectId,
                                             const std::function<void(CMsgRecordDlg&)>& open) {
  if (m_creating) return false;
  m_creating = true;
  if (!m_window) m_window = std::make_unique<CMsgRecordDlg>(*m_host, initialSelectId);
  open(*m_window);
  m_creating = false;
  return true;
}

void MessageManagerForMainWindow::OpenMessageManager() {
  // Taken before OpenWindow, which creates the window; asked inside the callback, the test would
  // be true each time and Open would not be called.
  const bool existed = m_window != nullptr;
  if (!OpenWindow(-1, [existed](CMsgRecordDlg& window) {
        if (existed) window.BringBack();
        else window.Open();
      }))
    return;
  // Reached only when OpenWindow returned true, so m_window is set.
  m_window->UpdateToolbarState();
  m_window->raise();
  m_window->activateWindow();
}

// A group id is not passed as the initial partner, so -1 goes to the constructor and OpenOnPartner
// receives the id together with the group flag. The result is ignored: a request arriving while
// the window is being opened is dropped.
void MessageManagerForMainWindow::OpenHistoryFor(int kind, std::int32_t id, bool group) {
  OpenWindow(group ? -1 : id,
             [&](CMsgRecordDlg& window) { window.OpenOnPartner(group, id, kind); });
}

// Answers from the window, not from the database, so without a window the result is false even for
// a partner with stored records.
bool MessageManagerForMainWindow::HasPartner(int kind, std::int32_t id) {
  return m_window && m_window->HasPartner(kind, id);
}

void MessageManagerForMainWindow::PartnerGainedHistory(int kind, std::int32_t id) {
  if (m_window) m_window->OnPartnerGainedHistory(kind, id);
}

// The row carries a single time, which serves as both the first and the last time of the record.
// Fields not set here keep their defaults.
void MessageManagerForMainWindow::MultiPersonLogAdded(const MultiPersonLogRow& row) {
  if (!m_window) return;
  HistoryRecord record;
  record.id = row.id;
  record.kind = HistoryKind::kMultiPerson;
  record.members = row.members;
  record.summary = row.subject;
  record.firstTime = record.lastTime = row.time;
  m_window->OnMultiChatRecord(record);
}

void MessageManagerForMainWindow::OwnAvatarChanged() {
  if (m_window) m_window->LoadAvatar();
}

void MessageManagerForMainWindow::VisitorRemarkChanged() {
  if (m_window) m_window->BuildCategoryTree(-1);
}

std::int32_t MessageManagerProgramHost::OwnId() {
  return static_cast<std::int32_t>(OwnUserId.load());
}

QString MessageManagerProgramHost::AccountName() {
  return SessionPaths::Account();
}

QString MessageManagerProgramHost::ProductName() {
  return SignInValues::ProductDisplayName();
}

bool MessageManagerProgramHost::SendingDisabled() {
  return LoginResultCode.load() == kSendingDisabledResult;
}

// Looks only at cached contacts; a visitor missing from the cache counts as not answerable.
bool MessageManagerProgramHost::VisitorAnswerable(std::int32_t visitorId) {
  const ContactInfo* visitor = m_store.FindCached(visitorId);
  return visitor && visitor->m_bVisitorReplied;
}

std::int64_t MessageManagerProgramHost::Now() {
  return QDateTime::currentSecsSinceEpoch();
}

QTimeZone MessageManagerProgramHost::TimeZone() {
  return QTimeZone::systemTimeZone();
}

// Without a main window the request is silently dropped, as in the two chat methods below.
void MessageManagerProgramHost::OpenChatWindow(std::int32_t contactId) {
  if (CKivDlg* main = CKivDlg::Instance()) main->OpenChatWindows().OpenChatWindow(contactId, false);
}

void MessageManagerProgramHost::StartMultiChat(const std::vector<std::int32_t>& ids) {
  if (CKivDlg* main = CKivDlg::Instance()) main->OpenChatWindows().StartMultiChat(false, ids);
}

void MessageManagerProgramHost::OpenStoredMultiChat(const QString& members,
                                                      std::int32_t creatorId, std::int32_t chatId) {
  if (CKivDlg* main = CKivDlg::Instance())
    main->OpenChatWindows().OpenGroupChat(creatorId, chatId, MemberIds(members), false);
}

// The pane host is a temporary that lives just for this call. Its two callbacks are stubs
// returning 0 and null, since no pane stands behind it here.
void MessageManagerProgramHost::ShowContactCard(std::int32_t id) {
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  MainWindowPaneHost host(*main, m_store, [] { return 0; }, [] { return nullptr; });
  host.ShowContactCard(id);
}

int MessageManagerProgramHost::Ask(QWidget* over, const QString& text, const QString& title,
                                     int buttons) {
  return ShowMsgBox(over, text, 0, title, 1, buttons);
}

// Blocks until the dialog closes. Any result but IDOK gives nullopt, which keeps a cancelled
// choice apart from a chosen range, and the range is read while the dialog object still exists.
std::optional<HistoryTimeRange> MessageManagerProgramHost::ChooseTimeRange(QWidget* over,
                                                                             int mode) {
  CSelectTimeDlg chooser(mode, Now(), TimeZone(), over);
  if (chooser.DoModal() != IDOK) return std::nullopt;
  return chooser.Range();
}
