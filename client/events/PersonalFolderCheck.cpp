/*
 * Measures the personal folders on a worker thread and warns once when one reaches the limit.
 * Start copies the settings, the worker stops at the first large folder, and the result returns as
 * a queued call on m_context. The stop flag links the destructor to the counting loop.
 */
#include "PersonalFolderCheck.h"

#include <QDirIterator>
#include <QFileInfo>

#include "SessionPaths.h"
#include "UiThread.h"
#include "UserSetup.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;

// The bytes of the files below the folder, counted up to the limit (or until stopped).
std::uint64_t SizeUpTo(const QString& folder, std::uint64_t limit, const std::atomic<bool>& stop) {
  std::uint64_t total = 0;
  QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                     QDirIterator::Subdirectories);
  // The last file may carry the total past the limit, so the result only answers whether the limit
  // was reached.
  while (files.hasNext() && total < limit && !stop.load()) {
    files.next();
    total += static_cast<std::uint64_t>(files.fileInfo().size());
  }
  return total;
}

}  // namespace

CPersonalFolderCheck::CPersonalFolderCheck(std::function<void(const QString&, const QString&)> warn)
    : m_warn(std::move(warn)) {}

CPersonalFolderCheck::~CPersonalFolderCheck() {
  // The flag must be set before the join, which would otherwise wait for the whole count.
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

int CPersonalFolderCheck::FirstFolderReaching(const QStringList& folders, std::uint64_t limit,
                                              const std::atomic<bool>& stop) {
  for (int i = 0; i < folders.size(); ++i) {
    const std::uint64_t size = SizeUpTo(folders[i], limit, stop);
    // A stopped count is incomplete and must not be judged.
    if (stop.load()) return -1;
    if (size >= limit) return i;
  }
  return -1;
}

bool CPersonalFolderCheck::Start() {
  PQ_ASSERT_UI_THREAD();
  UserSetup& setup = UserSetup::Instance();
  // A finished thread stays joinable until joined, so this also refuses a second check later.
  if (setup.autoClean == 0 || m_worker.joinable()) return false;
  setup.EnsureReceiveFolder();
  const std::uint64_t megabytes = setup.folderSize;
  const QString user = SessionPaths::UserFolder();
  const QStringList folders{setup.savePath, user + QStringLiteral("/recvpic"),
                            user + QStringLiteral("/sendpic")};
  m_worker = std::thread([this, folders, megabytes] {
    if (FirstFolderReaching(folders, megabytes * kMegabyte, m_stop) < 0) return;
    QMetaObject::invokeMethod(
        &m_context,
        [this, megabytes] {
          m_warn(QStringLiteral("提示"),
                 QStringLiteral("您的个人文件夹大小超过%1MB，请及时清理！").arg(megabytes));
        },
        Qt::QueuedConnection);
  });
  return true;
}
