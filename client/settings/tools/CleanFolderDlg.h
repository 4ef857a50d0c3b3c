#pragma once
// The folder cleaner "清理个人文件夹": for the receive folder and the picture folders
// "recvpic" and "sendpic" of the user folder, how many files each holds and their size; each
// folder opens in the file manager, and the files of either picture folder are deleted on a
// worker with a progress window (FolderCleaner), which reports what is left after every file
// and has the folder counted again at its end. The worker never follows a symbolic link out
// of the folder. At most one cleaner is open; the openers raise it. UI thread.

#include <QPointer>

#include <cstdint>

#include "ToolDialog.h"

class CCleanFolderDlg : public CToolDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element : int {
    kOpenReceived = 1,
    kOpenReceivedPictures = 2,
    kOpenSentPictures = 3,
    kDeleteReceivedPictures = 4,
    kDeleteSentPictures = 5,
    kCloseButton = 6,
    kClose = 7,
    kTitle = 8,
    kReceivedLine = 9,
    kReceivedPicturesLine = 10,
    kSentPicturesLine = 11,
  };
  // Folder ids of the counts and the worker's messages; -1 all three.
  enum Folder : int { kAll = -1, kReceived = 0, kReceivedPictures = 1, kSentPictures = 2 };

  CCleanFolderDlg();
  ~CCleanFolderDlg() override;

  // Brings the open cleaner to the front, or makes and shows one.
  static CCleanFolderDlg* OpenOrRaise();
  static CCleanFolderDlg* Open() { return s_open; }

  QString FolderPath(int folder) const;
  // Counts the folder (or all three) and shows the counts.
  void Recount(int folder);

 protected:
  void CreateElements() override;
  void DrawExtras(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowCount(int folder, std::uint32_t files, std::uint64_t bytes, bool measured);
  void DeleteAll(int folder);
  void CloseCleaner();
  LRESULT OnRecount(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemaining(WPARAM wParam, LPARAM lParam);

  static QPointer<CCleanFolderDlg> s_open;
};
