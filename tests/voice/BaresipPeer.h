#pragma once
// A baresip process (a SIP user agent no one here wrote) in a folder of its own: registered at
// a voice server as a user, answering by itself, sending a tone from in.wav and recording each
// call's decoded audio into out/, driven through its control connection (ctrl_tcp: netstrings
// of JSON both ways).

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "PeerProcess.h"

inline constexpr int kBaresipEventWaitMs = 15000;

class BaresipControl {
 public:
  ~BaresipControl();
  // Connects once baresip listens, within the time.
  bool Connect(std::uint16_t port, int timeoutMs);
  bool Command(const std::string& command, const std::string& params);
  // Reads events until one holds the text; false when the time ran out first.
  bool WaitFor(const std::string& text, int timeoutMs = kBaresipEventWaitMs);
  // Asks for the registrations until the account is registered (the event of it may have come
  // before the connection).
  bool WaitForRegistration();
  // The next message that holds the text.
  std::optional<std::string> Next(const std::string& text, int timeoutMs);

 private:
  int m_fd = -1;
  std::string m_input;
};

struct BaresipPeer {
  // Starts baresip in folder as user (with the credential) of the voice server ("a.b.c.d:port")
  // playing 30 s of the tone, and waits until it is registered. An empty text on success, else
  // what failed with baresip's log.
  std::string Start(const QString& folder, const QString& logPath, const std::string& server,
                    const std::string& user, const std::string& credential, double tone);
  // Stops it (before its registrar, which it would otherwise wait for).
  void Stop() { process.reset(); }

  std::unique_ptr<PeerProcess> process;
  BaresipControl control;
  QString out;  // the folder of its recordings
};
