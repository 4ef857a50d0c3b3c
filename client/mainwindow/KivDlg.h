#pragma once
// The main window of a signed-in account: the one resizable skinned window through which every
// other window reaches the signed-in state, and the window to which the connection threads and
// the other windows post their results.
//
// One object exists while the program runs the main window (CKivDlg::Instance). Its message map
// takes the main window's own messages; the messages that belong to a library above it (the
// contact model, the incoming events and message box, the file transfer, the feed) reach that
// library through the main window's route table (MessageRoutes.h), where it registered them.
// What the window asks of a subsystem above it goes through that subsystem's interface in
// calls/, whose recording stand-in takes the call until the subsystem exists. Every handler
// that receives a posted record takes it on its first line and ignores a message without one.
//
// The class is organised by role; each role keeps its members and handlers in its own block.

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ChatTipsRelay.h"
#include "ChatWindows.h"
#include "ContactInfo.h"
#include "ExControl.h"
#include "MainContactDrag.h"
#include "MainHeaderPainter.h"
#include "MainPanelElements.h"
#include "MainSearchBox.h"
#include "MainWindowConnection.h"
#include "MainWindowDesktop.h"
#include "MainWindowGroups.h"
#include "MainWindowLayout.h"
#include "MainWindowLogins.h"
#include "MainWindowMenus.h"
#include "MainWindowOpeners.h"
#include "MainWindowPanes.h"
#include "MainWindowParts.h"
#include "MainWindowTabs.h"
#include "PaneCounters.h"
#include "PendingNotices.h"
#include "TenSileDialog.h"
#include "UpdaterHandOver.h"
#include "UpwardCallsRelay.h"
#include "WndMessageThread.h"

class DesktopProbe;
class QWheelEvent;

class CKivDlg : public CTenSileDialog, public MainWindowParts {
  DECLARE_MESSAGE_MAP()

  // ===== The window object, initialisation, skin loading, sizing and showing =====
 public:
  CKivDlg();
  ~CKivDlg() override;

  // The main window while one exists, else null. UI thread.
  static CKivDlg* Instance();

  // The own record (kept by the contact model).
  ContactInfo& OwnRecord();
  // True from the end of the initialisation on: sizing lays out the panels and a skin load
  // repaints the whole window.
  bool IsInitialised() const override { return m_bInitialised; }
  // The element of an id of the main panel (created with the window).
  CExControl& Element(int id) override;
  CTenSileDialog& Dialog() override { return *this; }
  // Brings a hidden, docked or off-screen main window into view and to the front.
  void ShowMainWindow() override;
  // Width and height of a text in the shared 15-pixel "Tahoma" font.
  QSize MeasureText(const QString& text) const;

  // Size limits of the window.
  static constexpr int kMinWidth = 309;
  static constexpr int kMaxWidth = 574;
  static constexpr int kMinHeight = 600;
  // The size of the first opening.
  static constexpr int kFirstWidth = 309;
  static constexpr int kFirstHeight = 687;

