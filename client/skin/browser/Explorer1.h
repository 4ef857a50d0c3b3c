#pragma once
// The browser control of the program's windows: a web view with its own small context menu
// ("复制(&C)  Ctrl+C" and "全选(&A)  Ctrl+A"; the browser's own menu never opens), Backspace
// swallowed, and WM_CLOSE_POPUPS (3107) posted to the notify window on every press, so that
// its holder closes its pop-ups.
//
// The view shows the pages its callers ask for (Navigate, setHtml) and nothing else: a link
// clicked in a page opens in the desktop's browser or mail program when its scheme is http,
// https or mailto, and is dropped otherwise; the view itself never follows it.
//
// The process must have called PrepareWebEngine (WebEngineSetup.h) before QApplication.

#include <QWebEngineView>

#include <memory>

#include "WinTypes.h"

class QMenu;

class CExplorer1 : public QWebEngineView {
 public:
  explicit CExplorer1(QWidget* parent = nullptr);
  ~CExplorer1() override;

  // Shows the address: a local file path or an http, https, file or qrc URL. False (nothing
  // loaded) for other schemes.
  bool Navigate(const QString& address);

  // The context menu as it opens now: copy greyed unless the page has a selection.
  std::unique_ptr<QMenu> CreateOwnMenu();
  // Runs a command of the menu: 41060 copy, 41061 select all.
  void ExecCommand(UINT command);

  bool m_bBlockBackspace = true;
  bool m_bOwnMenu = true;
  HWND m_hNotify{};  // told about presses; none by default

  static constexpr UINT kCopyCommand = 41060;
  static constexpr UINT kSelectAllCommand = 41061;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void NotifyPress();
  void ShowOwnMenu(const QPoint& globalPos);
};
