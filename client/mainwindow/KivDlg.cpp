/*
 * Runs the main window: builds the panel, restores its place and passes posted messages, clicks,
 * keys and timer ticks to the helper objects that do the work. The constructor publishes the
 * window and registers most click actions. OnInitDialog then sends the sign-in requests, creates
 * panes and elements, lays them out and sets m_bInitialised; until then resize events are not laid
 * out and moves are not saved. A handler whose message carries a record takes it out of lParam and
 * owns it from there. Size and position are written to the user's setup.ini as they change.
 */
#include "KivDlg.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include "AppCenterDlg.h"
#include "AppChannel.h"
#include "AppGlobals.h"
#include "AutomatchRichEdit.h"
#include "CallRecorder.h"
#include "ChatDlgCalls.h"
#include "Colorref.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "ContactModelState.h"
#include "ContactPaneCalls.h"
#include "ContactViewWindowCalls.h"
#include "DemoRecording.h"
#include "DesktopProbe.h"
#include "ExitTipDlg.h"
#include "FeedAnswers.h"
#include "FeedCalls.h"
#include "FileIdCounter.h"
#include "HistoryCalls.h"
#include "HotKeyBackend.h"
#include "HotKeys.h"
#include "IncomingEventCalls.h"
#include "InstanceRequests.h"
#include "Log.h"
#include "LoginWeb.h"
#include "MainCommandIds.h"
#include "MainCommands.h"
#include "MainContactDrag.h"
#include "MainHeaderPainter.h"
#include "MainInputFilter.h"
#include "MainPanelElements.h"
#include "MainPanelSkin.h"
#include "MainSearchBox.h"
#include "MainTray.h"
#include "MainWindowGeometry.h"
#include "MainWindowGlobals.h"
#include "MainWindowMessages.h"
#include "MainWindowOpening.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimers.h"
#include "MessageBoxEntryCalls.h"
#include "MessageBoxTipCalls.h"
#include "MessageRoutes.h"
#include "OrgLogo.h"
#include "OwnConnection.h"
#include "OwnPresence.h"
#include "PaneListType.h"
#include "PickedPartners.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "PublicGroupCommands.h"
#include "QuickSearchListCalls.h"
#include "RecentStatements.h"
#include "RestrictionState.h"
#include "SchemaUpgrade.h"
#include "SearchSourceCalls.h"
#include "SessionPaths.h"
#include "SettingsCalls.h"
#include "SettingsRoutines.h"
#include "SharedFonts.h"
#include "SharedPictures.h"
#include "ShellHelpers.h"
#include "SignInRequests.h"
#include "SignInValues.h"
#include "SkinChange.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "SkinWindows.h"
#include "StatementSupport.h"
#include "SyncResults.h"
#include "TerminalRecords.h"
#include "TextHelpers.h"
#include "TipsCalls.h"
#include "TrayIcon.h"
#include "UiThread.h"
#include "UpdaterHandOver.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "WeatherTipCalls.h"
#include "WindowWatch.h"

