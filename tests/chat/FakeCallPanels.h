/*
 * Code under test asks the registered factory for its panels, and what it gets back writes into
 * state owned by that one factory object: the ordered `calls` list and the count of open voice
 * panels. A test builds the factory first, drives the window, then compares `calls` or reads
 * `hosts`. The panels, viewer and session hold plain references into the factory, so they have to
 * be destroyed before it.
 */
#pragma once
// Recording stand-ins for the voice panel, the remote-assistance panel, its viewer window and
// the served session, registered as the window's factory: each call a line in `calls`, the
// panels plain child widgets of the window (or, when asked, the library's own panels), the
// voice-device settings window a flag.

#include <QStringList>
#include <QWidget>

#include <memory>

#include "CallPanelFactory.h"

class FakeCallPanels;

class FakeVoicePanel final : public VoicePanel {
 public:
  // The widget has two possible deleters, this unique_ptr and its Qt parent, so the panel must go
  // before the parent does; deleting the child first takes it off the parent's list.
  FakeVoicePanel(QWidget* parent, QStringList& calls, int& open)
      : m_widget(std::make_unique<QWidget>(parent)), m_calls(calls), m_open(open) {
    ++m_open;
  }
  ~FakeVoicePanel() override {
    // The body runs before the members are destroyed, so the count has dropped and the line is
    // written while the widget still exists.
    --m_open;
    m_calls << QStringLiteral("destroy the voice panel");
  }
  QWidget* Widget() override { return m_widget.get(); }
  void StartRequest() override {
    m_calls << QStringLiteral("start the request of %1")
                   .arg(fields.initiator ? "the user" : "the peer");
  }
  void SetState() override { m_calls << QStringLiteral("show the state"); }
  void EndCall() override { m_calls << QStringLiteral("end the call"); }
  // Besides the line, this marks the call connected at once, with no peer involved.
  void AcceptCall() override {
    m_calls << QStringLiteral("accept the call");
    fields.connected = true;
  }
  void JoinMeeting() override { m_calls << QStringLiteral("join the meeting"); }
  // Member changes write no line in `calls`. Ids keep their order and duplicates stay until
  // ResetMembers; the second argument is dropped.
  void FillMembers(std::int32_t id, std::uint16_t) override { m_members.push_back(id); }
  void ResetMembers() override { m_members.clear(); }
  std::vector<std::int32_t> Members() const override { return m_members; }
  void EnableMeetingButton(bool enabled) override {
    m_calls << QStringLiteral("meeting button %1").arg(enabled ? "on" : "off");
  }
  void StartMemberRefresh() override { m_calls << QStringLiteral("refresh the members"); }
  // A constant, so whatever is derived from the call's length does not depend on the clock.
  int CallSeconds() const override { return 42; }

 private:
  std::unique_ptr<QWidget> m_widget;
  QStringList& m_calls;
  int& m_open;
  std::vector<std::int32_t> m_members;
};

class FakeAssistPanel final : public RemoteAssistPanel {
 public:
  FakeAssistPanel(QWidget* parent, QStringList& calls)
      : m_widget(std::make_unique<QWidget>(parent)), m_calls(calls) {}
  QWidget* Widget() override { return m_widget.get(); }
  void LayoutButtons() override { m_calls << QStringLiteral("lay out state %1").arg(fields.state); }
  // No key is taken from the system and the answer is always success. The flag is inverted: false
  // means the key is held.
  bool RegisterStopHotKey() override {
    m_calls << QStringLiteral("register Shift+Esc");
    fields.stopKeyUnregistered = false;
    return true;
  }
  void UnregisterStopHotKey() override {
    m_calls << QStringLiteral("unregister Shift+Esc");
    fields.stopKeyUnregistered = true;
  }

 private:
  std::unique_ptr<QWidget> m_widget;
  QStringList& m_calls;
};

