#pragma once
// The history pane at the right edge of a conversation window: the conversation's stored
// messages, twenty a page. The window makes one through the registered factory when the user
// first opens it (the message history registers its pane at start-up; without one the window
// has no pane), owns it, shows it as the panel's history page and asks it for the newest page
// each time it opens. UI thread.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "UpwardCalls.h"
#include "WinTypes.h"

class CWnd;

// The pane posts it to its window when it has closed itself as a dialog; no parameters.
inline constexpr UINT kMsgHistoryPaneClosed = WM_USER + 2014;

class ChatHistoryPane {
 public:
  virtual ~ChatHistoryPane() = default;
  // The pane's window, a child of the conversation window.
  virtual QWidget* Widget() = 0;
  // A conversation with a visitor, and the message manager's category that "更多>>" opens.
  virtual void SetConversation(bool visitor, std::int32_t category) = 0;
  // A multi-person conversation or group: its stored log, newest page.
  virtual void LoadGroupLogId(std::int32_t creatorId, std::int32_t chatId) = 0;
  // A one-to-one or visitor conversation: the page (-1 the newest).
  virtual void LoadSinglePage(std::int32_t peerId, std::int32_t page) = 0;
  // The pane as the panel's page: shown, its view's refresh timer runs every 100 ms; hidden,
  // the timer stops.
  virtual void ShowOnPage(bool shown) = 0;
  virtual bool Refreshing() const = 0;
  // The pane shows the conversation's newest page (or nothing stored yet), not an older one
  // the user turned to.
  virtual bool ShowsNewestPage() const = 0;
  // The scrolled view of the stored messages (the mouse wheel over it scrolls it).
  virtual QWidget* ScrolledView() = 0;
};

class ChatHistoryPaneFactory : public UpwardCalls<ChatHistoryPaneFactory> {
 public:
  // A hidden pane whose parent is the window; none while no history is built in.
  virtual std::unique_ptr<ChatHistoryPane> CreatePane(CWnd* /*window*/) { return nullptr; }
};
