/*
 * Each factory collects what its object needs and returns null at the first piece that is missing,
 * so a caller gets a complete object or none. The owner must be a CWnd, because its window handle
 * goes into the object.
 */
#include "RemoteAssistSessionsForChat.h"

#include <optional>

#include "Communicate.h"
#include "Log.h"
#include "RemoteAssistDlg.h"
#include "RemoteDesktop.h"
#include "ServedDesktop.h"
#include "Wnd.h"

namespace {

// The relay the connection's server table names.
std::optional<RemoteEndpoint> Relay() {
  // The shared pointer keeps the connection alive while its table is read. Without a connection a
  // default endpoint is tested instead.
  const std::shared_ptr<CCommunicate> connection = CCommunicate::Main();
  const ServerEndpoint relay = connection ? connection->Servers().remoteAssist : ServerEndpoint{};
  if (relay.address == 0 || relay.port == 0) {
    LogError(__FILE__, __LINE__, u"remote assistance: no relay is known\r\n");
    return std::nullopt;
  }
  return RemoteEndpoint{relay.address, relay.port};
}

}  // namespace

std::unique_ptr<RemoteHelperSession> RemoteAssistSessionsForChat::CreateHelperSession(
    QWidget* owner) {
  auto* window = dynamic_cast<CWnd*>(owner);
  if (!window) return nullptr;
  // Without a screen to show nothing else is opened: no input reaches a desktop nobody sees.
  std::unique_ptr<ScreenSource> source = RemoteDesktop::Current().CreateScreenSource();
  if (!source) return nullptr;
  std::unique_ptr<InputSink> sink = RemoteDesktop::Current().CreateInputSink();
  if (!sink) return nullptr;
  // The relay is looked up last, so a missing desktop does not lead to a relay error in the log.
  // On null, the source and sink are freed by their pointers.
  const std::optional<RemoteEndpoint> relay = Relay();
  if (!relay) return nullptr;
  return std::make_unique<ServedDesktop>(window->GetSafeHwnd(), *relay, std::move(source),
                                         std::move(sink));
}

// A viewer needs no registered desktop, only the window and the relay.
std::unique_ptr<RemoteAssistViewer> RemoteAssistSessionsForChat::CreateViewer(QWidget* owner) {
  auto* window = dynamic_cast<CWnd*>(owner);
  if (!window) return nullptr;
  const std::optional<RemoteEndpoint> relay = Relay();
  if (!relay) return nullptr;
  return std::make_unique<RemoteAssistDlg>(window->GetSafeHwnd(), *relay);
}
