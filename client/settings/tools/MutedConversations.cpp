/*
 * Sends the request first, then updates the local list id by id, and last refreshes the chat
 * windows that are open.
 */
#include "MutedConversations.h"

#include <QDateTime>

#include "ChatDlgCalls.h"
#include "ContactSettings.h"
#include "KivDlg.h"
#include "SettingsRequests.h"

void UnmuteConversations(int type, const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return;
  SetMessageNoHint(static_cast<std::uint32_t>(2 + type), ids);
  // Taken once before the loop, so all ids of one call carry the same time.
  const auto now = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  for (std::uint32_t id : ids)
    SetMessageNoHint(1, type, id, now);
  // Without a main window the lists are already updated and only the window refresh is skipped.
  CKivDlg* main = CKivDlg::Instance();
  if (!main) return;
  for (std::uint32_t id : ids) {
    const ChatWindowEntry* entry =
        type == 0 ? main->OpenChatWindows().FindSingleChatWindow(static_cast<std::int32_t>(id))
                  : main->OpenChatWindows().FindPublicGroupWindow(id);
    if (entry) ChatDlgCalls::Current().BlockTips(entry->window);
  }
}
