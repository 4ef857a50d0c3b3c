#include "FolderCleaner.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "FileCook.h"
#include "FolderEntry.h"
#include "Percentage.h"
#include "TipMessage.h"
#include "Wnd.h"

namespace fs = std::filesystem;

namespace {

QString EntryName(const fs::path& path) {
  return QString::fromStdString(path.filename().string());
}

}  // namespace

void StartDeleteFolderThread(std::unique_ptr<FolderCleaner> job, const QString& folder) {
  job->m_folder = folder;
  std::thread(&FolderCleaner::ThreadProc, std::move(job)).detach();
}

void FolderCleaner::ThreadProc(std::unique_ptr<FolderCleaner> job) {
  job->m_totalFiles = CountFolderFiles(job->m_folder);
  job->m_deletedFiles = 0;
  job->m_totalBytes = GetFolderSize(job->m_folder);
  job->m_deletedBytes = 0;
  job->m_someFailed = false;
  if (job->m_totalFiles == 0) {
    // Nothing to delete: empty sub-folders stay, and the owner hears nothing.
    job->PostProgress(2, 0);
    return;
  }
  job->DeleteContents(fs::path(job->m_folder.toStdString()));
  // The owner has its last result before the progress window hears of the end and closes: the
  // code that ran the progress window finds the owner up to date when it goes on.
  if (IsWindow(job->ownerWnd)) {
    SendMessage(job->ownerWnd, kFolderCleanedMessage, 0,
                reinterpret_cast<LPARAM>(&job->folderKind));
  }
  job->PostProgress(2, 0);
  if (job->m_someFailed) {
    PostTip(QStringLiteral("部分文件无法删除，文件正在被另一个窗口或程序使用！"));
  }
}

void FolderCleaner::DeleteContents(const fs::path& folder) {
  // The entries are listed first, so that deleting does not disturb the listing.
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    entries.push_back(*it);
  }
  for (const fs::directory_entry& entry : entries) {
    if (Cancelled()) return;
    if (IsRealFolder(entry)) {
      PostText(QStringLiteral("\r\n正在删除文件夹：") + EntryName(entry.path()));
      DeleteContents(entry.path());
      fs::remove(entry.path(), error);
    } else {
      PostText(QStringLiteral("\r\n正在删除文件：") + EntryName(entry.path()));
      const std::uint64_t size = FolderEntrySize(entry);
      if (!entry.is_symlink(error)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, error);
      }
      if (fs::remove(entry.path(), error)) {
        ++m_deletedFiles;
        m_deletedBytes += size;
      } else {
        m_someFailed = true;
      }
    }
    SendRemaining();
    PostProgress(1, PercentOf(m_deletedFiles, m_totalFiles));
  }
}

void FolderCleaner::PostText(const QString& text) const {
  if (progressWnd == HWND{}) return;
  PostMessage(progressWnd, kFolderProgressLine, 0, std::make_unique<QString>(text));
}

void FolderCleaner::PostProgress(WPARAM kind, LPARAM value) const {
  if (progressWnd != HWND{}) PostMessage(progressWnd, kFolderProgressMessage, kind, value);
}

void FolderCleaner::SendRemaining() {
  if (!IsWindow(ownerWnd)) return;
  // Files that grew or appeared since the count must not make the remainder wrap.
  FolderRemaining remaining{m_totalBytes > m_deletedBytes ? m_totalBytes - m_deletedBytes : 0,
                            m_totalFiles > m_deletedFiles ? m_totalFiles - m_deletedFiles : 0};
  SendMessage(ownerWnd, kFolderRemainingMessage, reinterpret_cast<WPARAM>(&remaining),
              reinterpret_cast<LPARAM>(&folderKind));
}
