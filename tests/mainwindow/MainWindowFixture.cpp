#include "MainWindowFixture.h"

#include <sstream>

#include "AppPaths.h"
#include "ByteOrder.h"
#include "CallRecorder.h"
#include "ConnectionValues.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "UserFolders.h"

void MainWindowFixture::SetUp() {
  ServiceFixture::SetUp();
  m_previousAccount = SessionPaths::Account();
  m_previousProgramFolder = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  SessionPaths::SetAccount(QString::fromLatin1(kDemoAccount));
  ASSERT_TRUE(UserFolders::Setup());
  m_standIns = std::make_unique<MainWindowStandIns>();
  CallRecorder::Clear();
}

void MainWindowFixture::TearDown() {
  m_window.reset();
  m_standIns.reset();
  CallRecorder::Clear();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  SessionPaths::SetAccount(m_previousAccount);
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  ServiceFixture::TearDown();
}

QString MainWindowFixture::SetupPath() const {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

CKivDlg& MainWindowFixture::Open() {
  m_window = std::make_unique<CKivDlg>();
  m_window->Create();
  return *m_window;
}

std::vector<int> MainWindowFixture::TakeQueuedCommands() {
  std::vector<int> commands;
  // TakeAll empties the queue. The command is the big-endian number in bytes 2 and 3: 01 02 reads
  // as 258.
  for (const PacketBytes& packet : SendQueue.TakeAll())
    commands.push_back(LoadU16BE(packet.data() + 2));
  return commands;
}

int MainWindowFixture::HandledCount(int command) {
  std::istringstream words(Hook(std::string("commands ") + kDemoAccount));
  std::string ok;
  // The answer's first word is not a command and is skipped.
  words >> ok;
  int count = 0;
  for (int handled = 0; words >> handled;)
    count += handled == command;
  return count;
}
