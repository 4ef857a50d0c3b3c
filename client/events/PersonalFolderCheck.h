#pragma once
// The one-time warning, an hour after sign-in, that the personal folders grew too large: with
// [FileSetup] autoclean on, the receive folder, then recvpic and sendpic of the user folder are
// measured on a worker thread, stopping at the first that reaches [FileSetup] foldersize MB;
// the warning then goes to the tray bubble from the UI thread. Measuring stops when the object
// goes. Start on the UI thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class CPersonalFolderCheck {
 public:
  // warn(title, text) runs on the UI thread when a folder reaches the limit.
  explicit CPersonalFolderCheck(std::function<void(const QString&, const QString&)> warn);
  ~CPersonalFolderCheck();
  CPersonalFolderCheck(const CPersonalFolderCheck&) = delete;
  CPersonalFolderCheck& operator=(const CPersonalFolderCheck&) = delete;

  // Starts the check; false when autoclean is off or a check was started already.
  bool Start();

  // The first folder whose files below it (symbolic links not followed) add up to at least
  // limit bytes; -1 when none does or when stop is set.
  static int FirstFolderReaching(const QStringList& folders, std::uint64_t limit,
                                 const std::atomic<bool>& stop);

 private:
  std::function<void(const QString&, const QString&)> m_warn;
  QObject m_context;  // the warning's way back to the UI thread, dropped when this goes
  std::atomic<bool> m_stop{false};
  std::thread m_worker;
};
