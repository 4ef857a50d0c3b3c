#pragma once
// The start of a benchmark that runs whole clients as processes of itself: the client fixture
// (ClientProcess) starts the bench's own program again with "--client <account> <port> <data
// folder>", and that process runs one scripted client of the built program.

#include <optional>

namespace BenchClients {

// The scripted client's exit code when this process was started as one; nothing otherwise.
std::optional<int> RunAsClient(int argc, char** argv);
// Before the application object: the offscreen platform, and the build folder from which the
// fixtures start the clients and the stand-in service.
void PrepareForClients();

}  // namespace BenchClients
