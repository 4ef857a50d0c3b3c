#pragma once
// A parser of received data, as the fuzz runs see it: a name, a few well-formed inputs to
// start mutating from, and a function that feeds one input to the parser and reports each
// invariant it checks. The sanitizers catch any read beyond the input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

using FuzzBytes = std::vector<std::uint8_t>;
// check(condition, what): an invariant of the parser's result.
using FuzzCheck = std::function<void(bool, const char*)>;

struct FuzzTarget {
  const char* name;
  std::vector<FuzzBytes> (*seeds)();
  void (*feed)(std::span<const std::uint8_t> input, const FuzzCheck& check);
  // Sets up what the parser works in (a signed-in account, a service) before the first input;
  // a run holds the result until after its last input, and destroying it undoes the set-up.
  // Null when the parser needs nothing around it.
  std::shared_ptr<void> (*prepare)() = nullptr;
};

// A prepare function's result: holds what it made for the run, with current pointing at it
// until the run ends (the feed function reaches it through current).
template <typename T>
std::shared_ptr<void> HoldAsCurrent(std::shared_ptr<T> made, T*& current) {
  current = made.get();
  return std::shared_ptr<void>(made.get(), [made, &current](void*) mutable {
    current = nullptr;
    made.reset();
  });
}

// The parsers of the client: packets and their parts, the sign-in, route, version and QR
// answers, JSON, the HTML template, AMR, JPEG, Base64, the settings-file and emoticon-file
// readers and the GIF block walker of the picture control.
const std::vector<FuzzTarget>& ClientFuzzTargets();
// Every command body through the dispatch into its handler, and the application channel's
// answers through theirs, over a signed-in account's databases.
const std::vector<FuzzTarget>& DispatchFuzzTargets();
// The stand-in service's readers: its servers' requests, the HTTP request reader, the test
// hook and the QR server.
const std::vector<FuzzTarget>& ServiceFuzzTargets();
// The file servers: the stand-in's readers of client requests, and the client's handling of
// the servers' answers.
const std::vector<FuzzTarget>& FileServerFuzzTargets();
// The message view's readers: message text codes and the bounded picture loader.
const std::vector<FuzzTarget>& MessageViewFuzzTargets();
// The incoming events' readers: the system header, OA, broadcast and receiver texts and the
// font record.
const std::vector<FuzzTarget>& EventsFuzzTargets();

// The activity feed's readers of what pages and the store hand it: the page command addresses
// and the mention texts.
const std::vector<FuzzTarget>& FeedFuzzTargets();

// Remote assistance: the viewer's frame reader, the clients' control and input readers and the
// stand-in relay's readers.
const std::vector<FuzzTarget>& RemoteFuzzTargets();

// Every target above.
std::vector<const FuzzTarget*> AllFuzzTargets();
