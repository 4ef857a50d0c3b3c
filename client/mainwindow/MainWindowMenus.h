#pragma once
// The main window's menus and commands: the menus of the main panel's buttons and of the own
// avatar, the commands their choices run (made on first use over the window's command host),
// and the restart of the program. UI thread.

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "UpdaterHandOver.h"

class BCMenu;
class CMainCommands;
class MainWindowCommandHost;
class MainWindowParts;

class CMainWindowMenus {
 public:
  // window: the main window, which outlives this object.
  explicit CMainWindowMenus(MainWindowParts& window);
  ~CMainWindowMenus();
  CMainWindowMenus(const CMainWindowMenus&) = delete;
  CMainWindowMenus& operator=(const CMainWindowMenus&) = delete;

  // The menus of the main panel's buttons: the main menu (element 17), the status menu
  // (element 18) and the view menu (element 51). Each returns after its menu closed; the
  // chosen command arrives as WM_COMMAND.
  void ShowMainMenu();
  void ShowStatusMenu();
  void ShowViewMenu();
  // The click actions of elements 17, 18 and 51, for the main panel's click map.
  std::vector<std::pair<int, std::function<void()>>> MenuClickActions();
  // The menu of a right click on the own avatar, at the screen point; returns after it closed
  // (the chosen command arrives as WM_COMMAND).
  void ShowAvatarMenu(const QPoint& screenPt);
  // The commands of the menus.
  CMainCommands& Commands();
  // Starts another copy of the program with the one argument, without a shell.
  void RestartProgram(const QString& argument);
  // Tests: the launcher of RestartProgram (default: a detached process).
  void UseProgramLauncher(ProgramLauncher launcher) { m_launcher = std::move(launcher); }

 private:
  // The menu at the element's screen left and at y, with element 51 drawn selected while the
  // view menu is open.
  void TrackMenu(BCMenu& menu, int element, int y);

  MainWindowParts& m_window;
  std::unique_ptr<MainWindowCommandHost> m_commandCalls;
  std::unique_ptr<CMainCommands> m_commands;
  ProgramLauncher m_launcher = DetachedLauncher();
};
