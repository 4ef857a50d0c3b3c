/*
 * Joins the two sides of the pop-up: calls from the main window are passed on to the dialog, and
 * the dialog's requests are translated into calls on the stores and windows. The dialog holds a
 * reference to this object, which owns it, so neither is used without the other. Pending notices
 * and conversation windows are fetched anew on each call and may be absent, in which case queries
 * give an empty answer and actions do nothing.
 */
#include "MessageBoxTipHolder.h"

#include <QGuiApplication>
#include <QScreen>

#include <vector>

#include "BroadcastWindowCalls.h"
#include "ChatWindows.h"
#include "IncomingEventCalls.h"
#include "IncomingMessageHost.h"
#include "KivDlg.h"
#include "MainWindowDesktop.h"
#include "MessageBoxContacts.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "MessageBoxTipDlg.h"
#include "PendingNotices.h"
#include "TrayIcon.h"

// The pop-up is fully built before Register makes it reachable for others. Without a tick factory
// the dialog uses its default QtRepeatingTick.
MessageBoxTipHolder::MessageBoxTipHolder(CMessageBoxStore& store, MessageBoxHost& box,
                                         IncomingMessageHost& incoming, const MakeTick& tick)
    : m_store(store), m_box(box), m_incoming(incoming) {
  m_tip = tick ? std::make_unique<CMessageBoxTipDlg>(*this, tick())
               : std::make_unique<CMessageBoxTipDlg>(*this);
  m_tip->CreateHidden();
  MessageBoxTipCalls::Register(this);
}

// Unregisters only if this object is still the current one, so a holder registered later is left
// in place. This happens before m_tip is destroyed.
MessageBoxTipHolder::~MessageBoxTipHolder() {
  if (&MessageBoxTipCalls::Current() == this) MessageBoxTipCalls::Register(nullptr);
}

QWidget* MessageBoxTipHolder::Window() {
  return m_tip.get();
}

bool MessageBoxTipHolder::Shown() {
  return !m_tip->IsHidden();
}

bool MessageBoxTipHolder::Contains(const QPoint& screenPoint) {
  return m_tip->Contains(screenPoint);
}

void MessageBoxTipHolder::Hide() {
  m_tip->HideTip();
}

void MessageBoxTipHolder::UpdateAndPlace(bool onlyWhenChanged) {
  m_tip->UpdateAndPlace(onlyWhenChanged);
}

// Returns a reference, so the empty case needs a queue that outlives the call; the static one
// serves for that.
const std::deque<PendingNotice>& MessageBoxTipHolder::Notices() {
  static const std::deque<PendingNotice> kNone;
  PendingNotices* pending = m_box.Pending();
  return pending ? pending->Notices() : kNone;
}

void MessageBoxTipHolder::ClearNotices() {
  if (PendingNotices* pending = m_box.Pending())
    pending->RemoveAll([](const PendingNotice&) { return true; });
}

MsgBoxNaming MessageBoxTipHolder::Naming() {
  return MessageBoxNaming(m_box, m_incoming);
}

bool MessageBoxTipHolder::OnlyOnPhone(std::int32_t contactId) {
  // The leading :: is needed because the member of the same name hides the free function.
  return ::OnlyOnPhone(m_incoming, contactId);
}

bool MessageBoxTipHolder::ShownOffline(std::int32_t contactId) {
  return ::ShownOffline(m_incoming, contactId);
}

ScreenAreas MessageBoxTipHolder::TrayScreen() {
  std::vector<ScreenAreas> screens;
  std::size_t primary = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The size before push_back is the index this screen is about to get: if the second screen is
    // primary, primary becomes 1. It stays 0 if none matches.
    if (screen == QGuiApplication::primaryScreen()) primary = screens.size();
    screens.push_back({screen->geometry(), screen->availableGeometry()});
  }
  CKivDlg* window = CKivDlg::Instance();
  // Without a main window there is no tray point to pass, and the primary index is handed over in
  // either case.
  return ::TrayScreen(screens, window ? window->Desktop().TrayPoint() : std::nullopt, primary);
}

void MessageBoxTipHolder::OpenMessageBox(int mode) {
  IncomingEventCalls::Current().OpenMessageBox(mode);
}

void MessageBoxTipHolder::OpenFriendVerifyList() {
  m_box.OpenFriendVerifyList();
}

// The message is posted, not sent, so the list opens only after the current handler has returned
// to the message loop. Without a main window nothing is posted.
void MessageBoxTipHolder::OpenGroupVerifyList() {
  if (CKivDlg* window = CKivDlg::Instance())
    PostMessage(window->GetSafeHwnd(), WM_OPEN_VERIFY_LIST, 26, 0);
}

OpenWindowKind MessageBoxTipHolder::ActivateOpenWindow(const QString& key) {
  ChatWindows* windows = m_incoming.Windows();
  return windows ? windows->ActivateWindowOf(key) : OpenWindowKind::None;
}

// Null means no window list, no entry under the key, or a first entry without a window; in the
// last case a later entry with the same key is not tried. Callers use the pointer at once and do
// not keep it.
const ChatWindowEntry* MessageBoxTipHolder::FirstEntry(const QString& key) {
  ChatWindows* windows = m_incoming.Windows();
  if (!windows) return nullptr;
  // Only the first entry under the key counts, and only with its window.
  for (const ChatWindowEntry& entry : windows->Entries())
    if (entry.key == key) return entry.window == HWND{} ? nullptr : &entry;
  return nullptr;
}

// Kind 1 is a broadcast window; every other kind counts as a chat.
OpenWindowKind MessageBoxTipHolder::OpenWindowKindOf(const QString& key) {
  const ChatWindowEntry* entry = FirstEntry(key);
  if (!entry) return OpenWindowKind::None;
  return entry->kind == 1 ? OpenWindowKind::Broadcast : OpenWindowKind::Chat;
}

// Checks the kind again, so a key whose first entry is a chat leaves that window alone.
void MessageBoxTipHolder::DestroyBroadcastWindow(const QString& key) {
  const ChatWindowEntry* entry = FirstEntry(key);
  if (entry && entry->kind == 1) BroadcastWindowCalls::Current().DestroyBroadcastShown(entry->window);
}

void MessageBoxTipHolder::RemoveMessageBoxEntry(std::int32_t type, std::int32_t senderId,
                                                std::int32_t creatorId, std::int32_t chatId,
                                                std::int64_t time) {
  m_store.RemoveMessageBoxEntry(type, senderId, creatorId, chatId, time, true);
}

void MessageBoxTipHolder::RemoveUnreadSessionKey(const QString& key, bool fromContacts,
                                                 bool fromSessions, bool fromNotices,
                                                 bool fromWindows) {
  if (ChatWindows* windows = m_incoming.Windows())
    windows->RemoveUnreadSessionKey(key, fromContacts, fromSessions, fromNotices, fromWindows);
}

// Empties the whole list at once, where RemoveUnreadSessionKey works on a single key.
void MessageBoxTipHolder::ClearUnreadSessions() {
  if (ChatWindows* windows = m_incoming.Windows()) windows->UnreadSessions().clear();
}

void MessageBoxTipHolder::HideFileTipOf(const QString& key) {
  TrayIconMainWindowCalls::Current().HideFileTipOf(key);
}
