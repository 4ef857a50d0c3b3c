#pragma once
// One family of requests that the login server hands on once a client is signed in (chat,
// presence, groups, friends ...). A family keeps its own state and tables and answers through
// the hub. Its requests reach it through the request table (RequestDispatch.h); here it hears
// of sessions and hook verbs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InboundPacket.h"
#include "ServiceHub.h"

class RequestFamily {
 public:
  virtual ~RequestFamily() = default;
  // A session of the user began (after the login reply went out).
  virtual void OnSignedIn(ServiceHub& /*hub*/, std::uint32_t /*userId*/) {}
  // A session of the user began (signedIn; the hub's asking session is the new one) or ended
  // (the session is gone from the hub already). Called for every session, before
  // OnSignedIn and OnSignedOut.
  virtual void OnTerminalChanged(ServiceHub& /*hub*/, std::uint32_t /*userId*/,
                                 const SignedInTerminal& /*terminal*/, bool /*signedIn*/) {}
  // The user's last open session ended.
  virtual void OnSignedOut(ServiceHub& /*hub*/, std::uint32_t /*userId*/) {}
  // A test-hook command line split into words, for verbs of this family (a simulated visitor,
  // a server-side change ...): the answer line ("ok ..." or "error <reason>"), or nothing when
  // the verb is not the family's.
  virtual std::optional<std::string> OnHook(ServiceHub& /*hub*/,
                                            const std::vector<std::string>& /*words*/) {
    return std::nullopt;
  }
};
