#include "RequestFamilies.h"

std::vector<std::unique_ptr<RequestFamily>> MakeRequestFamilies(Directory& /*directory*/,
                                                                const ServiceOptions& /*options*/) {
  std::vector<std::unique_ptr<RequestFamily>> families;
  return families;
}
