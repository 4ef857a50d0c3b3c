#pragma once
// The voice call or meeting of a conversation window: the panel the voice library makes for it
// (a hidden child of the window), the page the right panel shows for it, and what closing that
// page asks and does. Owned by the window (std::unique_ptr), which keeps the voice button and
// the right panel's tabs in step with what this holds. UI thread.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "CallPanelHost.h"
#include "VoicePageHooks.h"
#include "VoicePanel.h"

class ChatVoiceCall {
 public:
  // window: the parent of the panel; closePanel: the window's close of its voice page, which
  // the panel's closing hook runs.
  ChatVoiceCall(QWidget& window, std::function<void()> closePanel);
  ~ChatVoiceCall();

  // Makes the panel with the fields, sends its opening request and shows it as the voice page;
  // false when the program makes no panel. Nothing is made while a panel is open.
  bool Open(const VoicePanel::Fields& fields, CallPanelHost host);
  // The voice engine hangs up the panel's call and the panel and its page go; false when no
  // panel was open.
  bool Close();
  VoicePanel* Panel() const { return m_panel.get(); }

  // The page the right panel shows for the call and the hooks of its closing, as a voice
  // library's own page attaches itself; Detach forgets both (the page stays with its owner).
  void Attach(QWidget* page, VoicePageHooks hooks);
  void Detach();
  QWidget* Page() const { return m_page; }

  // What closing the page asks first: none while no page is shown or it has no question.
  VoicePageHooks::Question Question() const;
  // Ends what runs on the page, then takes the page away, each through its hook.
  void EndOnClose() const;
  void ClosePage() const;

 private:
  // The questions of the panel made here.
  VoicePageHooks PanelHooks();

  QWidget& m_window;
  std::function<void()> m_closePanel;
  std::unique_ptr<VoicePanel> m_panel;
  QPointer<QWidget> m_page;
  VoicePageHooks m_hooks;
};
