// A re-login against the stand-in service with an organisation of 1,000 people: the first
// sign-in brings the whole organisation, the re-login asks each table from its newest stored
// change and moves a small part of those bytes, and the store still holds everybody.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QProcess>

#include <sstream>

#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModel.h"
#include "RecordingConnectionCalls.h"
#include "RecvThread.h"
#include "ReloginRequests.h"
#include "SignInRequests.h"
#include "StandinProcess.h"
#include "SyncSince.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"

namespace {

constexpr int kPeople = 1000;
const QString kAccount = QStringLiteral("user00001@bench.pelquardo");

class ReloginSync : public UserFolderFixture {
 protected:
  QString FolderAccount() const override { return kAccount; }

  void SetUp() override {
    const QString directory = m_temp.filePath(QStringLiteral("directory.db"));
    QProcess generator;
    generator.start(QString::fromStdString(StandinProcess::ProgramPath()),
                    {QStringLiteral("--generate-org"), QString::number(kPeople),
                     QStringLiteral("--db"), directory});
    ASSERT_TRUE(generator.waitForFinished(60000) && generator.exitCode() == 0);
    // The people changed over the past months, a minute apart, as in a real organisation.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(directory).constData(), &db), SQLITE_OK);
    const int updated = sqlite3_exec(db, "UPDATE person SET update_time=1600000000+60*id", nullptr,
                                     nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(updated, SQLITE_OK);
    UserFolderFixture::SetUp();
  }

  bool SignInAccount(CRecvThread& thread) {
    return SignIn(thread, kAccount, PasswordDigest(QStringLiteral("bench1234")));
  }
  // Every answer to what was asked has arrived: the session's last request was handled (the
  // requests go out in order) and a marker the service pushed after its answers arrived.
  bool AnswersArrived(int lastCommand) {
    const std::string account = kAccount.toStdString();
    return WaitUntil(
               [&] {
                 std::istringstream words(Hook("commands " + account));
                 std::string ok;
                 words >> ok;
                 for (int command = 0; words >> command;)
                   if (command == lastCommand) return true;
                 return false;
               },
               30000) &&
           PushMarker(account);
  }
  bool StoreComplete() {
    return WaitUntil(
        [&] {
          return m_model.Store().PersonCount() == kPeople && !m_model.Sync().RebuildPending();
        },
        60000);
  }

  CContactModel m_model;
};

}  // namespace

TEST_F(ReloginSync, AReloginMovesAFractionOfTheFirstSignInsBytes) {
  std::uint64_t firstBytes = 0;
  {
    CRecvThread thread;
    ASSERT_TRUE(SignInAccount(thread));
    SendContactSignInRequests();
    SendSignInRequests();
    ASSERT_TRUE(StoreComplete());
    ASSERT_TRUE(AnswersArrived(268));
    firstBytes = thread.ReceivedBytes();
  }
  CRecvThread thread;
  ASSERT_TRUE(SignInAccount(thread));
  RecordingConnectionCalls calls;
  SendReloginRequests(ReadSyncSince(), calls);
  ASSERT_TRUE(AnswersArrived(104));
  ASSERT_TRUE(StoreComplete());
  const std::uint64_t reloginBytes = thread.ReceivedBytes();
  RecordProperty("first_sign_in_bytes", std::to_string(firstBytes));
  RecordProperty("relogin_bytes", std::to_string(reloginBytes));
  // The organisation alone is about 200 kB here; the re-login brings the contact ids, the
  // presence, the departments, the people of the last ten minutes and the small answers.
  EXPECT_GT(firstBytes, 100000u);
  EXPECT_LT(reloginBytes * 5, firstBytes) << firstBytes << " then " << reloginBytes;
  EXPECT_EQ(m_model.Store().PersonCount(), kPeople);
}
