#pragma once
// Mail domains (78 → 79) and the terminals of an account (94 → 95, notice 85, request 96).
//
// The account's other terminals that this list and notice 85 speak of are played through the
// test hook (a phone signed in as a session of its own is not listed):
//   terminal <account> <login id> <kind> <1|0>   a terminal signs in (1) or out (0); the
//                                                account's sessions get notice 85
// Request 96 takes such a terminal offline when it belongs to the sender's account; a login
// id of another account (or the sender's own) is refused and logged.

#include <map>
#include <vector>

#include "RequestFamily.h"

class TerminalService : public RequestFamily {
 public:
  bool Handle(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) override;
  std::optional<std::string> OnHook(ServiceHub& hub,
                                    const std::vector<std::string>& words) override;

 private:
  struct Terminal {
    std::uint32_t loginId = 0;
    std::uint16_t kind = 0;
    std::uint32_t address = 0;
    std::uint32_t location = 0;
    std::uint32_t time = 0;
  };

  void SendTerminals(ServiceHub& hub, std::uint32_t userId);
  void SendNotice(ServiceHub& hub, std::uint32_t userId, const Terminal& terminal,
                  std::uint32_t state);
  void TakeOffline(ServiceHub& hub, std::uint32_t userId, std::uint32_t loginId);

  std::map<std::uint32_t, std::vector<Terminal>> m_others;  // account's user id → terminals
};
