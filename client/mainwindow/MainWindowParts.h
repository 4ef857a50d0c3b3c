#pragma once
// What the main window's hosts (the side of its commands, of its timers and of its connection
// state) reach of the main window: the window itself, its elements, the parts it owns and the
// few operations it carries out itself. The main window implements it; the hosts hold it
// instead of the window's class, so that they need nothing of its header. UI thread.

#include <QString>

class CExControl;
class CMainSearchBox;
class CMainWindowDesktop;
class CMainWindowLogins;
class CMainWindowOpeners;
class COwnConnection;
class CTenSileDialog;
class ChatWindows;
class PendingNotices;
class VisitorOperations;

class MainWindowParts {
 public:
  virtual ~MainWindowParts() = default;

  // The window: its handle, place, visibility, pictures and painting.
  virtual CTenSileDialog& Dialog() = 0;
  // The element of an id of the main panel.
  virtual CExControl& Element(int id) = 0;
  // True from the end of the initialisation on.
  virtual bool IsInitialised() const = 0;

  // The tray, the hot keys, the quit operation and the own presence.
  virtual CMainWindowDesktop& Desktop() = 0;
  // The own connection state; null before the timers and the connection are made.
  virtual COwnConnection* Connection() = 0;
  virtual ChatWindows& OpenChatWindows() = 0;
  virtual PendingNotices& Pending() = 0;
  virtual CMainWindowLogins& Logins() = 0;
  virtual CMainWindowOpeners& Openers() = 0;
  virtual CMainSearchBox& Search() = 0;
  virtual VisitorOperations& Visitors() = 0;

  // The status text beside the own name.
  virtual void SetStatusText(const QString& text) = 0;
  // Starts another copy of the program with the one argument.
  virtual void RestartProgram(const QString& argument) = 0;
  // The colleague-circle tab shown or hidden, the tab row laid out again.
  virtual void ShowFeedTab(bool shown) = 0;
  // The top buttons laid out again (drawn again with repaint).
  virtual void LayoutTopButtons(bool repaint) = 0;
  // The contacts are synchronised with the server again.
  virtual void RequestSync() = 0;
  // Creates a public group (asks for its name first).
  virtual void CreatePublicGroup() = 0;
  // Brings the window into view and to the front.
  virtual void ShowMainWindow() = 0;
  // The settings' change of the sign-in account's binding (0 when none).
  virtual int AccountChanged() const = 0;
};
