/*
 * Gives the demo account a few chat messages to find on arrival. Accounts are looked up by name,
 * each body is built in the layout of a one-to-one chat message, and the result goes straight into
 * the message store with a fresh id, without passing through the relay.
 */
#include "DemoMessages.h"

#include <ctime>
#include <stdexcept>
#include <string>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "MessageStore.h"
#include "PersonQueries.h"

namespace {

struct Waiting {
  const char* sender;
  const char* text;
};

constexpr Waiting kWaiting[] = {
    {"carol@demo.pelquardo", "Alice, the release notes are ready for your review."},
    {"erin@demo.pelquardo", "Lunch at 12:30 today?"},
    {"judy@demo.pelquardo", "下午三点的会议改到四点。"},
};

std::uint32_t IdOf(Directory& directory, const char* account) {
  const auto id = PersonIdOf(directory, account);
  if (!id) throw std::runtime_error(std::string("the demo has no account ") + account);
  return *id;
}

}  // namespace

void KeepDemoMessages(Directory& directory, const std::function<std::uint64_t()>& nextMessageId) {
  const std::uint32_t alice = IdOf(directory, "alice@demo.pelquardo");
  MessageStore store(directory);
  // Any kept message at all ends the work here, so starting again adds no second set.
  if (!store.Since(alice, 0).empty()) return;
  // A minute apart, the last one a minute ago.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  // With three messages and now at 1000, the times are 820, 880 and 940, rising in the same order
  // as the ids.
  std::uint32_t time = now - 60 * static_cast<std::uint32_t>(std::size(kWaiting));
  for (const Waiting& waiting : kWaiting) {
    // {kind 1, sender, 1 receiver, alice, reserved, no font record, text, no pictures}
    BodyBytes body;
    body.U32(1).U32(IdOf(directory, waiting.sender)).U32(1).U32(alice).U32(0).U32(0);
    CountedText(body, waiting.text).U32(0);
    store.Keep(alice, StoredMessage{nextMessageId(), 1, 0, time, body.Get()});
    time += 60;
  }
}