  // The file-id counter's value last written to setup.ini.
  std::uint64_t m_nSavedFileId = 0;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  // The window at its kept place and size (the first opening: the default size).
  void PlaceWindow();
  LRESULT OnIgnoredMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnReloadSkin(WPARAM wParam, LPARAM lParam);
  // Server notices (the organisation configuration's, the contact groups', the search box's,
  // the given-up connection's, the main panel's own and the friend state of a conversation
  // window; the others go to their route), public group answers and the visitors' typing and
  // quick replies.
  LRESULT OnServerNotification(WPARAM wParam, LPARAM lParam);
  LRESULT OnPublicGroupAnswer(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuickRepliesChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnVisitorTyping(WPARAM wParam, LPARAM lParam);
  // Main panel and synchronisation results.
  LRESULT OnContactsDeleted(WPARAM wParam, LPARAM lParam);
  LRESULT OnResyncRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnOwnAccountRemoved(WPARAM wParam, LPARAM lParam);
  LRESULT OnSyncResult(WPARAM wParam, LPARAM lParam);
  // Activity feed.
  LRESULT OnFeedAnswer(WPARAM wParam, LPARAM lParam);

  // The elements of the main panel by id, and the avatar ring picture that is drawn but not
  // registered.
  std::map<int, CExControl> m_elements;
  CExControl m_avatarRing;
  bool m_bInitialised = false;
  bool m_bMessageBoxShowPosted = false;  // MessageBoxChanged's turn is under way
  QIcon m_hIcon;
  UpwardCallsRelay m_upwardCalls;
  CWndMessageThread m_windowMessages;  // hands the post queue's records to the windows

  // ===== Timers, connection state and automatic re-login =====
 public:
  // The connection state and the timers, and what they use of the outside world.
  CMainWindowConnection& ConnectionSide() { return m_connectionSide; }
  // Null before the connection state is made.
  COwnConnection* Connection() override { return m_connectionSide.Connection(); }
  // The status text beside the own name: "[在线]", "[离开]" or "[离线]".
  const QString& StatusText() const { return m_strStatusText; }
  void SetStatusText(const QString& text) override;

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  LRESULT OnLoginFailed(WPARAM wParam, LPARAM lParam);
  LRESULT OnLoginSucceeded(WPARAM wParam, LPARAM lParam);
  LRESULT OnForcedOffline(WPARAM wParam, LPARAM lParam);
  LRESULT OnConnectionLost(WPARAM wParam, LPARAM lParam);

  QString m_strStatusText;
  CMainWindowConnection m_connectionSide{*this, [this] {
                                           if (MainWindowPane* pane = m_panes->Tabs().VisiblePane())
                                             pane->WakeFlashing();
                                         }};

  // ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====
 public:
  // The tray, the hot keys, the quit operation and the own presence.
  CMainWindowDesktop& Desktop() override { return *m_desktop; }
  // Stand-ins for the desktop (tests), given before the window is created.
  void UseDesktopBackends(CMainWindowDesktop::Backends backends);
  // Ends the program: the only regular way out of a running main window.
  void QuitApplication() { m_desktop->QuitApplication(); }
  // The close box: the close-choice dialog (when the user wants to be asked), then hide or
  // quit.
  void OnCloseRequest();

 protected:
  // The close box and Alt+F4 reach the message map as the close system command.
  void closeEvent(QCloseEvent* event) override;

 private:
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuitRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnActivateRequest(WPARAM wParam, LPARAM lParam);

  std::unique_ptr<CMainWindowDesktop> m_desktop;

  // ===== Notices of sign-ins, pending notices, chat windows =====
 public:
  // The notices of conversations that received messages in the background, and the unread
  // session keys per contact.
  PendingNotices& Pending() override { return m_pending; }
  // The open conversation windows.
  ChatWindows& OpenChatWindows() override { return m_chatWindows; }
  // The last-login notice, the manager of simultaneous sign-ins and the login-places link.
  CMainWindowLogins& Logins() override { return m_logins; }

 private:
  LRESULT OnTerminalEvent(WPARAM wParam, LPARAM lParam);
  // The own picture as the main window's header shows it, with the own name and account.
  CLastLoginDlg::Identity SignedInIdentity();

  PendingNotices m_pending;
  ChatWindows m_chatWindows;
  ChatTipsRelay m_chatTips{m_chatWindows};
  CMainWindowLogins m_logins{*this, [this](int id) -> CExControl& { return Element(id); },
                             [this] { return SignedInIdentity(); }};

  // ===== Main panel: elements, clicks, window openers, login places; drawing and layout =====
 public:
  // The action of a click on an element id (also ids no element carries); a later
  // registration of the id replaces the earlier. Each part of the main window registers its
  // own ids; a click on an id nobody registered does nothing.
  void RegisterClick(int id, std::function<void()> action);
  // Gives every element of the panel its kind, caption, tip and fixed look and puts it into
  // the element map. Once, from the initialisation.
  void BuildMainPanel();
  // The windows the buttons and menus open.
  CMainWindowOpeners& Openers() override { return m_openers; }
  // The new-mail tip opens the account's web mailbox through the window.
  void OpenWebLink(const QString& address) { m_openers.OpenWebLink(address); }
  // Places the elements, the search box and the content areas for the client size, and keeps
  // the size in setup.ini.
  void LayoutPanels();
  void LayoutTabRow(bool repaint);
  void LayoutTopButtons(bool repaint) override;
  // Shows or hides the colleague-circle tab and lays the tab row out again; hiding the selected
  // tab leaves no tab selected.
  void ShowFeedTab(bool shown) override;
  // The places of the last layout (the tab part applies the content areas).
  const MainLayout& Layout() const { return m_layout; }
  // The background colour of the search box, picked from the painted background (0 until the
  // first paint).
  COLORREF SearchBoxColor() const { return m_header.SearchBoxColor(); }
  // The background, own name, search hint, signature and organisation name it paints.
  CMainHeaderPainter& Header() { return m_header; }
  // The service answers the help-chat query: the help-chat button shows (until the next
  // layout of the top buttons).
  void ShowHelpChatButton();
  // The own name and status are drawn again (the strip from x 72 to the width less 10, y 28 to
  // 88): after a log-off, and when the marked contacts changed the name's colour.
  void RepaintOwnName();
  // The organisation-name fetch stored a name: the title logo shows, with the header laid out
  // for it, while the name is empty, and hides otherwise; the top strip is drawn again.
  void ApplyOrganisationName();
  // The areas the mouse handlers test: the signature and the waiting-visitor text.
  QRect SignatureArea() const { return m_rcSignature; }
  QRect WaitingVisitorArea() const { return m_rcWaitingVisitors; }

  // What the counters under the tabs show, reported by the tab part; none while it is not set.
  std::function<PaneCounterState()> m_paneCounters;

 protected:
  bool OnControlClick(int id) override;
  QRect OnMoving(const QRect& rect) override;

 private:
  LRESULT OnLoginPlacesChanged(WPARAM wParam, LPARAM lParam);
  void RegisterMainPanelClicks();
  void SetUpMainPanelElements();
  // The window moved: its position (never negative) is kept in setup.ini.
  void OnMove(QPoint topLeft);
  void ApplyElementPlaces(const std::map<int, QRect>& places);

  std::map<int, std::function<void()>> m_clickActions;
  CMainHeaderPainter m_header{*this, [this](int id) -> CExControl& { return Element(id); },
                              [this] { return m_searchBox.Widget(); }};
  QRect m_rcSignature;
  QRect m_rcWaitingVisitors;
  MainLayout m_layout;
  CMainWindowOpeners m_openers{[this] {
                                 // Below the skin button, on the screen.
                                 QRect button;
                                 Element(MainElement::kSkinChooser).GetRect(button);
                                 return button;
                               },
                               [this] { return OwnRecord().m_nId; }, m_chatWindows};
  // ===== Tabs and content areas =====
 public:
  // The content areas, the tab row's selection and the demo the panes start.
  CMainWindowPanes& Panes() { return *m_panes; }
  // Creates the companion windows and the content areas once, during the initialisation: the
  // application centre, the last-login notice, the contact panes and the search box.
  void CreateContactPanels();
  // The message box gained or lost an entry or item: once the change is over (posted, one
  // turn for a burst of changes) its button shows whether anything waits.
  void MessageBoxChanged();

 private:
  LRESULT OnFeedPageRequest(WPARAM wParam, LPARAM lParam);

  std::unique_ptr<CMainWindowPanes> m_panes;

  // ===== Search box and input filter =====
 public:
  // The search box under the own header and its drop list.
  CMainSearchBox& Search() override { return m_searchBox; }
  // The box in which the own signature is edited (a child that the incoming events make): the
  // space bar reaches it as it reaches the search box. Null: none.
  void SetSignatureBox(QWidget* box) { m_signatureBox = box; }
  // Contacts dragged from the panes onto a conversation window.
  CMainContactDrag& ContactDrag() { return m_contactDrag; }
  // The window-system hit code: the weather area takes clicks like the client area.
  int OnNcHitTest(const QPoint& screenPt) override;

 protected:
  bool PreTranslateMessage(const InputMessage& msg) override;
  // The right button and the double clicks pass PreTranslateMessage first.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The wheel of the window and its children.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An element's rectangle in screen coordinates.
  QRect ScreenRectOf(int element);
  // The pointer moved over the weather area.
  void OnWeatherAreaMove(const QPoint& screenPt);

  QPointer<QWidget> m_signatureBox;
  CMainContactDrag m_contactDrag{*this, [this]() -> MainWindowTabs& { return m_panes->Tabs(); },
                                 [this]() -> DesktopProbe& { return m_connectionSide.Probe(); },
                                 m_chatWindows};
  CMainSearchBox m_searchBox{{*this, [this](int id) -> CExControl& { return Element(id); },
                              [this] { return m_bInitialised; }, m_chatWindows,
                              [this] { return m_panes->Tabs().Pane(PaneSlot::Recent); },
                              [this] { RestoreFocus(); }}};

  // ===== Group commands, contact deletion and synchronisation results, visitors =====
 public:
  // The public-group commands, the synchronisation requests and results, the visitors.
  CMainWindowGroups& Groups() { return m_groups; }
  // Sends the synchronisation requests again; nothing while the own presence is offline.
  void RequestSync() override { m_groups.RequestSync(); }
  // Creates a public group (the create button, the create menu's first command).
  void CreatePublicGroup() override { m_groups.CreatePublicGroup(); }
  // The visitors' sessions and operations.
  VisitorOperations& Visitors() override { return m_groups.Visitors(); }

 private:
  CMainWindowGroups m_groups{*this, [this]() -> MainWindowTabs& { return m_panes->Tabs(); }};

  // ===== Skin change, the menus of the main panel and the commands =====
 public:
  // The menus of the main panel's buttons and of the own avatar, and their commands.
  CMainWindowMenus& Menus() { return m_menus; }
  // Starts another copy of the program with the one argument, without a shell.
  void RestartProgram(const QString& argument) override { m_menus.RestartProgram(argument); }
  // Set by the settings when they changed the sign-in account's binding (1 or 2): presence
  // changes are refused from then on.
  int m_nAccountChanged = 0;
  int AccountChanged() const override { return m_nAccountChanged; }

 private:
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  // The skin chooser's choice (the skin's folder name).
  LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);

  CMainWindowMenus m_menus{*this};
};
