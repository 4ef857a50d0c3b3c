#pragma once
// A worker thread that deletes a folder's contents and reports its progress.
//
// To the progress window it posts 3061: wParam 0 with one progress line (kFolderProgressLine),
// wParam 1 with the per cent done in lParam, wParam 2 when the job has ended. While the owner
// window exists it sends 3070 after every entry (wParam points to a FolderRemaining, lParam to
// the job's folder kind) and 3042 at the end (wParam 0, lParam to the folder kind), before the
// progress window hears of the end. Files that cannot be
// deleted are skipped; the main window then gets one tip (3100) at the end. Symbolic links
// are deleted as links and never followed.

#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "Msg.h"
#include "WinTypes.h"

constexpr UINT kFolderProgressMessage = WM_USER + 2037;                     // 3061
inline constexpr Msg<QString> kFolderProgressLine{kFolderProgressMessage};  // 3061 with wParam 0
constexpr UINT kFolderRemainingMessage = WM_USER + 2046;                    // 3070
constexpr UINT kFolderCleanedMessage = WM_USER + 2018;                      // 3042

struct FolderRemaining {
  std::uint64_t bytes;
  std::uint32_t files;
};

class FolderCleaner {
 public:
  HWND progressWnd{};
  HWND ownerWnd{};
  // Shared with the progress window, which sets it to stop the job before its next entry.
  std::shared_ptr<std::atomic<bool>> cancelFlag;
  std::int32_t folderKind = 0;

 private:
  friend void StartDeleteFolderThread(std::unique_ptr<FolderCleaner> job, const QString& folder);

  static void ThreadProc(std::unique_ptr<FolderCleaner> job);
  // Deletes the contents of one folder, each sub-folder's before the sub-folder itself; stops
  // before the next entry once the job is cancelled.
  void DeleteContents(const std::filesystem::path& folder);
  void PostText(const QString& text) const;
  void PostProgress(WPARAM kind, LPARAM value) const;
  void SendRemaining();
  bool Cancelled() const { return cancelFlag && cancelFlag->load(); }

  bool m_someFailed = false;
  QString m_folder;
  std::uint32_t m_totalFiles = 0;
  std::uint32_t m_deletedFiles = 0;
  std::uint64_t m_deletedBytes = 0;
  std::uint64_t m_totalBytes = 0;
};

// Starts the job on its own detached thread, which owns the job and frees it at the end.
void StartDeleteFolderThread(std::unique_ptr<FolderCleaner> job, const QString& folder);
