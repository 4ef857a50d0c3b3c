// Every command body of the dispatch table through DispatchCommand into its handler, over the
// databases of a signed-in account. An input is a byte that picks a row of the table, a byte
// of form bits and the body.

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <optional>

#include "CommandDispatch.h"
#include "ConnectionValues.h"
#include "FuzzTarget.h"
#include "GoogleMapInfo.h"
#include "LocationMessage.h"
#include "PacketBuilder.h"
#include "PostQueue.h"
#include "UserDatabaseFolder.h"
#include "Wnd.h"

namespace {

constexpr std::uint32_t kOwnId = 1001;

// Form bits of an input.
constexpr std::uint8_t kReassembled = 1;  // a message put together from parts, else one packet
constexpr std::uint8_t kHandedBack = 2;   // an own message handed back as not sent (origin 0)

// The account "alice" as after a sign-in: its folder with its databases, its own id and a
// main window that takes (and so frees) whatever the handlers post. The map service is never
// asked.
class SignedInAccount {
 public:
  SignedInAccount() {
    OwnUserId = kOwnId;
    LoginKey = 0;
    SendQueue.Clear();
    SetReverseGeocoder([](const QString&, const QString&, QString&) { return kMapLookupFailed; });
    SetMainWindowHandle(m_window.GetSafeHwnd());
  }
  ~SignedInAccount() {
    SetMainWindowHandle(HWND{});
    PostQueueClear();
    SetReverseGeocoder({});
    SendQueue.Clear();
    OwnUserId = 0;
  }
  SignedInAccount(const SignedInAccount&) = delete;
  SignedInAccount& operator=(const SignedInAccount&) = delete;

  bool Ready() const { return m_folder.Ready(); }

  // Hands what the handlers queued to the main window, as the post queue's consumer does, and
  // lets the window take it now. False when a record was refused.
  bool Deliver() {
    constexpr WPARAM kEndOfInput = 0xF0220;
    PostToWindow(m_window.GetSafeHwnd(), 0, kEndOfInput);
    const std::atomic<bool> stop{false};
    bool delivered = true;
    while (std::optional<PostRecord> record = PostQueueTake(stop)) {
      if (record->message == 0 && record->wParam == kEndOfInput) break;
      const HWND window = m_window.GetSafeHwnd();
      delivered =
          (record->payload
               ? PostMessage(window, record->message, record->wParam, std::move(record->payload))
               : PostMessage(window, record->message, record->wParam, record->lParam)) &&
          delivered;
    }
    QCoreApplication::sendPostedEvents();
    return delivered;
  }

 private:
  UserDatabaseFolder m_folder;
  CWnd m_window;
};

SignedInAccount* account = nullptr;

std::shared_ptr<void> PrepareAccount() {
  auto made = std::make_shared<SignedInAccount>();
  if (!made->Ready()) return nullptr;
  return HoldAsCurrent(std::move(made), account);
}

FuzzBytes Input(std::size_t row, std::uint8_t form, const FuzzBytes& body) {
  FuzzBytes input{static_cast<std::uint8_t>(row), form};
  input.insert(input.end(), body.begin(), body.end());
  return input;
}

// For every row a body of zeros and one of small big-endian words (counts, lengths and ids
// that fit), as a single packet and as a reassembled message.
std::vector<FuzzBytes> CommandSeeds() {
  FuzzBytes zeros(96, 0);
  FuzzBytes words;
  const std::uint32_t values[] = {1, 2, kOwnId, 0, 3, 1002, 8, 1};
  for (int i = 0; i < 24; ++i) {
    const std::uint32_t value = values[i % std::size(values)];
    for (int shift = 24; shift >= 0; shift -= 8)
      words.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  std::vector<FuzzBytes> seeds;
  for (std::size_t row = 0; row < CommandRoutes().size(); ++row) {
    seeds.push_back(Input(row, 0, zeros));
    seeds.push_back(Input(row, 0, words));
    seeds.push_back(Input(row, kReassembled, words));
  }
  return seeds;
}

void FeedCommand(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.size() < 2) return;
  const auto routes = CommandRoutes();
  const CommandNumber command = routes[input[0] % routes.size()].command;
  const std::uint8_t form = input[1];
  const auto body = input.subspan(2);
  const int origin = (form & kHandedBack) != 0 ? 0 : 1;
  if ((form & kReassembled) != 0 || body.size() > 0xFFFF - 12) {
    DispatchCommand(InboundPacket::FromMessage(command, body), origin);
  } else {
    const PacketBytes packet = BuildPacket(command, 1, kOwnId, body);
    const auto message = InboundPacket::FromPacket(packet.data(), packet.size());
    check(message.has_value(), "a built packet is accepted");
    if (message) DispatchCommand(*message, origin);
  }
  // Nobody sends the answers and follow-ups the handlers queued.
  SendQueue.Clear();
  check(account->Deliver(), "what the handlers posted reaches the main window");
}

}  // namespace

const std::vector<FuzzTarget>& DispatchFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"Commands", CommandSeeds, FeedCommand, PrepareAccount},
  };
  return targets;
}
