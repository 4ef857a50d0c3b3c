/*
 * Creates a history pane for the signed-in user's id, initialised but hidden, and gives its
 * ownership to the caller.
 */
#include "ChatHistoryPanes.h"

#include "ChatRecordDlg.h"
#include "ContactModelCalls.h"

std::unique_ptr<ChatHistoryPane> ChatHistoryPanes::CreatePane(CWnd* window) {
  auto pane =
      std::make_unique<CChatRecordDlg>(window, ContactModelCalls::Current().OwnRecord().m_nId);
  pane->CreateHidden();
  return pane;
}