namespace {

// Set by the constructor and cleared by the destructor of the same object. Outside that span
// Instance() gives null, so code that can run then has to test it.
CKivDlg* g_pMainWindow = nullptr;

// The system command of the close box and Alt+F4.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_CLOSE = 0xF060;

// setup.ini of the signed-in user.
QString UserSetupPath() {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

// What the connection's routines and the message box hand to the main window, while it is the
// main window.
UpwardCallsRelay::Window RelayWindowCalls() {
  // Each callback looks the window up when it is called instead of holding a pointer. A call that
  // comes after the window is gone therefore does nothing, or answers false or null.
  return {[] {
            if (CKivDlg* window = CKivDlg::Instance()) window->RequestSync();
          },
          [] {
            CKivDlg* window = CKivDlg::Instance();
            return window && window->Groups().IsGroupAdministrator();
          },
          [] {
            if (CKivDlg* window = CKivDlg::Instance()) window->Groups().LoadPublicGroupAdmins();
          },
          [] { return static_cast<QWidget*>(CKivDlg::Instance()); }};
}

// What the tray and the own presence reach of the main window, while it is the main window.
CMainWindowDesktop::WindowParts DesktopWindowParts() {
  // Each of the three yields null while there is no main window, so the result has to be tested at
  // every use. The objects belong to the window: a pointer obtained here must not be kept beyond
  // the call that asked for it.
  return {[]() -> COwnConnection* {
            CKivDlg* window = CKivDlg::Instance();
            return window ? window->Connection() : nullptr;
          },
          []() -> const PendingNotices* {
            CKivDlg* window = CKivDlg::Instance();
            return window ? &window->Pending() : nullptr;
          },
          []() -> ChatWindows* {
            CKivDlg* window = CKivDlg::Instance();
            return window ? &window->OpenChatWindows() : nullptr;
          }};
}

// The record of a message posted with one, moved out of the message.
PostedPayload TakePayload(LPARAM lParam) {
  // A non-zero lParam must be the address of a PostedPayload. The move empties it into the result,
  // so a message can be taken once only; a zero lParam gives an empty payload.
  return lParam ? std::move(*reinterpret_cast<PostedPayload*>(lParam)) : PostedPayload();
}

}  // namespace

// The messages this class handles itself. Some of them it also sends to itself: closeEvent sends
// WM_SYSCOMMAND and the help key posts WM_COMMAND, so that both take the same way as input from
// outside.
BEGIN_MESSAGE_MAP(CKivDlg, CTenSileDialog)
// ===== The window object =====
ON_MESSAGE(kMsgIgnoredSkinReload, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2052, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2054, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2131, OnIgnoredMessage)
ON_MESSAGE(kMsgReloadSkin, OnReloadSkin)
ON_MESSAGE(kMsgServerNotice, OnServerNotification)
ON_MESSAGE(kMsgContactIds, OnContactsDeleted)
ON_MESSAGE(kMsgResync, OnResyncRequest)
ON_MESSAGE(kMsgAccountDeleted, OnOwnAccountRemoved)
ON_MESSAGE(kMsgGroupPacket, OnPublicGroupAnswer)
ON_MESSAGE(kMsgSyncResult, OnSyncResult)
ON_MESSAGE(kMsgFeedAnswer, OnFeedAnswer)
ON_MESSAGE(kMsgFeedListQuery, OnFeedPageRequest)
ON_MESSAGE(kMsgQuickRepliesChanged, OnQuickRepliesChanged)
ON_MESSAGE(kMsgVisitorTyping, OnVisitorTyping)
// ===== Timers, connection state and automatic re-login =====
ON_MESSAGE(kMsgSignInFailed, OnLoginFailed)
ON_MESSAGE(kMsgSignInSucceeded, OnLoginSucceeded)
ON_MESSAGE(kMsgForcedOffline, OnForcedOffline)
ON_MESSAGE(kMsgConnectionLost, OnConnectionLost)
// ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
ON_MESSAGE(WM_QUIT_REQUEST, OnQuitRequest)
ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
ON_MESSAGE(WM_ACTIVATE_REQUEST, OnActivateRequest)
// ===== Notices of sign-ins, pending notices, chat windows =====
ON_MESSAGE(kMsgTerminalEvent, OnTerminalEvent)
// ===== Main panel: elements, clicks, window openers, login places; drawing and layout =====
ON_MESSAGE(kMsgLoginPlacesChanged, OnLoginPlacesChanged)
// ===== Skin change, the menus of the main panel and the commands =====
ON_MESSAGE(WM_COMMAND, OnCommand)
ON_MESSAGE(kMsgSkinChosen, OnSkinChanged)
END_MESSAGE_MAP()

// ===== The window object =====

CKivDlg::CKivDlg()
    : m_upwardCalls(RelayWindowCalls()),
      m_desktop(std::make_unique<CMainWindowDesktop>(*this, CMainWindowDesktop::DesktopBackends(),
                                                     DesktopWindowParts())),
      m_chatWindows(
          m_pending, [this] { return OwnRecord().m_nId; },
          [] { return QDateTime::currentSecsSinceEpoch(); }) {
  PQ_ASSERT_UI_THREAD();
  // Instance() has a single slot, so one main window has to be destroyed before the next is
  // constructed.
  Q_ASSERT(!g_pMainWindow);
  // The callbacks given to m_upwardCalls and m_desktop in the initialisers go through Instance();
  // until this assignment they find no window.
  g_pMainWindow = this;
  m_chatWindows.SetTrayFlashing([this] {
    // m_desktop is looked up at each call, so the callback still reaches the right object after
    // UseDesktopBackends has put another in its place.
    if (m_desktop) m_desktop->FlashTrayWhilePending();
  });
  // Records posted to no window or to a window that is gone come here; what the window's own
  // map does not take goes to the library that registered its route.
  SetMainWindowHandle(GetSafeHwnd());
  MainWindowRoutes().ServeWindow(GetSafeHwnd());
  MainWindowRoutes().SetUnroutedReport([](UINT message) {
    LogError(__FILE__, __LINE__, u"no handler took the main window's message %u\r\n", message);
  });
  // Makes an entry for each id of the table before anything calls Element(), which does not add
  // missing ones. Kind, caption and tip follow in BuildMainPanel.
  for (const MainPanelElement& element : MainPanelElements())
    m_elements[element.id].m_nID = element.id;
  m_panes = std::make_unique<CMainWindowPanes>(*this, [this] { EndDialog(IDOK); });
  // DrawDialog calls this while painting, so the counters are read fresh and nobody has to
  // announce a change. Without a friends or visitors pane the matching count keeps the default of
  // PaneCounterState.
  m_paneCounters = [this] {
    PaneCounterState state;
    state.currentTab = m_panes->Tabs().CurrentTab();
    state.organisationView = m_panes->Tabs().OrganisationView();
    if (const MainWindowPane* friends = m_panes->Tabs().Pane(PaneSlot::Friends))
      state.friendCount = friends->ItemCount();
    if (m_panes->Tabs().Pane(PaneSlot::Visitors)) state.waitingVisitors = Visitors().WaitingCount();
    return state;
  };
  // RegisterClick overwrites, so the order of these groups decides when two of them register the
  // same id: the panes win over the main panel, the groups over the panes, and the menus over all
  // three.
  RegisterMainPanelClicks();
  m_panes->RegisterClicks(
      [this](int id, std::function<void()> action) { RegisterClick(id, std::move(action)); });
  m_groups.RegisterClicks(
      [this](int id, std::function<void()> action) { RegisterClick(id, std::move(action)); });
  for (auto& [id, action] : m_menus.MenuClickActions())
    RegisterClick(id, std::move(action));
  m_logins.Attach(GetSafeHwnd());
  // The wheel reaches the child under the pointer; the window sees it first.
  qApp->installEventFilter(this);
}

// Undoes what the constructor registered while the window handle still exists: the handle is
// needed to detach the logins and to tell whether the routes and the main window handle are still
// this window's.
CKivDlg::~CKivDlg() {
  // The timers and the connection state go before the window they act on.
  m_connectionSide.Close();
  m_windowMessages.StopAndWait();
  qApp->removeEventFilter(this);
  m_logins.Detach(GetSafeHwnd());
  // The search box outlives this class while the base tears the children down; a focus
  // change then must not call back into the half-destroyed window.
  m_searchBox.Detach();
  // The routes are released only while they still serve this window; if they have been pointed at
  // another one, they stay there.
  if (MessageRoutes::OfWindow(GetSafeHwnd()) == &MainWindowRoutes())
    MainWindowRoutes().ServeWindow(HWND{});
  // The pointer and the handle follow the same rule: each is cleared only if it still names this
  // window.
  if (g_pMainWindow != this) return;
  g_pMainWindow = nullptr;
  if (GetMainWindowHandle() == GetSafeHwnd()) SetMainWindowHandle(HWND{});
}

CKivDlg* CKivDlg::Instance() {
  return g_pMainWindow;
}

// The record lives in the contact model and the window only passes the reference on. Writing
// through it, as OnInitDialog does with m_nState, changes the model's record itself.
ContactInfo& CKivDlg::OwnRecord() {
  return ContactModelCalls::Current().OwnRecord();
}

// The id must be one of MainPanelElements(), for which the constructor made the entries; at() does
// not create an entry for an unknown id.
CExControl& CKivDlg::Element(int id) {
  return m_elements.at(id);
}

bool CKivDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  const QString setupPath = UserSetupPath();
  // Comes before BuildMainPanel, because SetUpMainPanelElements enables the mail element only if
  // g_strMailClientPath is not empty.
  FindMailClientPath();
  g_bLargeAvatars = ProfileIni::GetInt(setupPath, QStringLiteral("showavatar"),
                                       QStringLiteral("showbig"), 0) != 0;
  // Make has to come first, since Timers() is used unchecked on the next line. The event handlers
  // test the pointer instead, as they may run before this point or during the teardown.
  m_connectionSide.Make(m_desktop->Tray().Icon(), {});
  m_connectionSide.Timers()->ArmUpdaterCheck();
  m_hIcon = QApplication::windowIcon();
  setWindowIcon(m_hIcon);
  setWindowTitle(g_strTitleName);
  // m_bInitialised is still false, so the resize and move events caused by setGeometry neither lay
  // out the unbuilt panel nor write the position back.
  PlaceWindow();
  UpgradeDatabases(MainDatabasePath(), UserFolders::UserDbPath());

