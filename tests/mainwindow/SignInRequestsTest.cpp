// The main window's opening after a sign-in: the stand-in service receives the
// synchronisation requests in their order.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "MainWindowFixture.h"
#include "RecordingContactModel.h"
#include "RecvThread.h"
#include "SendQueue.h"
#include "SignInRequests.h"

namespace {

// The commands the service handled for the account, in order.
std::vector<int> Commands(const std::string& answer) {
  std::istringstream words(answer);
  std::string ok;
  words >> ok;
  std::vector<int> commands;
  for (int command = 0; words >> command;)
    commands.push_back(command);
  return commands;
}

using SignInRequestsTest = MainWindowFixture;

TEST_F(SignInRequestsTest, TheServiceReceivesTheSynchronisationRequestsInOrder) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  Open();
  std::vector<int> expected = {67,  78,  9,   13,  186, 57, 61,  59,  63,  248, 172,
                               202, 104, 131, 151, 168, 94, 209, 264, 266, 268};
  // Friend groups are asked for only where friendship matters.
  if (ContactModelState::Instance().orgType.load() == 2) expected.insert(expected.begin() + 4, 176);
  std::vector<int> received;
  const bool arrived = WaitUntil(
      [&] {
        const std::vector<int> all = Commands(Hook("commands alice@demo.pelquardo"));
        // From the first request of the opening on, the requests of the list, in order.
        received.clear();
        bool started = false;
        for (int command : all) {
          started = started || command == expected.front();
          if (started && std::find(expected.begin(), expected.end(), command) != expected.end())
            received.push_back(command);
        }
        return received.size() >= expected.size();
      },
      20000);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(received, expected);
}

// Notes how many requests were queued each time the full-list mark was cleared.
class FullListMarkWatch : public RecordingContactModel {
 public:
  void ClearFullListRefreshed() override {
    queuedAtClear.push_back(SendQueue.Size());
    RecordingContactModel::ClearFullListRefreshed();
  }
  std::vector<std::size_t> queuedAtClear;
};

// The presence list refreshes the contact lists once when no contact list did since it was
// asked for: the mark is cleared right before the request, at the sign-in as at a re-login.
TEST(SignInRequestMarks, TheFullListMarkIsClearedRightBeforeThePresenceRequest) {
  SendQueue.Clear();
  FullListMarkWatch model;
  SendSignInRequests();
  const auto packets = SendQueue.TakeAll();
  ASSERT_EQ(model.queuedAtClear.size(), 1u);
  ASSERT_LT(model.queuedAtClear.front(), packets.size());
  EXPECT_EQ(LoadU16BE(packets[model.queuedAtClear.front()].data() + 2), CMDG_PRESENCE_LIST_REQUEST);
}

}  // namespace
