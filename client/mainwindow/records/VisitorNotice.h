#pragma once
// A visitor the incoming-event handling applies to the server and the panes, with the kind of
// notice (1 loaded from the database, 3 announced again after a re-login).

#include <cstdint>

struct VisitorNotice {
  std::int32_t visitorId = 0;
  std::int32_t kind = 0;
  bool operator==(const VisitorNotice&) const = default;
};
