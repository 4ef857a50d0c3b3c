#pragma once
// The fixture of the exchanges between the in-process client (alice) and raw sessions of the
// stand-in service through the received-message path: alice's incoming events presenting what
// her client posts to its main window, her conversation windows on the route table's window,
// the group verification records, and helpers that hand a posted packet or record to the
// route table's window as the main window does and count rows of her logs. Also the chat
// bodies a client sends.

#include <QString>

#include <optional>
#include <vector>

#include "BodyBytes.h"
#include "ChatWindowsForMainWindow.h"
#include "ConnectionMessages.h"
#include "GeneratedSkin.h"
#include "IncomingEvents.h"
#include "MainWindowMessages.h"
#include "RecordingBoxHost.h"
#include "RecordingIncomingHost.h"
#include "RecordingSoundPlayer.h"
#include "SignedInAccount.h"
#include "TestSupport.h"
#include "UpwardCallsRelay.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"
#include "Wnd.h"
#include "contactviews/bridges/GroupWindows.h"

// A chat body of the kind as a client builds it (default font record, no pictures).
inline std::vector<std::uint8_t> ChatBody(std::uint32_t kind, std::uint32_t sender,
                                          const std::vector<std::uint32_t>& receivers,
                                          const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  BodyBytes body;
  body.U32(kind).U32(sender).U32(static_cast<std::uint32_t>(receivers.size())).U32s(receivers);
  body.U32(0).U32(80).Zeros(80);
  body.U32(static_cast<std::uint32_t>(utf8.size())).Bytes(AsBytes(utf8)).U32(0);
  return body.Get();
}

// A one-to-one chat body.
inline std::vector<std::uint8_t> ChatBody(std::uint32_t sender, std::uint32_t receiver,
                                          const QString& text) {
  return ChatBody(1, sender, {receiver}, text);
}

class IncomingExchange : public UserFolderFixture {
 protected:
  static constexpr std::int32_t kSignedInUser = 1001;  // alice

  void SetUp() override {
    UserFolderFixture::SetUp();
    m_groupWindows.Register();
    m_events.emplace(m_host, m_incoming, m_groupWindows.Records());
    IncomingEventCalls::Register(&*m_events);
    MainWindowRoutes().ServeWindow(m_routed.GetSafeHwnd());
  }
  void TearDown() override {
    MainWindowRoutes().ServeWindow(HWND{});
    IncomingEventCalls::Register(nullptr);
    m_events.reset();
    UserFolderFixture::TearDown();
  }
  // The packet of the message and command that the client posted to its main window, posted
  // again to the window the route table serves and taken there.
  bool Route(const Msg<PacketCopy>& message, WPARAM command) {
    const auto copy = m_main->window().WaitFor(message, command, 10000);
    if (!copy) return false;
    auto packet = std::make_unique<PacketCopy>();
    packet->bytes = copy->bytes;
    m_main->window().Clear();
    return PostMessage(m_routed.GetSafeHwnd(), message, command, std::move(packet)) &&
           DrainPostedMessages();
  }

  // The record of the message that the client posted to its main window, posted again to the
  // window the route table serves and handled there, every queued message presented.
  template <typename T>
  bool RouteRecord(const Msg<T>& message) {
    const auto posted = m_main->window().WaitFor(message, {}, 10000);
    if (!posted) return false;
    auto record = std::make_unique<T>(std::any_cast<T>(posted->payload));
    m_main->window().Clear();
    return PostMessage(m_routed.GetSafeHwnd(), message, 0, std::move(record)) &&
           DrainPostedMessages() && WaitUntil([&] { return m_events->Queue().Idle(); });
  }
  // The received message, presented.
  bool RouteReceived() { return RouteRecord(kMsgReceivedMessage); }
  static std::int64_t Count(const QString& sql) {
    return SignedInAccount::QueryInt(UserFolders::MainDbPath(), sql, {});
  }

  UpwardCallsRelay m_mainWindowCalls;
  GroupWindows m_groupWindows;
  RecordingBoxHost m_host;
  GeneratedSkin m_skin;
  RecordingIncomingHost m_incoming{m_host.pending, kSignedInUser};
  ChatWindowsForMainWindow m_chat;
  RecordingSoundPlayer m_sound;
  std::optional<CIncomingEvents> m_events;
  CWnd m_routed;
};
