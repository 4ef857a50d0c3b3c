// What the connection's routines and the message box ask of the main window reaches the
// subsystem that does it while the main window exists, and nothing once it is gone.

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

#include "CallRecorder.h"
#include "ConnectionValues.h"
#include "ContactModelCalls.h"
#include "FriendMainWindowCalls.h"
#include "GroupMainWindowCalls.h"
#include "KivDlg.h"
#include "MainWindowStandIns.h"
#include "MsgBoxMainWindowCalls.h"
#include "ReadMarkMainWindowCalls.h"
#include "SignedInAccount.h"
#include "UpwardCallsRelay.h"

namespace {

// One request, run twice: expectedLines holds while the window exists, and afterwards the same
// call must record nothing.
struct UpwardCase {
  const char* name;
  // Looks up Current() when it runs, not when the table is built, so one row serves both passes.
  std::function<void()> call;
  std::vector<const char*> expectedLines;
};

const UpwardCase kCases[] = {
    {"friend entry",
     [] { FriendMainWindowCalls::Current().RefreshContactEntry(5); },
     {"the contact panes will refresh the entry of contact 5"}},
    {"resync while online",
     [] {
       ContactModelCalls::Current().OwnRecord().m_nState = 2;
       FriendMainWindowCalls::Current().RequestSync();
       // Drops whatever the request queued, so that it cannot reach a later case.
       SendQueue.Clear();
     },
     {"the incoming events will send the visitor session list"}},
    {"group join",
     [] { GroupMainWindowCalls::Current().OnGroupJoinRequest({}, 0, 0); },
     {"the group windows will file group verification 32 of group 0",
      "the incoming events will show the join request"}},
    {"settings page",
     [] { MsgBoxMainWindowCalls::Current().OpenPersonalSetupPage(4); },
     {"the settings will open page 4 of the personal settings"}},
    {"read mark",
     [] { ReadMarkMainWindowCalls::Current().SyncMessageBoxItems(2, 7, 8, 9); },
     {"the incoming events will drop message-box item 2 (7, 8)"}},
};

TEST(UpwardCallsRelayTest, ReachTheirSubsystemsWhileTheWindowExists) {
  SignedInAccount account;
  ASSERT_TRUE(account.Ready());
  MainWindowStandIns standIns;
  {
    CKivDlg window;
    for (const UpwardCase& upward : kCases) {
      SCOPED_TRACE(upward.name);
      // Also drops what building the window or the case before it recorded, since the whole list
      // is compared, order included.
      CallRecorder::Clear();
      upward.call();
      QStringList expected;
      for (const char* line : upward.expectedLines)
        expected << QString::fromUtf8(line);
      EXPECT_EQ(CallRecorder::Lines(), expected);
    }
    // The notices of the friend-verification events show over the main window.
    const auto* relay = dynamic_cast<const UpwardCallsRelay*>(&FriendMainWindowCalls::Current());
    // The cast gives null if some other object answers, and the next check dereferences it.
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->FriendVerify().NoticeParent(), &window);
  }
  // The window was destroyed at the end of the block above, so an empty list now shows that the
  // requests no longer get through.
  for (const UpwardCase& upward : kCases) {
    SCOPED_TRACE(upward.name);
    CallRecorder::Clear();
    upward.call();
    EXPECT_EQ(CallRecorder::Lines(), QStringList());
  }
}

}  // namespace
