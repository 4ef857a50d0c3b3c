#pragma once
// The remote-assistance panel on the first page of a one-to-one window's right panel.

#include <QString>

class QWidget;

class RemoteAssistPanel {
 public:
  struct Fields {
    std::int32_t ownId = 0;
    std::int32_t peerId = 0;
    QString peerName;
    int state = 0;  // 0 to 5
    // False when the accepted session (states 4 and 5) has no viewer or served desktop here:
    // the panel says that remote assistance is not available, and its end button stays.
    bool sessionAvailable = true;
    bool stopKeyUnregistered = false;
  };

  virtual ~RemoteAssistPanel() = default;
  Fields fields;

  virtual QWidget* Widget() = 0;
  // Shows and places the buttons and texts of the state.
  virtual void LayoutButtons() = 0;
  // Shift+Esc stops a session in which the peer controls the user's desktop; false when the
  // desktop has no global keys (the stop button remains).
  virtual bool RegisterStopHotKey() = 0;
  virtual void UnregisterStopHotKey() = 0;
};
