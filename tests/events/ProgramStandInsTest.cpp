// The program's stand-ins serve only subsystems that are not built yet: with the contact model
// and views, the incoming events and the conversation windows registered as the program
// registers them, no stand-in was made for an interface they implement, and the start-up line
// names exactly the interfaces still served. What the calls carry of the users' words reaches
// the call record but never the program log.

#include <gtest/gtest.h>

#include <QDir>
#include <QStringDecoder>
#include <QStringList>

#include <functional>

#include "CallRecorder.h"
#include "ChatFileCalls.h"
#include "ChatWindowsForMainWindow.h"
#include "Log.h"
#include "MainWindowEvents.h"
#include "RecordingStandIns.h"
#include "SessionPaths.h"
#include "SystemSettingsForMainWindow.h"
#include "TestSupport.h"
#include "TipsCalls.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

TEST(ProgramStandIns, NoStandInServesAnInterfaceOfABuiltSubsystem) {
  // The order of the program's main window period.
  RecordingStandIns standIns;
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  const QStringList served = standIns.Served();
  EXPECT_FALSE(served.contains(QStringLiteral("TipsCalls")));
  for (const char* built :
       {"ContactModelCalls", "ContactPaneCalls", "ContactViewWindowCalls", "GroupWindowCalls",
        "SearchSourceCalls", "GroupAdminWindowCalls", "IncomingEventCalls", "MessageBoxEntryCalls",
        "ChatDlgCalls", "ChatRefreshCalls"}) {
    EXPECT_FALSE(served.contains(QString::fromLatin1(built))) << built;
  }
}

// The one start-up line of the program log names every interface still served by a recording
// stand-in, those whose own defaults record included; each subsystem built later takes its
// name out of this list.
TEST(ProgramStandIns, TheStartUpLineNamesEveryInterfaceStillServedByAStandIn) {
  ScopedDataFolder data;
  SessionPaths::SetAccount(QStringLiteral("served"));
  ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  OpenLogFile();
  // Every subsystem the program calls is built: only the defaults and routes below remain.
  const QStringList notBuilt;
  RecordingStandIns standIns;
  // Before the conversation windows and the settings exist, their interfaces' defaults record
  // the calls.
  const QStringList defaults = {"ChatDlgCalls", "ChatFileCalls", "SettingsCalls"};
  EXPECT_EQ(standIns.Served(), notBuilt + defaults);
  {
    // The order of the program's main window period.
    ChatWindowsForMainWindow chatWindows;
    MainWindowContacts contacts;
    MainWindowEvents events(contacts);
    SystemSettingsForMainWindow settings(&contacts.Model().Store());
    EXPECT_EQ(standIns.Served(), notBuilt);
    standIns.LogServed();
  }
  CloseLogFile();
  const QByteArray bytes =
      ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
  const QString log = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
  const QString line = QStringLiteral("served by stand-ins until their subsystems exist: ") +
                       notBuilt.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
  EXPECT_EQ(log.count(QStringLiteral("served by stand-ins")), 1) << log.toStdString();
  EXPECT_TRUE(log.contains(line)) << log.toStdString();
  SessionPaths::SetAccount(QString());
}

// Every call of a stand-in or a do-nothing default that carries message text, a bubble's text,
// a mail notice or a file's name: the call's line is logged, its words are not.
TEST(ProgramStandIns, NoLoggedLineHoldsWhatTheCallCarries) {
  ScopedDataFolder data;
  SessionPaths::SetAccount(QStringLiteral("private"));
  ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  OpenLogFile();
  RecordingStandIns standIns;
  CallRecorder::Clear();
  const QString secret = QStringLiteral("机密-7Q3Z");
  struct Case {
    const char* name;
    const char* logged;  // the start of the call's logged line
    std::function<void()> call;
  };
  const Case cases[] = {
      {"offered file", "the chat files will add the offered file 77",
       [&] {
         ChatFileCalls::Current().AddIncomingFileItem(
             HWND{}, 77, QStringLiteral("/home/u/") + secret, 10, 42, 1000, false, false);
       }},
      {"offer pop-up", "the incoming tip will show an offer for 1000_1_2",
       [&] {
         FileTipOffer offer;
         offer.path = secret + QStringLiteral(".pdf");
         TipsCalls::Current().ShowFileOffer(QStringLiteral("1000_1_2"), {}, offer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = CallRecorder::Lines().size();
    c.call();
    // The call reached its record with what it carried.
    ASSERT_EQ(CallRecorder::Lines().size(), before + 1);
    EXPECT_TRUE(CallRecorder::Lines().back().startsWith(QString::fromUtf8(c.logged)));
    EXPECT_TRUE(CallRecorder::Lines().back().contains(secret));
  }
  CloseLogFile();
  const QByteArray bytes =
      ReadFileBytes(SessionPaths::UserFolder() + QStringLiteral("/exe_log.txt"));
  const QString log = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
  for (const Case& c : cases)
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << c.name;
  EXPECT_FALSE(log.contains(secret)) << log.toStdString();
  SessionPaths::SetAccount(QString());
}

}  // namespace