  m_nSavedFileId = FileIdCounter::ApplySavedStart(FileIdCounter::ReadStartId(UserSetupPath()));
  ContactModelCalls::Current().ClearAvatarsRefreshed();  // the avatar refresh runs once per sign-in
  ContactModelCalls::Current().LoadOrgConfig();
  // Every request of the sign-in goes out before the window builds itself, in their order, so
  // that the answers (the organisation's, then the kept messages) cross the connection
  // meanwhile. The list of visitor sessions among them carries the recent visitors: they are
  // loaded first.
  SendContactSignInRequests();
  m_groups.LoadRecentVisitors();
  SendSignInRequests();
  LoadSharedPictures();
  CreateContactPanels();
  BuildMainPanel();
  // The skin goes on before LayoutPanels, which reads the frame width of the logo and takes an
  // element's frame size wherever the layout gives no size.
  LoadSkin();
  Element(MainElement::kUnplaced).SetImageFrame(3);
  m_groups.ReloadNoHintLists();
  GetShowDepartment();
  OwnRecord().m_nState = UserSetup::Instance().loginState;
  m_desktop->OwnPresence().LoadOwnContact(false);
  ContactPaneCalls::Current().RefreshVisitorList();
  ContactPaneCalls::Current().RefreshStaffList();
  ContactPaneCalls::Current().BuildRecentList();
  m_groups.LoadPublicGroupAdmins();
  // The first layout has to be called by hand, because resizeEvent returns early until
  // m_bInitialised is set.
  LayoutPanels();
  // The tray icon with its tip, and the requests of other processes for this account.
  m_desktop->Start(SessionPaths::Account());
  m_desktop->OwnPresence().UpdateOwnAvatar();
  IncomingEventCalls::Current().LoadMessageBox();

  m_connectionSide.Start(m_desktop->Tray().Icon(), {}, MainWindowOpening::ReadNewFeatureSwitch());
  MainWindowOpening::UseSameDomainServer();
  ContactModelCalls::Current().StartAvatarPreload();
  // From here on resize events lay the panel out, moves are saved, and LoadSkin asks for a repaint
  // and keeps the organisation name it has. Setting it earlier would let those events work on
  // elements that have no pictures or places yet.
  m_bInitialised = true;

  for (int id : {MainElement::kHelpChat, MainElement::kPublicGroups, MainElement::kContactGroups,
                 MainElement::kCreateGroup, MainElement::kGroupAdministration})
    Element(id).SetVisible(false);
  MainWindowOpening::ReadDefaultFont();
  ContactPaneCalls::Current().FocusRecentTree();
  TipsCalls::Current().CreateNewMailTip();
  COrgLogo::SyncOrgLogo(SessionPaths::Account());
  raise();
  activateWindow();
  if (!m_windowMessages.m_bRunning) m_windowMessages.Start();
  // The tab is restored through OnControlClick, as if the user had clicked it, so the registered
  // action does the switching. That needs the panes, the elements and the click actions, which is
  // why it comes last.
  m_panes->RestoreSelectedTab([this](int id) { OnControlClick(id); });
  // In the MFC convention false tells the caller that the dialog has set the focus itself.
  return false;
}

void CKivDlg::PlaceWindow() {
  const QString setupPath = UserSetupPath();
  const QString section = QStringLiteral("kivdlg");
  SavedWindowPlace saved;
  // A setup.ini without the key reads as 1, so a new user counts as a first opening and the four
  // saved numbers are not looked up; SavedWindowPlace keeps its defaults.
  saved.firstOpen = ProfileIni::GetInt(setupPath, section, QStringLiteral("IsFirstOpen"), 1) == 1;
  if (!saved.firstOpen) {
    saved.xpos = ProfileIni::GetInt(setupPath, section, QStringLiteral("xpos"), 0);
    saved.ypos = ProfileIni::GetInt(setupPath, section, QStringLiteral("ypos"), 0);
    saved.xlen = ProfileIni::GetInt(setupPath, section, QStringLiteral("xlen"), kFirstWidth);
    saved.ylen = ProfileIni::GetInt(setupPath, section, QStringLiteral("ylen"), kFirstHeight);
  }
  // The screen may be missing; the helper then gets a width of 0 and an empty rectangle and has to
  // cope with both.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect place = MainWindowOpenRect(saved, screen ? screen->geometry().width() : 0,
                                         screen ? screen->availableGeometry() : QRect());
  // Limits and flag come before setGeometry: Qt holds a geometry to the minimum and maximum size
  // in force, and changing a window flag hides a window that is already shown.
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumWidth(kMaxWidth);
  setWindowFlag(Qt::WindowStaysOnTopHint, UserSetup::Instance().front == 1);
  setGeometry(place);
  // Written only after the window has its place, and only once. From the next start on, the saved
  // position and size are read.
  if (saved.firstOpen)
    ProfileIni::WriteString(setupPath, section, QStringLiteral("IsFirstOpen"), QStringLiteral("0"));
}

// ----- Skin, painting and size -----

void CKivDlg::LoadSkin() {
  m_header.SetSkin(LoadSkinImage(QStringLiteral("kiv_main_form.png")),
                   GetSkinColorValue(QStringLiteral("q-maindlg"), QStringLiteral("clr1"),
                                     QStringLiteral("0,0,0")));
  const auto element = [this](int id) -> CExControl& { return Element(id); };
  const SkinImageLoader load = [this](const QString& name, bool looseFile) {
    return LoadSkinImage(name, false, looseFile);
  };
  LoadElementPictures(element, load);
  Element(MainElement::kRefreshUserInfo).SetVisible(false);
  const QImage* ring = LoadSkinImage(QStringLiteral("V4_4_CircleBack_2.png"));
  // Only the pointer is kept, so the image has to stay alive until the next LoadSkin replaces it.
  // If the picture is missing, the pointer becomes null and the old frame size stays.
  m_avatarRing.m_pImage = ring;
  if (ring) {
    m_avatarRing.m_nFrameWidth = ring->width();
    m_avatarRing.m_nFrameHeight = ring->height();
  }
  ApplyElementTextColours(element, m_header.MainText());
  // The stored name is read only on the first load. On a later skin change the header keeps its
  // name, which ApplyOrganisationName may have replaced since. LoadLogo is then told whether the
  // name is empty, the case in which the logo stands in its place.
  if (!m_bInitialised) m_header.SetOrgName(COrgLogo::LoadOrgName(SessionPaths::Account()));
  LoadLogo(Element(MainElement::kLogo), m_header.OrgName().isEmpty(), load);
  COrgLogo::LoadSkinSetting();
  if (m_bInitialised) update();
}

QRect CKivDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  // The bottom-right corner has no test below; it is what a combination keeps that matches none of
  // them. The comparisons are exact, so Top with Left is never mistaken for Left alone.
  SizingEdge edge = SizingEdge::BottomRight;
  if (edges == (Qt::TopEdge | Qt::LeftEdge)) {
    edge = SizingEdge::TopLeft;
  } else if (edges == (Qt::TopEdge | Qt::RightEdge)) {
    edge = SizingEdge::TopRight;
  } else if (edges == (Qt::BottomEdge | Qt::LeftEdge)) {
    edge = SizingEdge::BottomLeft;
  } else if (edges == Qt::LeftEdge) {
    edge = SizingEdge::Left;
  } else if (edges == Qt::TopEdge) {
    edge = SizingEdge::Top;
  } else if (edges == Qt::RightEdge) {
    edge = SizingEdge::Right;
  } else if (edges == Qt::BottomEdge) {
    edge = SizingEdge::Bottom;
  }
  return HoldSizingRect(edge, rect);
}

void CKivDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  // During creation there is nothing to lay out yet, and LayoutPanels would store a size that the
  // user did not choose.
  if (!m_bInitialised) return;
  LayoutPanels();
  update();
}

