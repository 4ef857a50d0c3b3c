#pragma once
// The request families of the login server, in the order they are asked.

#include <memory>
#include <vector>

#include "Directory.h"
#include "RequestFamily.h"
#include "ServiceOptions.h"

std::vector<std::unique_ptr<RequestFamily>> MakeRequestFamilies(Directory& directory,
                                                                const ServiceOptions& options);
