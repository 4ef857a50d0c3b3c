#pragma once
// The main window's content areas and the tab row above them: the application centre, the
// contact pane of every list type and the colleague circle's two views, created once during
// the initialisation; the tab selection and the demo the panes start; the clicks of the tab
// elements, the places of the areas, the repaint of the current pane, the tab of the last
// session selected again, and the wheel over the content area handed to the list the tab
// shows. UI thread.

#include <functional>
#include <memory>

#include "MainWindowTabs.h"

class CDemoRecording;
class DesktopProbe;
class MainWindowParts;
class QWheelEvent;
struct MainLayout;

class CMainWindowPanes {
 public:
  // window: the main window, which outlives this object; endDemo: the demo ends the window.
  CMainWindowPanes(MainWindowParts& window, std::function<void()> endDemo);
  ~CMainWindowPanes();
  CMainWindowPanes(const CMainWindowPanes&) = delete;
  CMainWindowPanes& operator=(const CMainWindowPanes&) = delete;

  // The tab row's selection and the content areas below it.
  MainWindowTabs& Tabs() { return *m_tabs; }
  // The demo the contact panes start when they show the organisation after sign-in.
  CDemoRecording& Demo() { return *m_demo; }

  // The application centre, hidden (once, during the initialisation).
  void CreateAppCentre();
  // The contact pane of every list type (the recent-conversation, visitor and customer-service
  // panes shown with their timers running) and the colleague circle's views, hidden (once,
  // during the initialisation, after the application centre).
  void CreatePanes();
  // The clicks of the tab elements and of the sub-view elements, handed to the click map as
  // (element id, action).
  void RegisterClicks(const std::function<void(int, std::function<void()>)>& add);
  // The content areas take their places of the layout.
  void PlaceContentAreas(const MainLayout& layout);
  // The list of the pane of the current tab is drawn again (avatars or marks changed); the
  // panes of the other tabs are left alone.
  void RepaintCurrentPane();
  // The tab kept in setup.ini is selected again, by clicks on its elements.
  void RestoreSelectedTab(const std::function<void(int id)>& click);
  // The wheel over the content area goes to the list of the visible pane; true when it was
  // taken. probe tells which window is in front.
  bool RouteWheel(QWheelEvent* event, DesktopProbe& probe);

 private:
  MainWindowParts& m_window;
  std::unique_ptr<MainWindowTabs::Host> m_tabsHost;
  std::unique_ptr<MainWindowTabs> m_tabs;
  std::unique_ptr<CDemoRecording> m_demo;
  bool m_bForwardingWheel = false;
};