void CKivDlg::moveEvent(QMoveEvent* event) {
  CTenSileDialog::moveEvent(event);
  // The window system also reports the place a window is shown at; only real moves count.
  if (event->pos() != event->oldPos()) OnMove(pos());
  // Runs for each move event, including those that the test above does not count as a move.
  if (CMainWindowTimers* timers = m_connectionSide.Timers()) timers->WakeDock();
}

void CKivDlg::enterEvent(QEnterEvent* event) {
  CTenSileDialog::enterEvent(event);
  if (CMainWindowTimers* timers = m_connectionSide.Timers()) timers->WakeDock();
}

void CKivDlg::ShowMainWindow() {
  QRect place = geometry();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the width is taken from the window's own right edge, so the overlap tests
  // below fail and the window is not shifted sideways.
  const int screenWidth = screen ? screen->geometry().width() : place.right() + 1;
  // A window hidden above the screen has a negative top. 0 and 1 count as docked too, so a window
  // resting at the edge is handled the same way.
  if (place.top() <= 1) {
    // Docked at the top edge: brought down whole and kept out by timer 4.
    KillTimer(1);
    if (place.top() < 0) place.moveTop(0);
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide, a window at left
    // 1700 with width 300 has right() 1999; 2000 exceeds 1920, so moveRight(1919) puts its left
    // edge at 1620.
    if (place.right() + 1 > screenWidth) place.moveRight(screenWidth - 1);
    setGeometry(place);
    show();
    SetTimer(4, 100);
  } else {
    // The same correction without docking: with the numbers above, move() gets 1920 - 300 = 1620.
    // The top stays as it is.
    if (place.right() + 1 > screenWidth) move(screenWidth - place.width(), place.top());
    // showNormal also takes the window out of the minimised or maximised state, which show() would
    // leave as it is.
    showNormal();
  }
  raise();
  activateWindow();
}

QSize CKivDlg::MeasureText(const QString& text) const {
  // SharedFont(4) is also the font DrawDialog sets for the pane counters. The height is that of
  // one line, whatever the text contains.
  const QFontMetrics metrics(SharedFont(4));
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// Being in the message map makes these messages count as handled. Left out of it, they would go on
// to the routes, and one without a route there would be logged as unhandled.
LRESULT CKivDlg::OnIgnoredMessage(WPARAM, LPARAM) {
  return 0;
}

LRESULT CKivDlg::OnReloadSkin(WPARAM, LPARAM) {
  ReloadChosenSkin();
  return 0;
}

// ----- Incoming events and the message box -----

LRESULT CKivDlg::OnServerNotification(WPARAM wParam, LPARAM lParam) {
  // The organisation configuration, the first one of the account included, is the window's.
  if (wParam == kNoticeOrgConfig || wParam == kNoticeOrgConfigFirst) {
    // The sub-code in wParam decides what lParam is: a posted record here, a plain number for the
    // friend state below. The record may therefore be taken only inside this branch. A message
    // without one changes nothing.
    if (auto record = kMsgOrgConfigNotice.Take(lParam))
      m_menus.Commands().OnOrgConfigChanged(*record);
    return 0;
  }
  if (wParam == kNoticeCustomGroups) {
    ContactPaneCalls::Current().RefreshContactGroupList();
    return 0;
  }
  // A key of the search box went to the input method: the drop list goes.
  if (wParam == kSearchBoxHideList) {
    QuickSearchListCalls& list = QuickSearchListCalls::Current();
    if (!list.IsHidden()) list.HideList();
    return 0;
  }
  // The process thread gave the connection up after a sleep: offline, and the automatic
  // re-login starts as after any lost connection.
  if (wParam == kNoticeSleepTimeout) return OnConnectionLost(0, 0);
  // The main panel's own notices, and the friend state of a conversation window.
  switch (wParam) {
    case kNoticeSignal:
      ShowHelpChatButton();
      return 0;
    case kNoticeLoggedOff:
      RepaintOwnName();
      return 0;
    case kNoticeOrgName:
      ApplyOrganisationName();
      return 0;
    case kNoticeFriendState:
      m_chatWindows.UpdatePeerState(static_cast<std::int32_t>(lParam));
      return 0;
    default:
      break;
  }
  // The other sub-codes are the incoming events'.
  MainWindowRoutes().Deliver(kMsgServerNotice, wParam, lParam);
  return 0;
}

// The public-group answers and notices (the super-administrator list among them) go to their
// routines, which store them and tell the windows.
LRESULT CKivDlg::OnPublicGroupAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgGroupPacket.Take(lParam)) HandleGroupPacket(wParam, *packet, 0);
  return 0;
}

LRESULT CKivDlg::OnQuickRepliesChanged(WPARAM, LPARAM) {
  VisitorOperations::ReloadQuickReplies(m_chatWindows);
  return 0;
}

LRESULT CKivDlg::OnVisitorTyping(WPARAM, LPARAM lParam) {
  if (auto typing = kMsgVisitorTyping.Take(lParam))
    VisitorOperations::ShowTyping(*typing, m_chatWindows);
  return 0;
}

// ----- Main panel and synchronisation results -----

LRESULT CKivDlg::OnContactsDeleted(WPARAM wParam, LPARAM) {
  m_groups.ApplyExistingContacts(static_cast<std::uint32_t>(wParam));
  return 0;
}

LRESULT CKivDlg::OnResyncRequest(WPARAM, LPARAM) {
  RequestSync();
  return 0;
}

LRESULT CKivDlg::OnOwnAccountRemoved(WPARAM, LPARAM) {
  // Only the own contact in the main database is marked; this handler neither signs out nor closes
  // the window.
  SyncResults::MarkOwnAccountRemoved(MainDatabasePath(), OwnRecord().m_nId);
  return 0;
}

LRESULT CKivDlg::OnSyncResult(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgSyncResult.Take(lParam))
    SyncResults::ApplySyncAnswer(wParam, *packet, m_chatWindows);
  return 0;
}

// ----- Activity feed -----

LRESULT CKivDlg::OnFeedAnswer(WPARAM, LPARAM lParam) {
  // The answer's handler stores what the server sent and posts the feed's messages back here.
  const std::unique_ptr<InboundPacket> answer = kMsgFeedAnswer.Take(lParam);
  if (!answer) return 0;
  const int result = HandleFeedAnswer(*answer);
  // Zero is success and needs nothing more here. After a failure the command decides which closing
  // message is posted: kMsgFeedInfoKeys with zero parameters for the list, kMsgFeedQueryDone for
  // the details. A failure of another command returns without a message or a log entry.
  if (result == 0) return 0;
  // A list or details answer that failed still ends the page's query: the views list what the
  // store holds.
  if (answer->Command() == CMDG_FEED_LIST) {
    ::PostMessage(GetSafeHwnd(), kMsgFeedInfoKeys.id, 0, 0);
    LogError(__FILE__, __LINE__, u"动态列表查询失败\r\n");
  } else if (answer->Command() == CMDG_FEED_DETAILS) {
    ::PostMessage(GetSafeHwnd(), kMsgFeedQueryDone, 0, 0);
    LogError(__FILE__, __LINE__, u"动态内容查询失败 Err:%d\r\n", result);
  }
  return 0;
}

