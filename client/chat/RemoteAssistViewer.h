#pragma once
// The window that shows and controls the peer's desktop.

#include <cstdint>

class QWidget;

class RemoteAssistViewer {
 public:
  virtual ~RemoteAssistViewer() = default;
  virtual QWidget* Widget() = 0;
  virtual void StartClient(std::uint64_t sessionId) = 0;
  virtual void CloseSubWindows() = 0;
  // Ends the session once; with notifyPeer the peer is sent the end command.
  virtual void EndSession(bool notifyPeer) = 0;
};
