#pragma once
// The voice server: SIP over UDP on 127.0.0.1 with a registrar, call routing between its
// registered users and meetings, on a thread of its own that runs libre's loop.
//
// - REGISTER for "SEVO_<id>" is challenged (digest, MD5, qop auth, realm "pelquardo") and
//   accepted when the answer matches the secret the user signed in with (VoiceCredentials);
//   a wrong answer or a user without a session gets 403.
// - INVITE from a registered user (the request must come from its registered address):
//   "SEVO_<id>" and "0SEVO_<id>" reach that user's registered contact, the server in the
//   middle of both the signalling and the media (it relays RTP); "00SEVO_<n>" joins meeting
//   n, answered at once, where every member hears the mix of the others (PCMU, 20 ms, at most
//   20 members).
// A BYE or CANCEL on one side of a call ends the other side.

#include <cstdint>
#include <memory>
#include <thread>

#include "VoiceCredentials.h"

class VoiceServer {
 public:
  static constexpr std::size_t kMaxMeetingMembers = 20;

  explicit VoiceServer(VoiceCredentials& credentials);
  ~VoiceServer();
  VoiceServer(const VoiceServer&) = delete;
  VoiceServer& operator=(const VoiceServer&) = delete;

  // Binds the port (0: any free port) and starts the thread: the bound port, 0 on failure.
  std::uint16_t Start(std::uint16_t port);
  // Ends every call and stops the thread.
  void Stop();

  struct Loop;

 private:
  VoiceCredentials& m_credentials;
  std::unique_ptr<Loop> m_loop;
  std::thread m_thread;
};
