#pragma once
// One family of requests that the login server hands on once a client is signed in (chat,
// presence, groups, friends ...). A family keeps its own state and tables and answers through
// the hub. The login server asks the families in turn until one takes the command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InboundPacket.h"
#include "ServiceHub.h"

class RequestFamily {
 public:
  virtual ~RequestFamily() = default;
  // A request or message of a signed-in user. senderId is the session's user: what the packet
  // claims is never trusted. Returns false when the command is not of this family. A family
  // may throw std::runtime_error (logged; the request is dropped).
  virtual bool Handle(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) = 0;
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
