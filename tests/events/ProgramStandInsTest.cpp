// With the contact model and views, the incoming events, the conversation windows and the
// settings registered as the program registers them, every interface the program calls is served
// by its subsystem and none by its recording default. What the calls of a default carry of the
// users' words reaches the call record but never the program log.

#include <gtest/gtest.h>

#include <QDir>
#include <QStringDecoder>
#include <QStringList>

#include <functional>

#include "CallRecorder.h"
#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ChatWindowsForMainWindow.h"
#include "Log.h"
#include "MainWindowEvents.h"
#include "SessionPaths.h"
#include "SettingsCalls.h"
#include "SystemSettingsForMainWindow.h"
#include "TestSupport.h"
#include "TipsCalls.h"
#include "contactviews/bridges/MainWindowContacts.h"

namespace {

TEST(ProgramStandIns, EveryInterfaceIsServedByItsSubsystem) {
  // Before the conversation windows and the settings exist, their interfaces' defaults record
  // the calls.
  EXPECT_FALSE(ChatDlgCalls::Registered());
  EXPECT_FALSE(ChatFileCalls::Registered());
  EXPECT_FALSE(SettingsCalls::Registered());
  {
    // The order of the program's main window period.
    ChatWindowsForMainWindow chatWindows;
    MainWindowContacts contacts;
    MainWindowEvents events(contacts);
    SystemSettingsForMainWindow settings(&contacts.Model().Store());
    EXPECT_TRUE(ChatDlgCalls::Registered());
    EXPECT_TRUE(ChatFileCalls::Registered());
    EXPECT_TRUE(SettingsCalls::Registered());
  }
  EXPECT_FALSE(ChatDlgCalls::Registered());
  EXPECT_FALSE(ChatFileCalls::Registered());
  EXPECT_FALSE(SettingsCalls::Registered());
}

// Every call of a stand-in or a do-nothing default that carries message text, a bubble's text,
// a mail notice or a file's name: the call's line is logged, its words are not.
TEST(ProgramStandIns, NoLoggedLineHoldsWhatTheCallCarries) {
  ScopedDataFolder data;
  SessionPaths::SetAccount(QStringLiteral("private"));
  ASSERT_TRUE(QDir().mkpath(SessionPaths::UserFolder()));
  OpenLogFile();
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