// ===== Timers, connection state and automatic re-login =====

void CKivDlg::SetStatusText(const QString& text) {
  m_strStatusText = text;
  update();
}

void CKivDlg::OnTimer(UINT_PTR id) {
  // The window's timers see the id first, and false from them ends the handling. With true, or
  // while no timers exist, the base class gets the tick.
  if (CMainWindowTimers* timers = m_connectionSide.Timers(); timers && !timers->OnTimer(id)) return;
  CTenSileDialog::OnTimer(id);
}

void CKivDlg::MessageBoxChanged() {
  // Joins a burst of changes into one refresh: of five calls in the same turn of the event loop,
  // the first posts the shot and the other four return here.
  if (m_bMessageBoxShowPosted) return;
  m_bMessageBoxShowPosted = true;
  // With this as the context object Qt drops the shot if the window is destroyed first, so the
  // lambda does not run on a dead window.
  QTimer::singleShot(0, this, [this] {
    // Cleared before the work starts, so a change that happens during the refresh posts another
    // one instead of being lost.
    m_bMessageBoxShowPosted = false;
    if (CMainWindowTimers* timers = m_connectionSide.Timers()) timers->ShowMessageBoxEntries();
    // The button has just shown whether messages wait.
    m_panes->Demo().RecordWaitingMessages();
  });
}

LRESULT CKivDlg::OnLoginFailed(WPARAM wParam, LPARAM lParam) {
  // Taken before the connection is tested, so the text is released at the end of the handler even
  // when there is no connection. A message without text is passed on as an empty string.
  const std::unique_ptr<QString> text = kMsgSignInFailed.Take(lParam);
  if (COwnConnection* connection = Connection())
    connection->OnLoginFailed(wParam, text ? *text : QString());
  return 0;
}

LRESULT CKivDlg::OnLoginSucceeded(WPARAM, LPARAM) {
  if (COwnConnection* connection = Connection()) connection->OnLoginSucceeded();
  return 0;
}

LRESULT CKivDlg::OnForcedOffline(WPARAM, LPARAM lParam) {
  const std::unique_ptr<QString> text = kMsgForcedOffline.Take(lParam);
  if (COwnConnection* connection = Connection())
    connection->OnForcedOffline(text ? *text : QString());
  return 0;
}

LRESULT CKivDlg::OnConnectionLost(WPARAM, LPARAM) {
  if (COwnConnection* connection = Connection()) connection->OnConnectionLost();
  return 0;
}

// ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====

void CKivDlg::UseDesktopBackends(CMainWindowDesktop::Backends backends) {
  // The new object is built completely before the old one is destroyed. The call belongs before
  // OnInitDialog, which passes the tray's icon to the connection side and calls Start on the
  // object then in place; a later replacement would get neither.
  m_desktop =
      std::make_unique<CMainWindowDesktop>(*this, std::move(backends), DesktopWindowParts());
}

void CKivDlg::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt does not close the window by itself. Whether to ask, hide or
  // quit is decided in OnCloseRequest, reached here through the system command.
  event->ignore();
  SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CKivDlg::OnCloseRequest() {
  UserSetup& setup = UserSetup::Instance();
  if (setup.nShowTip != 0) {
    CExitTipDlg choice(setup);
    // A result other than 1 cancels the closing, and the window stays as it is.
    if (choice.DoModal() != 1) return;
  }
  // Read after the dialog, which was given the same setup object, so a choice it stores there
  // takes effect at once. Non-zero hides the window and leaves the program running.
  if (setup.isHide != 0) {
    hide();
  } else {
    QuitApplication();
  }
}

LRESULT CKivDlg::OnSysCommand(WPARAM wParam, LPARAM) {
  // Windows uses the low four bits of a system command's wParam internally, so they are masked off
  // first: 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
  if ((wParam & 0xFFF0) == SC_CLOSE) OnCloseRequest();
  return 0;
}

LRESULT CKivDlg::OnHotKey(WPARAM wParam, LPARAM) {
  return m_desktop->HotKeys().OnHotKey(wParam, UserSetup::Instance());
}

LRESULT CKivDlg::OnQuitRequest(WPARAM, LPARAM) {
  // Quits without OnCloseRequest, so there is no exit question and the setting that hides the
  // window instead does not apply.
  QuitApplication();
  return 1;
}

LRESULT CKivDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  return m_desktop->Tray().OnTrayNotify(wParam, lParam);
}

LRESULT CKivDlg::OnActivateRequest(WPARAM wParam, LPARAM) {
  return m_desktop->OnActivateRequest(wParam);
}

// ===== Notices of sign-ins, pending notices, chat windows =====

CLastLoginDlg::Identity CKivDlg::SignedInIdentity() {
  return {OwnRecord().m_strName, SignInValues::SignInAccount(), m_desktop->OwnPresence().Avatar()};
}

LRESULT CKivDlg::OnTerminalEvent(WPARAM, LPARAM lParam) {
  if (const std::unique_ptr<TerminalNotice> event = kMsgTerminalEvent.Take(lParam))
    m_logins.OnTerminalEvent(*event);
  return 0;
}

// ===== Main panel: elements, clicks, window openers, login places; drawing and layout =====

void CKivDlg::RegisterClick(int id, std::function<void()> action) {
  // A later registration for the same id replaces the earlier one.
  m_clickActions[id] = std::move(action);
}

bool CKivDlg::OnControlClick(int id) {
  // The action runs while it is stored in the map, so it must not register a new action for its
  // own id: that would destroy the function being executed. An id without an action does nothing,
  // and the result is true all the same.
  if (const auto it = m_clickActions.find(id); it != m_clickActions.end()) it->second();
  return true;
}

// Actions that go through a Current() look up their target at the moment of the click, so those
// objects need not be ready when the constructor registers the actions. The lambdas capture this
// and live in the window's own map.
void CKivDlg::RegisterMainPanelClicks() {
  RegisterClick(MainElement::kHide, [this] { hide(); });
  RegisterClick(MainElement::kClose, [this] { OnCloseRequest(); });
  RegisterClick(MainElement::kHelpChat, [] { IncomingEventCalls::Current().OpenHelpChat(); });
  RegisterClick(MainElement::kSystemSetup, [this] { m_openers.OpenSystemSetup(1); });
  RegisterClick(MainElement::kMessageManager, [this] { m_openers.OpenMessageManager(); });
  RegisterClick(MainElement::kFind, [this] { m_openers.OpenFindDialog(); });
  RegisterClick(MainElement::kMailClient, [] {
    // The same test that enables the element in SetUpMainPanelElements; with an empty path the
    // click has no effect.
    if (!g_strMailClientPath.isEmpty()) RunMailClient(DetachedLauncher());
  });
  RegisterClick(MainElement::kMessageBox, [] { IncomingEventCalls::Current().OpenMessageBox(0); });
  RegisterClick(MainElement::kWebLink, [this] { OpenWebLink(QString()); });
  RegisterClick(MainElement::kSkinChooser, [this] { m_openers.OpenSkinChooser(); });
  RegisterClick(MainElement::kOwnAvatar, [] { SettingsCalls::Current().OpenPersonalSetup(); });
  RegisterClick(MainElement::kLoginPlaces, [this] { m_logins.OpenLoginManager(); });
  RegisterClick(MainElement::kGroupAdministration, [this] { m_openers.OpenGroupAdministration(); });
  RegisterClick(MainElement::kSignatureEdit,
                [] { IncomingEventCalls::Current().BeginSignatureEdit(); });
  RegisterClick(MainElement::kNewConversation, [this] { m_openers.StartNewConversation(); });
  RegisterClick(MainElement::kFeedPublish, [this] { m_openers.OpenFeedPublish(); });
}

