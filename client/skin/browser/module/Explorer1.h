#pragma once
// The browser control of the program's windows: a web view with its own small context menu
// ("复制(&C)  Ctrl+C" and "全选(&A)  Ctrl+A"; the browser's own menu never opens), Backspace
// swallowed, and every press told to its owner (the pressed hook), so that its holder closes
// its pop-ups.
//
// The view shows the pages its callers ask for (Navigate, setHtml) and nothing else: a link
// clicked in a page goes to the owner's openOnDesktop hook; the view itself never follows it.
// The owner hears of every finished load and may swallow keys of the page; it runs scripts
// among the page's own or apart from them.
//
// The process must have called PrepareWebEngine (WebEngineSetup.h) before QApplication.

#include <QWebEngineView>

#include <memory>

#include "BrowserControl.h"

class QMenu;

class CExplorer1 : public QWebEngineView, public IBrowserControl {
 public:
  explicit CExplorer1(QWidget* parent = nullptr, BrowserHooks hooks = {},
                      BrowserPageSettings settings = {});
  ~CExplorer1() override;

  QWidget* Widget() override { return this; }
  bool Navigate(const QString& address) override;
  QUrl Url() const override { return url(); }
  void GoStep(Step step) override;
  void FindText(const QString& words) override;
  void RunPageScript(const QString& script, std::function<void(const QVariant&)> done) override;
  void RunOwnScript(const QString& script, std::function<void(const QVariant&)> done) override;

  // The context menu as it opens now: copy greyed unless the page has a selection.
  std::unique_ptr<QMenu> CreateOwnMenu();
  // Runs a command of the menu: 41060 copy, 41061 select all.
  void ExecCommand(unsigned command);

  bool m_bBlockBackspace = true;
  bool m_bOwnMenu = true;

  static constexpr unsigned kCopyCommand = 41060;
  static constexpr unsigned kSelectAllCommand = 41061;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void NotifyPress();
  void ShowOwnMenu(const QPoint& globalPos);

  BrowserHooks m_hooks;
  bool m_bRightClicks = true;
};
