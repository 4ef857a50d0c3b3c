#pragma once
// The minimal remote-assistance panel a one-to-one window shows on the first page of its right
// panel while no remote-assistance library is built in: what waits or runs, in words, and the
// buttons of the state (accept and refuse an incoming request or invitation, cancel the
// user's own, end a running session). Global keys are the remote library's: the stop button
// stands in for Shift+Esc. UI thread.

#include "CallPanels.h"

class QLabel;
class QPushButton;

class AssistPanelPage final : public QWidget, public RemoteAssistPanel {
 public:
  AssistPanelPage(QWidget* parent, CallPanelHost host);

  QWidget* Widget() override { return this; }
  void LayoutButtons() override;
  bool RegisterStopHotKey() override;
  void UnregisterStopHotKey() override { fields.stopKeyUnregistered = true; }

  // The sentence the panel shows for a state and the peer's name.
  static QString StateText(int state, const QString& peer);

 private:
  CallPanelHost m_host;
  QLabel* m_text;
  QPushButton* m_accept;
  QPushButton* m_refuse;
  QPushButton* m_stop;
};