// The widget is a parentless member held by value, so it lives exactly as long as the viewer and
// nothing else may delete it.
class FakeViewer final : public RemoteAssistViewer {
 public:
  explicit FakeViewer(QStringList& calls) : m_calls(calls) {}
  ~FakeViewer() override { m_calls << QStringLiteral("destroy the viewer"); }
  QWidget* Widget() override { return &m_widget; }
  void StartClient(std::uint64_t id) override {
    m_calls << QStringLiteral("view session %1").arg(id);
  }
  void CloseSubWindows() override { m_calls << QStringLiteral("close the viewer's sub-windows"); }
  void EndSession(bool notify) override {
    m_calls << QStringLiteral("end the viewer session%1").arg(notify ? " telling the peer" : "");
  }

 private:
  QWidget m_widget;
  QStringList& m_calls;
};

// Stopped() is false from construction, even before Start, and turns true for good at the first
// CloseSocket; a repeated CloseSocket adds another line.
class FakeHelperSession final : public RemoteHelperSession {
 public:
  explicit FakeHelperSession(QStringList& calls) : m_calls(calls) {}
  void Start(std::uint64_t id) override { m_calls << QStringLiteral("serve session %1").arg(id); }
  bool Stopped() const override { return m_stopped; }
  void CloseSocket() override {
    m_calls << QStringLiteral("stop serving");
    m_stopped = true;
  }

 private:
  QStringList& m_calls;
  bool m_stopped = false;
};

// Registration lasts as long as this object. The destructor registers null and does not bring back
// a factory registered earlier, so two of these should not overlap.
class FakeCallPanels final : public CallPanelFactory {
 public:
  FakeCallPanels() { CallPanelFactory::Register(this); }
  ~FakeCallPanels() override { CallPanelFactory::Register(nullptr); }
  std::unique_ptr<VoicePanel> CreateVoicePanel(QWidget* parent, CallPanelHost host) override {
    // Copied before the move below, so the stored host stays usable. Voice and assist hosts share
    // the list in creation order; another push may reallocate it, so don't keep references to its
    // elements.
    hosts.push_back(host);
    if (realVoicePanel) return CallPanelFactory::CreateVoicePanel(parent, std::move(host));
    return std::make_unique<FakeVoicePanel>(parent, calls, openVoicePanels);
  }
  std::unique_ptr<RemoteAssistPanel> CreateAssistPanel(QWidget* parent,
                                                       CallPanelHost host) override {
    hosts.push_back(host);
    if (realAssistPanel) return CallPanelFactory::CreateAssistPanel(parent, std::move(host));
    return std::make_unique<FakeAssistPanel>(parent, calls);
  }
  std::unique_ptr<RemoteAssistViewer> CreateViewer(QWidget* owner) override {
    if (noCallLibraries) return CallPanelFactory::CreateViewer(owner);
    return std::make_unique<FakeViewer>(calls);
  }
  std::unique_ptr<RemoteHelperSession> CreateHelperSession(QWidget* owner) override {
    if (noCallLibraries) return CallPanelFactory::CreateHelperSession(owner);
    return std::make_unique<FakeHelperSession>(calls);
  }
  // The flag is read at each call, so set it before the first panel is created: with one recording
  // panel open, switching it on would swap the answer 1 for the library's own count.
  int OpenVoicePanels() override {
    return realVoicePanel ? CallPanelFactory::OpenVoicePanels() : openVoicePanels;
  }
  // Only records: the open count falls when the panel is destroyed, not here.
  void HangUp(QWidget*) override { calls << QStringLiteral("hang up"); }
  bool VoiceSettingsOpen() override { return settingsOpen; }
  // Success does not set `settingsOpen`; a test that wants the window reported as open sets the
  // flag itself.
  bool ShowVoiceSettings() override {
    if (noCallLibraries) return CallPanelFactory::ShowVoiceSettings();
    calls << QStringLiteral("show the voice settings");
    return true;
  }

  QStringList calls;
  std::vector<CallPanelHost> hosts;
  int openVoicePanels = 0;
  bool settingsOpen = false;
  // The window gets this library's own panels in place of the recording ones.
  bool realVoicePanel = false;
  bool realAssistPanel = false;
  // The library's own answers while no voice or remote-desktop library is built: no viewer,
  // no served desktop, no voice-device settings window.
  bool noCallLibraries = false;
};
