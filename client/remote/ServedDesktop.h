#pragma once
// A conversation window's served session: the helped side of one remote assistance over the
// desktop's screen and input, reporting a break (WM_USER+100) or an incompatible peer
// (WM_USER+101) to the window that owns it. UI thread.

#include <memory>

#include "RemoteHelperSession.h"
#include "RemoteEndpoint.h"
#include "WinTypes.h"

class HelperSession;
class InputSink;
class ScreenSource;

class ServedDesktop : public RemoteHelperSession {
 public:
  ServedDesktop(HWND owner, RemoteEndpoint relay, std::unique_ptr<ScreenSource> source,
                std::unique_ptr<InputSink> sink);
  ~ServedDesktop() override;

  // Starts the session with the conversation's session key; a second start is refused.
  void Start(std::uint64_t sessionId) override;
  bool Stopped() const override;
  void CloseSocket() override;

 private:
  const HWND m_owner;
  const RemoteEndpoint m_relay;
  std::unique_ptr<ScreenSource> m_source;
  std::unique_ptr<InputSink> m_sink;
  std::unique_ptr<HelperSession> m_session;
};
