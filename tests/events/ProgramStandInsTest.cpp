// The program's stand-ins serve only subsystems that are not built yet: with the contact model
// and views, the incoming events and the conversation windows registered as the program
// registers them, no stand-in was made for an interface they implement, and the start-up line
// names the interfaces still served.

#include <gtest/gtest.h>

#include <QStringList>

#include "ChatWindowsForMainWindow.h"
#include "MainWindowEvents.h"
#include "RecordingStandIns.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

TEST(ProgramStandIns, NoStandInServesAnInterfaceOfABuiltSubsystem) {
  // The order of the program's main window period.
  RecordingStandIns standIns;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  // A stand-in that a subsystem's own implementation replaced is one the program should not
  // have made.
  EXPECT_EQ(standIns.Replaced(), QStringList());
  const QStringList served = standIns.Served();
  EXPECT_TRUE(served.contains(QStringLiteral("TipsCalls")));
  for (const char* built :
       {"ContactModelCalls", "ContactPaneCalls", "ContactViewWindowCalls", "GroupWindowCalls",
        "SearchSourceCalls", "GroupAdminWindowCalls", "IncomingEventCalls", "MessageBoxEntryCalls",
        "ChatDlgCalls", "ChatRefreshCalls"}) {
    EXPECT_FALSE(served.contains(QString::fromLatin1(built))) << built;
  }
}

}  // namespace
