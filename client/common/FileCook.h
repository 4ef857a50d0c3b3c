#pragma once
// File access that never throws and that notices a full disk, plus the free-space test and
// the folder measurements that go with it.
//
// A failed Open or Write that meets a full disk sets the disk-full flag; the first such event
// of an object whose tip is enabled posts the disk-full tip (message 3100, heap QString title
// and text) to the main window. Failures are reported by results and by errno, which a
// failed Open leaves as the system set it (callers log it with GetLastErrorText).

#include <QString>

#include <cstdint>
#include <cstdio>

#include "WinTypes.h"

class CFileCook {
 public:
  // Open flags (the values of the Windows file class).
  static constexpr UINT modeRead = 0x0000;
  static constexpr UINT modeWrite = 0x0001;
  static constexpr UINT modeReadWrite = 0x0002;
  static constexpr UINT shareDenyWrite = 0x0020;  // share modes are advisory here and ignored
  static constexpr UINT shareDenyNone = 0x0040;
  static constexpr UINT modeCreate = 0x1000;
  static constexpr UINT modeNoTruncate = 0x2000;
  static constexpr UINT typeText = 0x4000;
  static constexpr UINT typeBinary = 0x8000;

  enum SeekPosition { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };

  explicit CFileCook(const QString& tipText);
  ~CFileCook();

  CFileCook(const CFileCook&) = delete;
  CFileCook& operator=(const CFileCook&) = delete;

  // False for an empty path or when the file cannot be opened (a folder is not a file).
  bool Open(const QString& path, UINT flags);
  // The bytes read; fewer than count only at the end of the file; 0 on any failure.
  UINT Read(void* buffer, UINT count);
  // Writes all bytes; a failure sets IsDiskFull when the disk is full.
  void Write(const void* buffer, UINT count);
  void Close();

  bool IsOpen() const { return m_isOpen; }
  const QString& GetFilePath() const { return m_path; }
  // -1 when not open or on failure.
  std::int64_t GetLength() const;
  std::int64_t GetPosition() const;
  // The new position, or -1 on failure.
  std::int64_t Seek(std::int64_t offset, SeekPosition from);
  std::int64_t SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }

  // The last Open or Write met a full disk.
  bool IsDiskFull() const { return m_diskFull; }
  // Disk-full events met by this object.
  int TipCount() const { return m_tipCount; }
  // Whether the first disk-full event posts the tip (off after construction).
  void SetShowTip(bool show) { m_showTip = show; }

 private:
  void CountDiskFull();

  int m_fd = -1;
  QString m_path;
  bool m_diskFull = false;
  QString m_tipText;
  bool m_showTip = false;
  int m_tipCount = 0;
  bool m_isOpen = false;
};

// True when the file system of the path has more than limit free bytes (limit 0 means 512 KB,
// an empty path the program folder). The nearest existing folder of the path is asked, and a
// query that fails counts as enough space: only a measured shortage reports a full disk.
bool HasEnoughDiskSpace(const QString& path, std::uint64_t limit);

// Total size and number of the files below a folder, recursively; symbolic links are counted
// as files of size 0 and never followed. A folder that cannot be listed gives 0.
std::uint64_t GetFolderSize(const QString& folder);
std::uint32_t CountFolderFiles(const QString& folder);

// Shows the folder in the desktop's file manager.
void OpenFolderInExplorer(const QString& folder);