void CKivDlg::BuildMainPanel() {
  m_header.ResetForPanel();
  // AddControl gets the address of the map entry, so the entries must neither move nor be erased
  // while the window uses its controls.
  for (const MainPanelElement& entry : MainPanelElements()) {
    CExControl& element = Element(entry.id);
    element.m_nKind = entry.kind;
    element.m_strText = QString::fromUtf16(entry.caption);
    element.m_strTip = QString::fromUtf16(entry.tip);
    AddControl(entry.id, &element);
  }
  // Runs after the loop because it overrides some of the table's values, such as the caption and
  // tip of kFind.
  SetUpMainPanelElements();
  m_nTipMaxWidth = 250;
  m_logins.UpdateLoginPlaces();
  // The search box's chat, clear and send buttons show only while it is in use.
  for (int id : {MainElement::kSearchChat, MainElement::kSearchClear, MainElement::kSearchSendMenu})
    Element(id).SetVisible(false);
  Element(MainElement::kFind).SetVisible(false);
  // The colleague-circle tab shows only for an organisation whose settings switch it on.
  Element(MainElement::kFeedTab).SetVisible(CurrentOrgConfig().isCircle != 0);
}

void CKivDlg::SetUpMainPanelElements() {
  for (int id : {MainElement::kContactsTab, MainElement::kGroupsTab, MainElement::kRecentTab,
                 MainElement::kFeedTab, MainElement::kVisitorsTab, MainElement::kServiceTab})
    Element(id).m_nCenterPiece = 40;
  for (int id : {MainElement::kFeedHome, MainElement::kFeedRelated})
    Element(id).m_nCenterPiece = 30;
  // The view-menu arrow shows exactly while the visitor tab is selected.
  Element(MainElement::kVisitorsTab).m_pLinked = &Element(MainElement::kViewMenu);
  Element(MainElement::kVisitorsTab).m_bLinkBySelection = true;
  Element(MainElement::kViewMenu).m_bTopLayer = true;
  Element(MainElement::kViewMenu).SetVisible(true);
  CExControl& avatar = Element(MainElement::kOwnAvatar);
  avatar.m_bHandCursor = true;
  avatar.m_bRound = true;
  // ApplyElementPlaces falls back on the frame size when a place has no size, so the avatar and
  // the weather icon get theirs here without waiting for a picture.
  avatar.m_nFrameWidth = 75;
  avatar.m_nFrameHeight = 75;
  Element(MainElement::kWeatherIcon).m_nFrameWidth = 48;
  Element(MainElement::kWeatherIcon).m_nFrameHeight = 48;
  CExControl& newChat = Element(MainElement::kNewConversation);
  newChat.m_nLeftEdge = 20;
  newChat.m_nRightEdge = 20;
  newChat.m_nTextDX = -12;
  newChat.m_nTextDY = 0;
  Element(MainElement::kFeedPublish).m_nTextDX = -2;
  Element(MainElement::kFeedPublish).m_nTextDY = 0;
  Element(MainElement::kMessageBox).m_bDoubleClickPress = true;
  Element(MainElement::kPaneCaption).SetFont(12, 600, false, QStringLiteral("宋体"));
  for (int id : {MainElement::kLoginPlaces, MainElement::kLoginPlacesFrame}) {
    // Text and hover colour are the same white, so the link does not change colour under the
    // pointer.
    Element(id).m_clrText = RGB(255, 255, 255);
    Element(id).m_clrHover = RGB(255, 255, 255);
  }
  for (int id : {MainElement::kUnplaced, MainElement::kOrganisation, MainElement::kFriends,
                 MainElement::kFeedHome, MainElement::kFeedRelated, MainElement::kFeedPublish})
    Element(id).SetVisible(false);
  Element(MainElement::kMailClient).m_bEnabled = !g_strMailClientPath.isEmpty();
  CExControl& find = Element(MainElement::kFind);
  // Replaces the caption and tip from the element table. Type 2 leaves the caption empty and has
  // only a tip; every other type gets both, with the text shifted two pixels to the left.
  if (ContactModelState::Instance().orgType.load() == 2) {
    find.m_strText.clear();
    find.m_strTip = QStringLiteral("添加联系人");
  } else {
    find.m_strText = QStringLiteral("查找");
    find.m_nTextDX = -2;
    find.m_nTextDY = 0;
    find.m_strTip = QStringLiteral("查找");
  }
  // The ring around the avatar: drawn with the avatar, never hit.
  m_avatarRing.m_nKind = CExControl::kPicture;
  // The ring is a member of its own and is not passed to AddControl, so BuildMainPanel's loop does
  // not set it up and its values are filled in here.
  m_avatarRing.m_nID = 48;
  m_avatarRing.m_nFrameCount = 1;
  m_avatarRing.m_pOwner = this;
}

LRESULT CKivDlg::OnLoginPlacesChanged(WPARAM, LPARAM) {
  m_logins.UpdateLoginPlaces();
  return 0;
}

// ----- Layout -----

void CKivDlg::ApplyElementPlaces(const std::map<int, QRect>& places) {
  // Elements without an entry keep their place. A place at (10, 20) without a size, for an element
  // with a 75 x 75 frame, becomes the rectangle (10, 20, 75, 75). One side of zero is enough for
  // both sides to come from the frame.
  for (const auto& [id, place] : places) {
    CExControl& element = Element(id);
    // An empty size keeps the picture's frame size.
    const QSize size =
        place.isEmpty() ? QSize(element.m_nFrameWidth, element.m_nFrameHeight) : place.size();
    element.MoveTo(QRect(place.topLeft(), size));
  }
}

