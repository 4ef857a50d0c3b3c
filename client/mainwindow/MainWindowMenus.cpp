/*
 * Builds the main window's popup menus from their entry lists, places them at the element that
 * opens them, and supplies the command object and the program restart. Each menu is a local object
 * that lives just as long as its tracking call, which blocks until the menu closes. The horizontal
 * place comes from the element in TrackMenu, while the caller works out the vertical one.
 */
#include "MainWindowMenus.h"

#include <QCoreApplication>

#include "AppGlobals.h"
#include "BCMenu.h"
#include "ExControl.h"
#include "Log.h"
#include "MainCommands.h"
#include "MainMenus.h"
#include "MainPanelElements.h"
#include "MainWindowCommandHost.h"
#include "MainWindowGlobals.h"
#include "MainWindowParts.h"
#include "SkinWindows.h"
#include "TenSileDialog.h"
#include "UserSetup.h"

CMainWindowMenus::CMainWindowMenus(MainWindowParts& window) : m_window(window) {}

CMainWindowMenus::~CMainWindowMenus() = default;

void CMainWindowMenus::ShowAvatarMenu(const QPoint& screenPt) {
  BCMenu menu;
  FillSkinMenu(menu, AvatarMenuEntries());
  TrackSkinPopupMenu(screenPt.x(), screenPt.y(), &m_window.Dialog(), &menu);
}

void CMainWindowMenus::ShowMainMenu() {
  BCMenu menu;
  FillSkinMenu(menu, MainMenuEntries(g_strTitleName));
  // This menu opens upwards, starting 188 pixels above the top of its button: a button at screen
  // row 700 gives a menu at row 512.
  TrackMenu(menu, MainElement::kMainMenu,
            m_window.Dialog()
                    .mapToGlobal(m_window.Element(MainElement::kMainMenu).ClientRect().topLeft())
                    .y() -
                188);
}

void CMainWindowMenus::ShowStatusMenu() {
  BCMenu menu;
  FillSkinMenu(menu, StatusMenuEntries());
  // bottomLeft() is still inside the element, so 1 is added to start right below it: a top at 92
  // and a height of 25 give 116, and the menu opens at 117.
  TrackMenu(
      menu, MainElement::kStatusMenu,
      m_window.Dialog()
              .mapToGlobal(m_window.Element(MainElement::kStatusMenu).ClientRect().bottomLeft())
              .y() +
          1);
}

void CMainWindowMenus::ShowViewMenu() {
  BCMenu menu;
  FillSkinMenu(menu, ViewMenuEntries(g_bLargeAvatars));
  CExControl& arrow = m_window.Element(MainElement::kViewMenu);
  // The arrow is checked before the blocking call and unchecked after it, so it looks selected
  // exactly while the menu is open; each change needs its own repaint request.
  arrow.SetCheck(true);
  m_window.Dialog().update();
  TrackMenu(menu, MainElement::kViewMenu,
            m_window.Dialog().mapToGlobal(arrow.ClientRect().bottomLeft()).y() + 1);
  arrow.SetCheck(false);
  m_window.Dialog().update();
}

void CMainWindowMenus::TrackMenu(BCMenu& menu, int element, int y) {
  CTenSileDialog& dialog = m_window.Dialog();
  TrackSkinPopupMenu(dialog.mapToGlobal(m_window.Element(element).ClientRect().topLeft()).x(), y,
                     &dialog, &menu);
}

std::vector<std::pair<int, std::function<void()>>> CMainWindowMenus::MenuClickActions() {
  return {{17, [this] { ShowMainMenu(); }}, {18, [this] { ShowStatusMenu(); }}, {51, [this] {
                                                                                   ShowViewMenu();
                                                                                 }}};
}

CMainCommands& CMainWindowMenus::Commands() {
  if (!m_commands) {
    // The host comes first because the commands are built on a reference to it. The member order
    // keeps this valid at the end too: m_commands is declared later and so destroyed earlier.
    m_commandCalls = std::make_unique<MainWindowCommandHost>(m_window);
    m_commands = std::make_unique<CMainCommands>(*m_commandCalls, UserSetup::Instance());
  }
  return *m_commands;
}

void CMainWindowMenus::RestartProgram(const QString& argument) {
  // One argument, no shell: the login window reads it as it came.
  if (!m_launcher(QCoreApplication::applicationFilePath(), {argument}))
    LogError(__FILE__, __LINE__, u"the program could not be started again\r\n");
}
