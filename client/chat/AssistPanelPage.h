#pragma once
// The minimal remote-assistance panel a one-to-one window shows on the first page of its right
// panel while no remote-assistance library is built in: the sentence of the state and its
// buttons (accept and refuse an incoming request or invitation, cancel the user's own, end a
// running session). While the peer controls the user's desktop, Shift+Esc pressed anywhere ends
// the session as the end button does; it goes through the program's hot-key backend, and where
// the desktop has no global keys the end button alone remains. UI thread.

#include "CallPanelHost.h"
#include "RemoteAssistPanel.h"
#include "Wnd.h"

class QLabel;
class QPushButton;

class AssistPanelPage final : public CWnd, public RemoteAssistPanel {
 public:
  AssistPanelPage(QWidget* parent, CallPanelHost host);
  ~AssistPanelPage() override;

  QWidget* Widget() override { return this; }
  void LayoutButtons() override;
  bool RegisterStopHotKey() override;
  void UnregisterStopHotKey() override;

  // The sentence the panel shows for a state, with the peer's name in bold where it has one,
  // as rich text.
  static QString StateText(int state, const QString& peer);

  // The panel's id of its stop key.
  static constexpr int kStopKeyId = 1;

 private:
  DECLARE_MESSAGE_MAP()
  // WM_HOTKEY: the stop key ends the session as the end button does.
  LRESULT OnHotKey(WPARAM id, LPARAM);

  CallPanelHost m_host;
  QLabel* m_text;
  QPushButton* m_accept;
  QPushButton* m_refuse;
  QPushButton* m_stop;
  bool m_stopKeyHeld = false;
};