void CKivDlg::LayoutPanels() {
  const int w = width();
  const int h = height();
  // Saved at each layout for which KeepsWindowSize agrees, so PlaceWindow finds the last such size
  // at the next start.
  if (KeepsWindowSize(w, h, isMaximized())) {
    const QString path = UserSetupPath();
    const QString section = QStringLiteral("kivdlg");
    ProfileIni::WriteString(path, section, QStringLiteral("xlen"), QString::number(w));
    ProfileIni::WriteString(path, section, QStringLiteral("ylen"), QString::number(h));
  }
  MainLayoutInput input;
  input.width = w;
  input.height = h;
  // The layout depends on the current visibility and text of elements, so these have to be set
  // before LayoutPanels is called.
  input.feedTab = Element(MainElement::kFeedTab).m_bVisible;
  input.productType = CurrentOrgConfig().productType;
  input.webMailTextLength = static_cast<int>(Element(MainElement::kWebLink).GetText().size());
  input.groupAdmin = m_groups.IsGroupAdministrator();
  input.logoWidth = Element(MainElement::kLogo).m_nFrameWidth;
  m_layout = LayoutMainWindow(input);
  ApplyElementPlaces(m_layout.elements);
  m_avatarRing.MoveTo(m_layout.avatarFrame);
  // The box does not exist before CreateContactPanels has run.
  if (m_searchBox.Box()) m_searchBox.Box()->setGeometry(m_layout.searchBox);
  // Both rows come after the general places, so their own places win for an element that appears
  // in both. False leaves the repainting to the caller.
  LayoutTabRow(false);
  LayoutTopButtons(false);
  m_panes->PlaceContentAreas(m_layout);
}

// Lays out this row alone, so that ShowFeedTab can change it without a full LayoutPanels. Whatever
// was set before, each call hides the contacts and groups tabs and shows the recent tab.
void CKivDlg::LayoutTabRow(bool repaint) {
  const bool feedTab = Element(MainElement::kFeedTab).m_bVisible;
  Element(MainElement::kContactsTab).SetVisible(false);
  Element(MainElement::kGroupsTab).SetVisible(false);
  Element(MainElement::kRecentTab).SetVisible(true);
  ApplyElementPlaces(LayoutTabRowPlaces(width(), feedTab).elements);
  if (repaint) update(QRect(0, 160, width(), 36));
  // Without its tab the feed could not be reached or left by a click, so its windows go too.
  if (!feedTab) FeedCalls::Current().HideFeedWindows();
}

void CKivDlg::ShowFeedTab(bool shown) {
  // The visibility is set first because LayoutTabRow reads it to choose the places and to decide
  // whether the feed windows are hidden.
  Element(MainElement::kFeedTab).SetVisible(shown);
  if (!shown && m_panes->Tabs().CurrentTab() == MainWindowTabs::kFeedTab) {
    // The selected tab has just disappeared. Forgetting it keeps the window from treating a hidden
    // tab as the current one.
    m_panes->Tabs().ForgetCurrentTab();
    update();
  }
  LayoutTabRow(true);
}

void CKivDlg::LayoutTopButtons(bool repaint) {
  const TopButtonPlaces places =
      LayoutTopButtonPlaces(CurrentOrgConfig().productType,
                            static_cast<int>(Element(MainElement::kWebLink).GetText().size()));
  ApplyElementPlaces(places.elements);
  // Not every combination of product type and text length brings a look of its own; without one,
  // the text offsets and edges of the element stay as they were.
  if (places.countLook) {
    CExControl& count = Element(MainElement::kWebLink);
    count.m_nTextDX = places.countLook->textDX;
    count.m_nTextDY = places.countLook->textDY;
    count.m_nLeftEdge = places.countLook->leftEdge;
    count.m_nRightEdge = places.countLook->rightEdge;
  }
  // The rectangle is given by its two corners, both included: in a window 300 wide it runs from
  // (10, 20) to (289, 124), which is 280 x 105 pixels.
  if (repaint) update(QRect(QPoint(10, 20), QPoint(width() - 11, 124)));
  for (int id : {MainElement::kMailClient, MainElement::kWebLink, MainElement::kHelpChat})
    Element(id).SetVisible(false);
}

void CKivDlg::OnMove(QPoint topLeft) {
  // The place of a maximised window is not stored, so the saved one remains that of the normal
  // window.
  if (!m_bInitialised || isMaximized()) return;
  const QString path = UserSetupPath();
  const QString section = QStringLiteral("kivdlg");
  // Negative coordinates are stored as 0: a window at (-8, 40) is saved as 0 and 40. One that is
  // hidden above the top edge is thus saved with its top at the edge.
  ProfileIni::WriteString(path, section, QStringLiteral("xpos"),
                          QString::number(std::max(topLeft.x(), 0)));
  ProfileIni::WriteString(path, section, QStringLiteral("ypos"),
                          QString::number(std::max(topLeft.y(), 0)));
}

QRect CKivDlg::OnMoving(const QRect& rect) {
  QRect held = rect;
  // Only the top is held, by moving the rectangle without changing its size: a top of -15 becomes
  // 0. The other sides may leave the screen.
  if (held.top() < 0) held.moveTop(0);
  return held;
}

// ----- Painting -----

void CKivDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  Element(MainElement::kPaneCaption).m_bVisible = false;
  // Depends on the width, so it is worked out anew at each painting.
  m_rcSignature = QRect(QPoint(84, 32), QPoint(w - 10, 65));
  // The chat button is shown only while the search box is in use. If the box has been hidden
  // meanwhile, the focus must go elsewhere: to the focus button if that is visible, otherwise to
  // the window.
  if (m_searchBox.Box() && Element(MainElement::kSearchChat).m_bVisible &&
      !m_searchBox.Box()->isVisible()) {
    QPushButton* focus = FocusButton();
    if (focus && focus->isVisible()) {
      focus->setFocus();
    } else {
      setFocus();
    }
  }
  // Later drawing covers earlier drawing, so the order is the stacking: background, avatar with
  // its ring, own name, controls, and the texts and counters on top.
  m_header.DrawBackground(dc);
  // The own avatar element shows the picture the own presence made last.
  Element(MainElement::kOwnAvatar).SetGdiObject(m_desktop->OwnPresence().Avatar());
  Element(MainElement::kOwnAvatar).Draw(dc);
  m_avatarRing.Draw(dc);
  // The drawing below changes the painter's state, the font for one; the restore gives the caller
  // back the painter as it was here.
  dc->save();
  m_header.DrawOwnName(dc, OwnRecord());
  DrawControls(dc);
  m_header.DrawSearchHint(dc);
  m_header.UpdateSignatureTexts(OwnRecord());
  const bool titleMoved = m_header.DrawOrganisationName(dc);
  if (m_paneCounters) {
    dc->setFont(SharedFont(4));
    const QRect visitors = DrawPaneCounters(*dc, w, m_paneCounters());
    // The rectangle is replaced only when the counter was really drawn; an empty result leaves the
    // last one.
    if (!visitors.isEmpty()) m_rcWaitingVisitors = visitors;
  }
  dc->restore();
  // Asks for one more painting of the top strip, with the title in its new place.
  // DrawOrganisationName has to answer false once the place is settled, or each painting would
  // call for the next.
  if (titleMoved) update(QRect(0, 0, w, 35));
}

void CKivDlg::ShowHelpChatButton() {
  Element(MainElement::kHelpChat).SetVisible(true);
}

void CKivDlg::RepaintOwnName() {
  update(QRect(QPoint(72, 28), QPoint(width() - 10, 88)));
}

void CKivDlg::ApplyOrganisationName() {
  m_header.SetOrgName(COrgLogo::OrgName());
  const bool logo = m_header.OrgName().isEmpty();
  // Name and logo exclude each other: the logo shows exactly while the name is empty.
  Element(MainElement::kLogo).m_bVisible = logo;
  // The login-places link follows the logo again (with a name, the painting places it).
  if (logo && m_bInitialised) LayoutPanels();
  update(QRect(0, 0, width(), 35));
}

