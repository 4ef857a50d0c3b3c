/*
 * Follows a contact drag over the desktop and turns a drop on a chat window into an invitation.
 * Follow and Drop share one window lookup, so the cursor promises just what a drop would accept at
 * that point.
 */
#include "MainContactDrag.h"

#include <QWidget>

#include "ChatDlgCalls.h"
#include "ChatWindows.h"
#include "ContactDragCursor.h"
#include "DesktopProbe.h"
#include "MainInputFilter.h"
#include "MainWindowTabs.h"

CMainContactDrag::CMainContactDrag(QWidget& window, std::function<MainWindowTabs&()> tabs,
                                   std::function<DesktopProbe&()> probe, ChatWindows& chats)
    : m_window(window), m_tabs(std::move(tabs)), m_probe(std::move(probe)), m_chats(chats) {}

// Only entries of kind 0 that are initialised and have groupSid 0 can match. A visitor's window
// under the pointer gives the null handle, as empty desktop does.
HWND CMainContactDrag::ChatWindowUnderCursor() {
  DesktopProbe& probe = m_probe();
  // The probe answers with the top-level window under the pointer, the chat window itself
  // when the pointer is over any of its parts.
  const HWND under = probe.WindowAt(probe.CursorPos());
  if (under == HWND{}) return HWND{};
  ChatDlgCalls& chats = ChatDlgCalls::Current();
  for (const ChatWindowEntry& entry : m_chats.Entries()) {
    if (entry.kind != 0 || entry.window == HWND{}) continue;
    const std::optional<ChatDlgFacts> facts = chats.DescribeChatDlg(entry.window);
    if (!facts || !facts->initialised || facts->groupSid != 0) continue;
    if (entry.window == under) return facts->isVisitor ? HWND{} : entry.window;
  }
  return HWND{};
}

bool CMainContactDrag::Active() const {
  MainWindowTabs& tabs = m_tabs();
  for (PaneSlot slot : DragPanesOfTab(tabs.CurrentTab())) {
    const MainWindowPane* pane = tabs.Pane(slot);
    if (pane && pane->IsDragging()) return true;
  }
  return false;
}

void CMainContactDrag::End() {
  // Ends the drag in all drag panes, not just the current tab's, which Active looks at.
  for (PaneSlot slot : kDragPanes) {
    if (MainWindowPane* pane = m_tabs().Pane(slot)) pane->EndDrag();
  }
  m_window.unsetCursor();
}

void CMainContactDrag::Follow() {
  // Without the mouse grab no button release can be relied on to finish the drag, so it ends here.
  if (QWidget::mouseGrabber() != &m_window) {
    End();
    return;
  }
  m_window.setCursor(ContactDragCursor(ChatWindowUnderCursor() != HWND{}));
}

void CMainContactDrag::Drop() {
  End();
  const HWND chat = ChatWindowUnderCursor();
  // Released before the early returns, so a drop outside any chat window also frees the mouse.
  if (QWidget::mouseGrabber() == &m_window) m_window.releaseMouse();
  if (chat == HWND{}) return;
  const std::vector<std::uint32_t> ids = m_tabs().SelectedIdsOfVisiblePane();
  if (ids.empty()) return;
  const std::vector<std::int32_t> members = ChatDlgCalls::Current().InviteMembers(chat, ids);
  // A single member makes no conversation of several, so at least two are needed.
  if (members.size() > 1) m_chats.StartMultiChat(false, members);
}
