/*
 * Opens, tracks and closes the broadcast dialogs and answers their questions about the rest of the
 * program. The Create calls fill a dialog's fields before OpenWindow, because the dialog reads
 * them while it builds its controls. Dialogs sit in a map under their window handle with guarded
 * pointers, so a handle that outlives its dialog finds nothing. A closing dialog calls back
 * WindowClosed, which drops the map entry and has the main window forget the unread key.
 */
#include "BroadcastWindowsForMainWindow.h"

#include <QColorDialog>
#include <QDateTime>
#include <QFontDialog>

#include "BroadcastSending.h"
#include "ChatWindows.h"
#include "ContactCard.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "HistoryCalls.h"
#include "KivDlg.h"
#include "MainWindowMessages.h"
#include "PostQueue.h"
#include "RadioMsgDlg.h"
#include "ReadMarks.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "contactviews/dialogs/UserSelDlg.h"

namespace {

constexpr std::int32_t kSendingDisabled = 4;
// The read report and the stamp lookup share this kind, so a stamp from BroadcastStamp can be
// handed to ReportRead.
constexpr std::int32_t kBroadcastReadKind = 8;
// The message manager's category of broadcasts.
constexpr int kBroadcastHistoryKind = 5;

}  // namespace

BroadcastWindowsForMainWindow::BroadcastWindowsForMainWindow(const CContactStore& store)
    : m_store(store) {
  BroadcastWindowCalls::Register(this);
}

BroadcastWindowsForMainWindow::~BroadcastWindowsForMainWindow() {
  // Unregistering comes first, so that no caller reaches this object through BroadcastWindowCalls
  // while its windows are being deleted.
  BroadcastWindowCalls::Register(nullptr);
  // The windows still open go with the signed-in period that hosts them.
  for (auto& [handle, window] : m_windows)
    delete window.data();
}

CRadioMsgDlg* BroadcastWindowsForMainWindow::Make() {
  // Entries of dialogs deleted without WindowClosed go first. emplace keeps an existing entry, so
  // a stale one under a reused handle would keep the new dialog out of the map and Find would
  // return null for it.
  std::erase_if(m_windows, [](const auto& entry) { return entry.second.isNull(); });
  auto* window = new CRadioMsgDlg(*this);
  m_windows.emplace(window->GetSafeHwnd(), window);
  return window;
}

CRadioMsgDlg* BroadcastWindowsForMainWindow::Find(HWND window) const {
  const auto found = m_windows.find(window);
  return found == m_windows.end() ? nullptr : found->second.data();
}

void BroadcastWindowsForMainWindow::OpenWindow(HWND window) {
  if (CRadioMsgDlg* dialog = Find(window)) dialog->OpenWindow();
}

void BroadcastWindowsForMainWindow::CreateBroadcastWindow(
    const QString& ownName, std::int32_t ownId, const std::vector<ContactInfo>& recipients) {
  std::vector<std::int32_t> ids;
  for (const ContactInfo& recipient : recipients)
    ids.push_back(recipient.m_nId);
  CreateBroadcastWindowTo(ownName, ownId, ids, recipients);
}

// The ids become the request's receivers, while the records supply the shown names and the id line
// of the text.
void BroadcastWindowsForMainWindow::CreateBroadcastWindowTo(
    const QString& ownName, std::int32_t ownId, const std::vector<std::int32_t>& ids,
    const std::vector<ContactInfo>& recipients) {
  CRadioMsgDlg* window = Make();
  window->m_nSenderId = ownId;
  window->m_strSender = ownName;
  window->m_vecRecvContacts = recipients;
  window->m_vecRecvIds = ids;
  window->OpenWindow();
}

// With show false the dialog only holds the data; its controls are built by the first OpenWindow
// on the returned handle.
HWND BroadcastWindowsForMainWindow::CreateBroadcastShown(const BroadcastShown& broadcast,
                                                         bool show) {
  CRadioMsgDlg* window = Make();
  window->m_bShowRecv = true;
  window->m_nSenderId = broadcast.senderId;
  window->m_strSender = broadcast.senderName;
  window->m_strRecvNames = broadcast.recipientNames;
  window->m_strText = broadcast.body;
  window->m_strRtf = broadcast.richBody;
  window->m_tMsgTime = broadcast.time;
  window->m_nMsgSid = broadcast.serverId;
  window->m_bSystemNotice = broadcast.system;
  // A system broadcast gets sender 0, whatever id came with it.
  if (broadcast.system) window->m_nSenderId = 0;
  window->m_bResend = broadcast.failed;
  window->m_strResendIds = broadcast.recipientIds;
  if (show) window->OpenWindow();
  return window->GetSafeHwnd();
}