// ----- Group commands, contact deletion and synchronisation results, visitors -----

// ===== Tabs and content areas =====

void CKivDlg::CreateContactPanels() {
  Element(MainElement::kRecentTab).SetCheck(true);
  Element(MainElement::kPaneCaption).SetText(QString());
  m_panes->CreateAppCentre();
  m_logins.CreateLastLoginNotice();
  m_panes->CreatePanes();
  // The box is created here and not in the constructor, so its click actions join the map now and
  // replace earlier ones for the same ids.
  m_searchBox.Create(
      [this](int id, std::function<void()> action) { RegisterClick(id, std::move(action)); });
}

LRESULT CKivDlg::OnFeedPageRequest(WPARAM, LPARAM lParam) {
  // The request is owned by this handler and released when it ends. If the message holds no such
  // record, no page is requested.
  if (std::unique_ptr<FeedPageRequest> request = TakePayload(lParam).Take<FeedPageRequest>())
    FeedCalls::Current().RequestFeedPage(*request);
  return 0;
}

// ===== Search box and input filter =====

bool CKivDlg::PreTranslateMessage(const InputMessage& msg) {
  // There are three ways out: true swallows the input, a break leaves it to the base class, and
  // the plain false for Escape in the search box lets it through without asking the base class.
  switch (msg.message) {
    case WM_RBUTTONDOWN:
      // msg.pt is in screen coordinates, hence the conversion of the element's rectangle. Right
      // clicks elsewhere go on to the base class.
      if (ScreenRectOf(25).contains(msg.pt)) {
        m_menus.ShowAvatarMenu(QCursor::pos());
        return true;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (KeepsCaptionDoubleClick(msg.pt, QRect(mapToGlobal(QPoint(0, 0)), size()),
                                  ScreenRectOf(20), ScreenRectOf(28),
                                  !LoginTerminals::Others().empty())) {
        return true;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool inBox = m_searchBox.Box() && m_searchBox.Box()->hasFocus();
      // The search box passes Escape on to its drop list itself.
      if (inBox && msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) return false;
      // The space bar types a space in the search box and in the signature's box.
      const bool inSignatureBox = m_signatureBox && m_signatureBox->hasFocus();
      // The last argument says that the user is typing in one of the two boxes, where the space
      // bar must remain a character.
      switch (ClassifyMainWindowKey(msg.message, msg.key, inBox || inSignatureBox)) {
        // Posted instead of run at once, so the command starts after the key has been dealt with
        // and goes through OnCommand like a menu choice.
        case MainKeyAction::OpenHelp:
          ::PostMessage(GetSafeHwnd(), WM_COMMAND, MainCommand::kHelpCentre, 0);
          return true;
        case MainKeyAction::Swallow:
          return true;
        case MainKeyAction::Pass:
          break;
      }
      break;
    }
    case WM_NCLBUTTONDBLCLK:
      // In Windows a double click on the caption maximises or restores the window; swallowed here,
      // it does neither.
      return true;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      // The search box only learns of the click, which then goes on to the base class as usual.
      m_searchBox.OnFaceClick(msg.pt);
      break;
    // The window holds the mouse while contacts are dragged, so it sees the pointer anywhere.
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (m_contactDrag.Active()) m_contactDrag.Drop();
      break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      // A running drag comes first, so the weather tip does not react while contacts are pulled
      // across its area.
      if (m_contactDrag.Active()) {
        m_contactDrag.Follow();
      } else if (InWeatherArea(frameGeometry(), msg.pt)) {
        OnWeatherAreaMove(msg.pt);
      }
      break;
    default:
      break;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

void CKivDlg::mousePressEvent(QMouseEvent* event) {
  // Qt's event is turned into the Windows-style message that PreTranslateMessage expects, with the
  // global position because the rectangles there are screen rectangles. Qt's own handling follows
  // only if the message was not swallowed.
  if (event->button() == Qt::RightButton &&
      PreTranslateMessage(
          MouseMessage(WM_RBUTTONDOWN, event->globalPosition().toPoint(), event->modifiers()))) {
    return;
  }
  CTenSileDialog::mousePressEvent(event);
}

void CKivDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint pt = event->globalPosition().toPoint();
    // The hit test chooses the message and so the outcome: outside the client area
    // PreTranslateMessage swallows the double click, inside it KeepsCaptionDoubleClick decides.
    const UINT message = OnNcHitTest(pt) == HTCLIENT ? WM_LBUTTONDBLCLK : WM_NCLBUTTONDBLCLK;
    if (PreTranslateMessage(MouseMessage(message, pt, event->modifiers()))) return;
  }
  CTenSileDialog::mouseDoubleClickEvent(event);
}

int CKivDlg::OnNcHitTest(const QPoint& screenPt) {
  // The weather area counts as client area even where the base class would see a caption or
  // border, so a double click there becomes a client message.
  if (InWeatherArea(frameGeometry(), screenPt)) return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

QRect CKivDlg::ScreenRectOf(int element) {
  const QRect rect = Element(element).ClientRect();
  // Mapping the corner is enough, as the change to screen coordinates leaves the size alone. The
  // result holds only until the window moves.
  return QRect(mapToGlobal(rect.topLeft()), rect.size());
}

void CKivDlg::OnWeatherAreaMove(const QPoint& screenPt) {
  WeatherTipCalls& tip = WeatherTipCalls::Current();
  CMainWindowTimers* timers = m_connectionSide.Timers();
  // Restarts the waiting only on the first move over the area: the shown icon is hidden and the
  // timers are told. While WeatherHover is true, further moves only place the tip anew.
  if (timers && !timers->WeatherHover() && tip.IconShown()) {
    tip.Hide();
    timers->OnPointerRestsOnWeather();
  }
  tip.PlaceNear(screenPt);
}

bool CKivDlg::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and sees the events of all its objects. The widget test
  // makes the cast valid, and the window test leaves wheel events in other top-level windows
  // alone.
  if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    // True from RouteWheel stops the event before it reaches the widget it was sent to.
    return m_panes->RouteWheel(static_cast<QWheelEvent*>(event), m_connectionSide.Probe());
  }
  return CTenSileDialog::eventFilter(watched, event);
}

// ===== Skin change, the menus of the main panel and the commands =====

LRESULT CKivDlg::OnCommand(WPARAM wParam, LPARAM) {
  // Windows puts the command id in the low 16 bits and a notification code above them, so
  // 0x00010021 runs command 0x21. The answer is 1 only if the command was carried out.
  return m_menus.Commands().Run(static_cast<UINT>(wParam & 0xFFFF)) ? 1 : 0;
}

LRESULT CKivDlg::OnSkinChanged(WPARAM, LPARAM lParam) {
  // Unlike OnReloadSkin, this message brings the skin's name with it; without a name nothing is
  // changed.
  if (const std::unique_ptr<QString> name = kMsgSkinChosen.Take(lParam))
    ApplyChosenSkin(*name, SessionPaths::Account());
  return 0;
}
