#pragma once
// The conversation windows' history panes: the program registers one of these for the
// signed-in period (ChatHistoryPaneFactory), and each window's pane is a CChatRecordDlg.

#include "ChatHistoryPane.h"

class ChatHistoryPanes final : public ChatHistoryPaneFactory {
 public:
  ChatHistoryPanes() { Register(this); }
  ~ChatHistoryPanes() override { Register(nullptr); }
  ChatHistoryPanes(const ChatHistoryPanes&) = delete;
  ChatHistoryPanes& operator=(const ChatHistoryPanes&) = delete;

  std::unique_ptr<ChatHistoryPane> CreatePane(CWnd* window) override;
};