// Goes through the dialog's own CloseWindow, so that WindowClosed runs and the unread key goes
// too. An unknown handle is ignored.
void BroadcastWindowsForMainWindow::DestroyBroadcastShown(HWND window) {
  if (CRadioMsgDlg* dialog = Find(window)) dialog->CloseWindow();
}

std::int64_t BroadcastWindowsForMainWindow::Now() {
  return QDateTime::currentSecsSinceEpoch();
}

void BroadcastWindowsForMainWindow::Tell(QWidget* parent, const QString& text, int sizeCode) {
  ShowMsgBox(parent, text, sizeCode, QStringLiteral("提示"));
}

ContactInfo BroadcastWindowsForMainWindow::Own() {
  return ContactModelCalls::Current().OwnRecord();
}

bool BroadcastWindowsForMainWindow::SendingDisabled() {
  return LoginResultCode.load() == kSendingDisabled;
}

ContactInfo BroadcastWindowsForMainWindow::Contact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

QString BroadcastWindowsForMainWindow::NameList(const std::vector<std::int32_t>& ids) {
  return FormatNameList(m_store, ids);
}

SendPermission BroadcastWindowsForMainWindow::Permission(
    const std::vector<std::int32_t>& receivers) {
  return CheckSendPermission(receivers, false);
}

// No value means that the picker was cancelled, while an empty list is a real result. Picked ids
// whose record comes back with id -1 are dropped: three ids with one such record give two
// contacts.
std::optional<std::vector<ContactInfo>> BroadcastWindowsForMainWindow::PickReceivers(
    QWidget* parent, const std::vector<ContactInfo>& preset) {
  CUserSelDlg::Request request;
  request.preset = preset;
  request.presetRemovable = true;
  const std::optional<std::vector<std::int32_t>> ids = CUserSelDlg::Pick(parent, m_store, request);
  if (!ids) return std::nullopt;
  std::vector<ContactInfo> records;
  for (const std::int32_t id : *ids) {
    ContactInfo info = Contact(id);
    if (info.m_nId != -1) records.push_back(std::move(info));
  }
  return records;
}

std::optional<QColor> BroadcastWindowsForMainWindow::PickColour(QWidget* parent,
                                                                const QColor& initial) {
  const QColor colour = QColorDialog::getColor(initial, parent);
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

std::optional<QFont> BroadcastWindowsForMainWindow::PickFont(QWidget* parent,
                                                             const QFont& initial) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  return font;
}

bool BroadcastWindowsForMainWindow::Send(const OutgoingBroadcast& broadcast) {
  // Queued and logged are separate outcomes: with queued false and logged true the sender is still
  // listed, and the result is false.
  const BroadcastSent sent = SendAndLogBroadcast(broadcast);
  // The message manager lists the sender under the broadcasts once the row is stored.
  HistoryCalls& history = HistoryCalls::Current();
  if (sent.logged && !history.HasPartner(kBroadcastHistoryKind, broadcast.senderId))
    history.PartnerGainedHistory(kBroadcastHistoryKind, broadcast.senderId);
  return sent.queued;
}

void BroadcastWindowsForMainWindow::TellRefused(const QString& notice) {
  // The message carries its own copy of the text, because the broadcast window closes right after
  // this call.
  PostToWindow(GetMainWindowHandle(), kMsgSendRefusedNotice, 0, std::make_unique<QString>(notice));
}

void BroadcastWindowsForMainWindow::ReportRead(std::int64_t stamp) {
  MessageBoxReference read;
  read.kind = kBroadcastReadKind;
  read.sid = stamp;
  SendMessagesRead({&read, 1});
}

std::int64_t BroadcastWindowsForMainWindow::BroadcastStamp() {
  return ContactModelCalls::Current().FindMessageStamp(kBroadcastReadKind, 0, 0);
}

void BroadcastWindowsForMainWindow::WindowClosed(HWND window, const QString& unreadKey) {
  // From here on Find no longer returns the dialog, although it exists until its deferred deletion
  // runs.
  m_windows.erase(window);
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  ChatWindows& windows = main->OpenChatWindows();
  QString key = unreadKey;
  if (key.isEmpty()) {
    for (const ChatWindowEntry& entry : windows.Entries())
      if (entry.kind == 1 && entry.window == window) key = entry.key;
  }
  // The removal waits until the loop has ended, since it may change the list being walked.
  if (!key.isEmpty()) windows.RemoveUnreadSessionKey(key, true, true, true, true);
}
