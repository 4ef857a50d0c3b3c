// Every command body of the dispatch table through DispatchCommand into its handler, and the
// application channel's answers through their handlers, over the databases of a signed-in
// account. An input is a byte that picks the command, a byte of form bits and the body.

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <optional>

#include "AppChannel.h"
#include "CommandDispatch.h"
#include "ConnectionValues.h"
#include "FeedAnswers.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"
#include "GoogleMapInfo.h"
#include "LocationMessage.h"
#include "PacketBuilder.h"
#include "PostQueue.h"
#include "UserDatabaseFolder.h"
#include "VoteAnswers.h"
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

// A body of zeros and one of small big-endian words (counts, lengths and ids that fit).
const std::vector<FuzzBytes>& SeedBodies() {
  static const std::vector<FuzzBytes> bodies = {FuzzBytes(96, 0),
                                                CycledWords({1, 2, kOwnId, 0, 3, 1002, 8, 1}, 24)};
  return bodies;
}

// For every row both bodies as a single packet, and the words as a reassembled message.
std::vector<FuzzBytes> CommandSeeds() {
  std::vector<FuzzBytes> seeds;
  for (std::size_t row = 0; row < CommandRoutes().size(); ++row) {
    seeds.push_back(Input(row, 0, SeedBodies()[0]));
    seeds.push_back(Input(row, 0, SeedBodies()[1]));
    seeds.push_back(Input(row, kReassembled, SeedBodies()[1]));
  }
  return seeds;
}

// The received form of an input's body: a single packet, or a reassembled message when the
// form asks for one or the body does not fit in a packet.
InboundPacket Received(CommandNumber command, std::uint8_t form,
                       std::span<const std::uint8_t> body) {
  if ((form & kReassembled) == 0 && body.size() <= 0xFFFF - 12) {
    const PacketBytes packet = BuildPacket(command, 1, kOwnId, body);
    if (auto message = InboundPacket::FromPacket(packet.data(), packet.size())) return *message;
  }
  return InboundPacket::FromMessage(command, body);
}

// After an input: nobody sends the answers and follow-ups the handlers queued, and what they
// posted reaches the main window.
void FinishInput(const FuzzCheck& check) {
  SendQueue.Clear();
  AppSendList.Clear();
  check(account->Deliver(), "what the handlers posted reaches the main window");
}

void FeedCommand(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.size() < 2) return;
  const auto routes = CommandRoutes();
  const CommandNumber command = routes[input[0] % routes.size()].command;
  const int origin = (input[1] & kHandedBack) != 0 ? 0 : 1;
  DispatchCommand(Received(command, input[1], input.subspan(2)), origin);
  FinishInput(check);
}

// The application channel's answers (feed and votes) that its windows hand to their handlers,
// which store them in the account's databases.
constexpr std::size_t kFeedAnswers = CMDG_FEED_LAST - CMDG_FEED_FIRST + 1;
constexpr std::size_t kVoteAnswers = CMDG_VOTE_LAST - CMDG_VOTE_FIRST + 1;

CommandNumber AppAnswerCommand(std::uint8_t pick) {
  const std::size_t index = pick % (kFeedAnswers + kVoteAnswers);
  return static_cast<CommandNumber>(index < kFeedAnswers ? CMDG_FEED_FIRST + index
                                                         : CMDG_VOTE_FIRST + index - kFeedAnswers);
}

std::vector<FuzzBytes> AppAnswerSeeds() {
  std::vector<FuzzBytes> seeds;
  for (std::size_t pick = 0; pick < kFeedAnswers + kVoteAnswers; ++pick) {
    seeds.push_back(Input(pick, 0, SeedBodies()[0]));
    seeds.push_back(Input(pick, kReassembled, SeedBodies()[1]));
  }
  return seeds;
}

void FeedAppAnswer(std::span<const std::uint8_t> input, const FuzzCheck& check) {
  if (input.size() < 2) return;
  const CommandNumber command = AppAnswerCommand(input[0]);
  const InboundPacket answer = Received(command, input[1], input.subspan(2));
  if (command >= CMDG_FEED_FIRST && command <= CMDG_FEED_LAST) {
    HandleFeedAnswer(answer);
  } else {
    HandleVoteAnswer(answer);
  }
  FinishInput(check);
}

}  // namespace

const std::vector<FuzzTarget>& DispatchFuzzTargets() {
  static const std::vector<FuzzTarget> targets = {
      {"Commands", CommandSeeds, FeedCommand, PrepareAccount},
      {"AppChannelAnswers", AppAnswerSeeds, FeedAppAnswer, PrepareAccount},
  };
  return targets;
}
