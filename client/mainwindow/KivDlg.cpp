#include "KivDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "AppChannel.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "CallRecorder.h"
#include "Colorref.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "ExitTipDlg.h"
#include "FeedAnswers.h"
#include "FeedCalls.h"
#include "FileIdCounter.h"
#include "FileTransferCalls.h"
#include "HotKeyBackend.h"
#include "HotKeys.h"
#include "IncomingEventCalls.h"
#include "InputActivityFilter.h"
#include "InstanceRequests.h"
#include "Log.h"
#include "MainPanelCalls.h"
#include "MainTray.h"
#include "MainWindowGeometry.h"
#include "MainWindowGlobals.h"
#include "MainWindowMessages.h"
#include "MainWindowStateCalls.h"
#include "MainWindowTimers.h"
#include "OrgLogo.h"
#include "OwnConnection.h"
#include "OwnPresence.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "PublicGroupCommands.h"
#include "QtDesktopProbe.h"
#include "RecentStatements.h"
#include "RecvThreadRestarter.h"
#include "SameDomainServer.h"
#include "SchemaUpgrade.h"
#include "ServerNotices.h"
#include "SessionPaths.h"
#include "SettingsCalls.h"
#include "SharedFonts.h"
#include "SignInRequests.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "SkinWindows.h"
#include "StatementSupport.h"
#include "SyncResultCalls.h"
#include "SystemMainWindowClock.h"
#include "TipsCalls.h"
#include "TrayIcon.h"
#include "UiThread.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "WindowWatch.h"
#include "WndTimerHost.h"
#include "XcbIdleTimeSource.h"

namespace {

CKivDlg* g_pMainWindow = nullptr;

// The system command of the close box and Alt+F4.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SC_CLOSE = 0xF060;

// The element ids of the main panel, in the order they are registered.
constexpr int kElementIds[] = {1,  2,  3,  4,  5,  6,  7,  47, 48, 9,  10, 11, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 26, 24, 25, 27, 28, 29, 30,
                               31, 32, 33, 50, 34, 35, 51, 40, 41, 42, 43, 44, 45, 46};

using FileEvent = FileTransferCalls::FileEvent;
using FolderEvent = FileTransferCalls::FolderEvent;
using NoticeEvent = FileTransferCalls::NoticeEvent;
using StateEvent = FileTransferCalls::StateEvent;

// The pictures of the elements: the skin picture, the frame size (0: the picture's width
// divided by the frames, and its height), the frames and the strip's offset in the picture.
struct ElementPicture {
  int ids[6];
  const char* file;
  int frameWidth;
  int frameHeight;
  int frames;
  int sourceY;
};

constexpr ElementPicture kElementPictures[] = {
    {{20}, "V4_4_Btn_4.png", 30, 30, 3, 0},
    {{1, 2}, "V4_4_Btn_4.png", 30, 30, 3, 60},
    {{3}, "V4_4_Btn_4.png", 30, 30, 3, 90},
    {{4}, "kiv_main_tab.png", 80, 36, 3, 0},
    {{5, 48}, "kiv_main_tab.png", 80, 36, 3, 36},
    {{47}, "kiv_main_tab.png", 80, 36, 3, 72},
    {{7}, "kiv_main_tab.png", 80, 36, 3, 108},
    {{6}, "kiv_main_tab.png", 80, 36, 3, 144},
    {{51}, "btn_child_arrow.png", 0, 0, 3, 0},
    {{17}, "kiv_main_btnset2.png", 38, 38, 3, 0},
    {{10}, "kiv_main_btnset2.png", 38, 38, 3, 38},
    {{11}, "kiv_main_btnset2.png", 38, 38, 3, 76},
    {{14}, "kiv_main_btnset2.png", 38, 38, 3, 114},
    {{40}, "kiv_main_btnset5.png", 45, 45, 3, 0},
    {{16}, "kiv_main_btnset3.png", 25, 25, 3, 0},
    {{19}, "kiv_main_btnset3.png", 25, 25, 3, 25},
    {{15}, "kiv_main_btnset3.png", 25, 25, 3, 50},
    {{9}, "kiv_main_btnset3.png", 25, 25, 3, 75},
    {{26}, "kiv_main_btnset1.png", 27, 25, 1, 0},
    {{22}, "kiv_main_btnset1.png", 21, 25, 3, 25},
    {{21}, "kiv_main_btnset1.png", 35, 25, 3, 50},
    {{23}, "kiv_main_btnset1.png", 21, 25, 3, 75},
    {{18}, "kiv_btn_loginstatus.png", 24, 24, 3, 0},
    {{34}, "kiv_btn_sign.png", 0, 0, 2, 0},
    {{13}, "kiv_main_btnset4.png", 22, 23, 3, 0},
    {{30, 31, 42, 43, 44, 45}, "btn_groupset.png", 0, 0, 3, 0},
    {{32}, "btn_groupset_create.png", 70, 25, 3, 0},
    {{33}, "btn_groupset_create.png", 25, 25, 3, 25},
    {{46}, "btn_groupset_create.png", 25, 25, 3, 50},
    {{41}, "btn_groupset_create.png", 70, 25, 3, 75},
};

// setup.ini of the signed-in user.
QString UserSetupPath() {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

// The record of a message posted with one, moved out of the message.
PostedPayload TakePayload(LPARAM lParam) {
  return lParam ? std::move(*reinterpret_cast<PostedPayload*>(lParam)) : PostedPayload();
}

}  // namespace

BEGIN_MESSAGE_MAP(CKivDlg, CTenSileDialog)
// ===== The window object: messages handed to the subsystems above the main window =====
ON_MESSAGE(kMsgIgnoredSkinReload, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2052, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2054, OnIgnoredMessage)
ON_MESSAGE(kMsgIgnored2131, OnIgnoredMessage)
ON_MESSAGE(kMsgReloadSkin, OnReloadSkin)
ON_MESSAGE(kMsgMultiChatJoined, OnMultiChatInfo)
ON_MESSAGE(kMsgMultiChatMemberLeft, OnMemberLeft)
ON_MESSAGE(kMsgContactListDone, OnContactModelMessage<kMsgContactListDone>)
ON_MESSAGE(kMsgContactRows, OnContactModelRecord<kMsgContactRows>)
ON_MESSAGE(kMsgOrganisationRows, OnContactModelRecord<kMsgOrganisationRows>)
ON_MESSAGE(kMsgPresenceListDone, OnPresenceList)
ON_MESSAGE(kMsgContactUpdate, OnContactModelRecord<kMsgContactUpdate>)
ON_MESSAGE(kMsgFileRefused, OnFileRefused)
ON_MESSAGE(kMsgFileAccepted, OnPeerAcceptedFile)
ON_MESSAGE(kMsgFileOffer, OnFileOffer)
ON_MESSAGE(kMsgGroupFileNotice, OnFileSentNotice)
ON_MESSAGE(kMsgFileProgress, OnFileProgress)
ON_MESSAGE(kMsgOfflineFileProgress, OnOfflineFileProgress)
ON_MESSAGE(kMsgReceivedMessage, OnIncomingMessage)
ON_MESSAGE(kMsgSkinChosen, OnSkinChanged)
ON_MESSAGE(kMsgFileError, OnFileTransferError)
ON_MESSAGE(kMsgOfflineFileError, OnOfflineFileError)
ON_MESSAGE(kMsgPresenceChanged, OnContactModelRecord<kMsgPresenceChanged>)
ON_MESSAGE(kMsgPresenceList, OnContactModelRecord<kMsgPresenceList>)
ON_MESSAGE(kMsgAvatarChanged, OnAvatarsLoaded)
ON_MESSAGE(kMsgOfflineFileOffer, OnOfflineFileOffer)
ON_MESSAGE(kMsgGroupOfflineFileNotice, OnOfflineFileSentNotice)
ON_MESSAGE(kMsgOfflineFileState, OnOfflineFileItemState)
ON_MESSAGE(kMsgWindowShake, OnShake)
ON_MESSAGE(kMsgFolderOffer, OnFolderOffer)
ON_MESSAGE(kMsgFolderRefused, OnFolderRefused)
ON_MESSAGE(kMsgFolderAccepted, OnPeerAcceptedFolder)
ON_MESSAGE(kMsgGroupFolderNotice, OnFolderSentNotice)
ON_MESSAGE(kMsgFolderError, OnFolderTransferError)
ON_MESSAGE(kMsgFolderProgress, OnFolderProgress)
ON_MESSAGE(kMsgBroadcastNotice, OnBroadcastNotice)
ON_MESSAGE(kMsgMarkedChanged, OnRefreshChatWindows)
ON_MESSAGE(kMsgServerNotice, OnServerNotification)
ON_MESSAGE(kMsgShowTip, OnBubbleTip)
ON_MESSAGE(kMsgContactIds, OnContactsDeleted)
ON_MESSAGE(kMsgDomainRecord, OnContactModelRecord<kMsgDomainRecord>)
ON_MESSAGE(kMsgDomainGroupRecord, OnContactModelRecord<kMsgDomainGroupRecord>)
ON_MESSAGE(kMsgDomainListDone, OnContactModelMessage<kMsgDomainListDone>)
ON_MESSAGE(kMsgDomainListEmpty, OnContactModelMessage<kMsgDomainListEmpty>)
ON_MESSAGE(kMsgFileSwitchedOffline, OnSwitchedToOfflineFile)
ON_MESSAGE(kMsgResync, OnResyncRequest)
ON_MESSAGE(kMsgAccountDeleted, OnOwnAccountRemoved)
ON_MESSAGE(kMsgUnsentMessage, OnBroadcastSendResult)
ON_MESSAGE(kMsgGroupPacket, OnPublicGroupAnswer)
ON_MESSAGE(kMsgGroupPacketQuiet, OnGroupVerifyAnswer)
ON_MESSAGE(kMsgUnreadCount, OnUnreadCountChanged)
ON_MESSAGE(kMsgNewMail, OnNewMail)
ON_MESSAGE(kMsgNewMail2, OnNewMail2)
ON_MESSAGE(kMsgSyncResult, OnSyncResult)
ON_MESSAGE(kMsgFriendPacket, OnFriendAnswer)
ON_MESSAGE(kMsgFriendGroupEvent, OnContactModelRecord<kMsgFriendGroupEvent>)
ON_MESSAGE(kMsgRebuildMenus, OnRebuildMenus)
ON_MESSAGE(kMsgFeedAnswer, OnFeedAnswer)
ON_MESSAGE(kMsgFeedClick, OnFeedMessage<kMsgFeedClick>)
ON_MESSAGE(kMsgFeedPersonalPage, OnFeedMessage<kMsgFeedPersonalPage>)
ON_MESSAGE(kMsgFeedItem, OnFeedMessage<kMsgFeedItem>)
ON_MESSAGE(kMsgFeedLike, OnFeedMessage<kMsgFeedLike>)
ON_MESSAGE(kMsgFeedDelete, OnFeedMessage<kMsgFeedDelete>)
ON_MESSAGE(kMsgFeedComments, OnFeedMessage<kMsgFeedComments>)
ON_MESSAGE(kMsgFeedListQuery, OnFeedMessage<kMsgFeedListQuery>)
ON_MESSAGE(kMsgFeedUpdateKeys, OnFeedKeys<kMsgFeedUpdateKeys>)
ON_MESSAGE(kMsgFeedInfoKeys, OnFeedKeys<kMsgFeedInfoKeys>)
ON_MESSAGE(kMsgFeedQueryDone, OnFeedMessage<kMsgFeedQueryDone>)
ON_MESSAGE(kMsgFeedQueryStart, OnFeedMessage<kMsgFeedQueryStart>)
ON_MESSAGE(kMsgFeedUnread, OnFeedMessage<kMsgFeedUnread>)
ON_MESSAGE(kMsgFeedOwnPage, OnFeedMessage<kMsgFeedOwnPage>)
ON_MESSAGE(kMsgVisitorDetails, OnVisitorList)
ON_MESSAGE(kMsgVisitorStates, OnVisitorStates)
ON_MESSAGE(kMsgVisitorStoredMessage, OnVisitorChatLog)
ON_MESSAGE(kMsgVisitorPacket, OnVisitorPacket)
ON_MESSAGE(kMsgVisitorAvatar, OnVisitorAvatar)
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
// ===== Last-login notice, multi-login manager, pending notices, chat windows =====
ON_MESSAGE(kMsgTerminalEvent, OnTerminalEvent)
END_MESSAGE_MAP()

// ===== The window object =====

CKivDlg::CKivDlg()
    : m_chatWindows(
          m_pending, [this] { return OwnRecord().m_nId; },
          [] { return QDateTime::currentSecsSinceEpoch(); }) {
  PQ_ASSERT_UI_THREAD();
  Q_ASSERT(!g_pMainWindow);
  g_pMainWindow = this;
  // Records posted to no window or to a window that is gone come here.
  SetMainWindowHandle(GetSafeHwnd());
  for (int id : kElementIds)
    m_elements[id].m_nID = id;
}

CKivDlg::~CKivDlg() {
  // The timers and the connection state go before the window they act on.
  m_timers.reset();
  m_connection.reset();
  m_windowMessages.StopAndWait();
  if (g_pMainWindow != this) return;
  g_pMainWindow = nullptr;
  if (GetMainWindowHandle() == GetSafeHwnd()) SetMainWindowHandle(HWND{});
}

CKivDlg* CKivDlg::Instance() {
  return g_pMainWindow;
}

ContactInfo& CKivDlg::OwnRecord() {
  return ContactModelCalls::Current().OwnRecord();
}

CExControl& CKivDlg::Element(int id) {
  return m_elements.at(id);
}

bool CKivDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  for (int id : kElementIds)
    AddControl(id, &m_elements[id]);
  const QString setupPath = UserSetupPath();
  FindMailClientPath();
  g_bLargeAvatars = ProfileIni::GetInt(setupPath, QStringLiteral("showavatar"),
                                       QStringLiteral("showbig"), 0) != 0;
  m_hIcon = QApplication::windowIcon();
  setWindowIcon(m_hIcon);
  setWindowTitle(g_strTitleName);
  PlaceWindow();
  UpgradeDatabases(MainDatabasePath(), UserFolders::UserDbPath());

  LoadFileIdCounter();
  ContactModelCalls::Current().LoadOrgConfig();
  ContactPaneCalls::Current().CreateContactPanels();
  CreateLastLoginNotice();
  MainPanelCalls::Current().BuildMainPanel();
  LoadSkin();
  Element(2).SetImageFrame(3);
  MainPanelCalls::Current().ReloadNoHintLists();
  GetShowDepartment();
  OwnRecord().m_nState = UserSetup::Instance().loginState;
  m_desktop->OwnPresence().LoadOwnContact(false);
  ContactPaneCalls::Current().RefreshVisitorList();
  ContactPaneCalls::Current().RefreshStaffList();
  ContactPaneCalls::Current().BuildRecentList();
  MainPanelCalls::Current().LoadPublicGroupAdmins();
  MainPanelCalls::Current().LoadRecentVisitors();
  MainPanelCalls::Current().LayoutPanels();
  // The tray icon with its tip, and the requests of other processes for this account.
  m_desktop->Start(SessionPaths::Account());
  m_desktop->OwnPresence().UpdateOwnAvatar();
  IncomingEventCalls::Current().LoadMessageBox();

  StartTimersAndConnection(m_desktop->Tray().Icon(), {}, ReadNewFeatureSwitch());
  SendSignInRequests();
  UseSameDomainServer();
  ContactModelCalls::Current().StartAvatarPreload();
  m_bInitialised = true;

  for (int id : {9, 30, 31, 32, 33})
    Element(id).SetVisible(false);
  ReadDefaultFont();
  ContactPaneCalls::Current().FocusRecentTree();
  TipsCalls::Current().CreateNewMailTip();
  COrgLogo::SyncOrgLogo(SessionPaths::Account());
  raise();
  activateWindow();
  if (!m_windowMessages.m_bRunning) m_windowMessages.Start();
  RestoreSelectedTab();
  return false;
}

void CKivDlg::PlaceWindow() {
  const QString setupPath = UserSetupPath();
  const QString section = QStringLiteral("kivdlg");
  SavedWindowPlace saved;
  saved.firstOpen = ProfileIni::GetInt(setupPath, section, QStringLiteral("IsFirstOpen"), 1) == 1;
  if (!saved.firstOpen) {
    saved.xpos = ProfileIni::GetInt(setupPath, section, QStringLiteral("xpos"), 0);
    saved.ypos = ProfileIni::GetInt(setupPath, section, QStringLiteral("ypos"), 0);
    saved.xlen = ProfileIni::GetInt(setupPath, section, QStringLiteral("xlen"), kFirstWidth);
    saved.ylen = ProfileIni::GetInt(setupPath, section, QStringLiteral("ylen"), kFirstHeight);
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect place = MainWindowOpenRect(saved, screen ? screen->geometry().width() : 0);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumWidth(kMaxWidth);
  setWindowFlag(Qt::WindowStaysOnTopHint, UserSetup::Instance().front == 1);
  setGeometry(place);
  if (saved.firstOpen)
    ProfileIni::WriteString(setupPath, section, QStringLiteral("IsFirstOpen"), QStringLiteral("0"));
}

void CKivDlg::LoadFileIdCounter() {
  m_nSavedFileId = FileIdCounter::ApplySavedStart(FileIdCounter::ReadStartId(UserSetupPath()));
}

bool CKivDlg::ReadNewFeatureSwitch() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("systemswitch.ini"));
  const QString section = QStringLiteral("systemswitch");
  if (ProfileIni::GetInt(path, section, QStringLiteral("ShowNewFeature"), 0) != 1) return false;
  TipsCalls::Current().PrepareNewFeatureShow();
  ProfileIni::WriteString(path, section, QStringLiteral("ShowNewFeature"), QStringLiteral("0"));
  return true;
}

// The same-domain step: the connection's server table gives the direct-transfer address.
void CKivDlg::UseSameDomainServer() {
  const std::shared_ptr<CCommunicate> connection = CCommunicate::Main();
  ApplySameDomainServer(AppPaths::DataFileWithDefault(QStringLiteral("conf/server.ini")),
                        SessionPaths::Account(),
                        connection ? connection->Servers() : ServerTable{});
}

void CKivDlg::ReadDefaultFont() {
  g_strDefaultFontFace = QApplication::font().family();
  LogInfo(u"%s 0 \r\n", g_strDefaultFontFace);
  const QString chosen =
      ProfileIni::GetString(AppPaths::ProgramPath(QStringLiteral("renew.ini")),
                            QStringLiteral("FontSet"), QStringLiteral("default"), QString(), 1024);
  if (chosen.isEmpty()) return;
  g_strDefaultFontFace = chosen;
  LogInfo(u"%s 1 \r\n", g_strDefaultFontFace);
}

void CKivDlg::RestoreSelectedTab() {
  MainPanelCalls& panel = MainPanelCalls::Current();
  const int value =
      ProfileIni::GetInt(UserSetupPath(), QStringLiteral("mainseltab"), QStringLiteral("value"), 8);
  // A tab with a sub-view is clicked twice: the first click selects the tab, the second (with
  // no current tab) shows the chosen sub-view.
  const auto clickTabWithView = [&panel](int element, void (MainPanelCalls::*setView)(int),
                                         int view) {
    panel.ClickElement(element);
    panel.SetCurrentTab(-1);
    (panel.*setView)(view);
    panel.ClickElement(element);
  };
  switch (value) {
    case 0:
    case 1:
      clickTabWithView(4, &MainPanelCalls::SetOrganisationView, value);
      break;
    case 2:
      clickTabWithView(5, &MainPanelCalls::SetGroupView, 1);
      break;
    case 3:
      panel.ClickElement(5);
      panel.ClickElement(30);
      break;
    default: {
      static const std::map<int, int> kElementOfTab = {{4, 6},  {5, 44}, {6, 45}, {7, 40},
                                                       {8, 47}, {9, 48}, {10, 49}};
      if (const auto it = kElementOfTab.find(value); it != kElementOfTab.end())
        panel.ClickElement(it->second);
    }
  }
}

// ----- Skin, painting and size -----

void CKivDlg::LoadSkin() {
  m_clrMainText = GetSkinColorValue(QStringLiteral("q-maindlg"), QStringLiteral("clr1"),
                                    QStringLiteral("0,0,0"));
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_main_form.png"));
  for (const ElementPicture& picture : kElementPictures) {
    const QImage* image = LoadSkinImage(QString::fromLatin1(picture.file));
    for (int id : picture.ids) {
      if (id == 0) break;
      CExControl& element = Element(id);
      element.m_pImage = image;
      const int width = image ? image->width() : 0;
      element.m_nFrameWidth = picture.frameWidth > 0 ? picture.frameWidth : width / picture.frames;
      element.m_nFrameHeight =
          picture.frameHeight > 0 ? picture.frameHeight : (image ? image->height() : 0);
      element.m_nFrameCount = picture.frames;
      element.m_nSrcX = 0;
      element.m_nSrcY = picture.sourceY;
    }
  }
  Element(13).SetVisible(false);
  const QImage* ring = LoadSkinImage(QStringLiteral("V4_4_CircleBack_2.png"));
  m_avatarRing.m_pImage = ring;
  if (ring) {
    m_avatarRing.m_nFrameWidth = ring->width();
    m_avatarRing.m_nFrameHeight = ring->height();
  }
  ApplyElementTextColours();
  if (!m_bInitialised) m_strOrgName = COrgLogo::LoadOrgName(SessionPaths::Account());
  LoadLogo();
  COrgLogo::LoadSkinSetting();
  if (m_bInitialised) update();
}
void CKivDlg::ApplyElementTextColours() {
  const bool purple = g_strSkinFolder.contains(QStringLiteral("/skin/purple"));
  const auto colour = [this](int id, COLORREF normal, COLORREF hover) {
    Element(id).m_clrText = normal;
    Element(id).m_clrHover = hover;
  };
  const COLORREF white = RGB(255, 255, 255);
  colour(19, purple ? white : RGB(30, 58, 79), purple ? white : RGB(30, 58, 79));
  colour(24, m_clrMainText, m_clrMainText);
  for (int id : {28, 29, 35})
    colour(id, white, white);
  colour(14, purple ? white : m_clrMainText, purple ? white : m_clrMainText);
  for (int id : {30, 31, 42, 43, 44, 45})
    colour(id, g_skinColors.tab[1], g_skinColors.tab[2]);
  for (int id : {44, 45}) {
    std::vector<CExControl::Item>& items = Element(id).m_items;
    if (items.size() != 4) continue;
    const COLORREF colours[4] = {g_skinColors.tab[1], g_skinColors.tab[1], RGB(255, 0, 0),
                                 g_skinColors.tab[1]};
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i].color = colours[i];
  }
}

void CKivDlg::LoadLogo() {
  CExControl& logo = Element(50);
  const QString programLogo = AppPaths::ProgramPath(QStringLiteral("skin/define_logo.png"));
  const QString skinLogo = g_strSkinFolder + QStringLiteral("define_logo.png");
  const QImage* picture = nullptr;
  if (QFileInfo::exists(programLogo)) {
    picture = LoadSkinImage(programLogo, false, true);
  } else if (QFileInfo::exists(skinLogo)) {
    picture = LoadSkinImage(skinLogo, false, true);
  } else {
    const bool otherClient =
        ProfileIni::GetInt(AppPaths::ProgramPath(QStringLiteral("client")),
                           QStringLiteral("client"), QStringLiteral("clienttype"), 0) == 1;
    picture = LoadSkinImage(otherClient ? QStringLiteral("calventa_text.png")
                                        : QStringLiteral("vantorix_text.png"));
  }
  logo.m_pImage = picture;
  logo.m_nFrameCount = 1;
  logo.m_nFrameWidth = picture ? picture->width() : 0;
  logo.m_nFrameHeight = picture ? picture->height() : 0;
  logo.m_bVisible = m_strOrgName.isEmpty();
}

void CKivDlg::DrawDialog(QPainter* dc) {
  // The panels draw themselves over the background.
  if (m_pBackground && !m_pBackground->isNull()) {
    dc->drawImage(rect(), *m_pBackground);
  } else {
    dc->fillRect(rect(), ColorFromRef(g_skinColors.qcolor[1]));
  }
  DrawControls(dc);
}

QRect CKivDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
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
  if (!m_bInitialised) return;
  MainPanelCalls::Current().LayoutPanels();
  update();
}

void CKivDlg::moveEvent(QMoveEvent* event) {
  CTenSileDialog::moveEvent(event);
  if (m_bInitialised) MainPanelCalls::Current().SavePosition(pos());
}

void CKivDlg::showEvent(QShowEvent* event) {
  CTenSileDialog::showEvent(event);
  // Nobody is at the screen: the program ends once the window has been recorded (the watch
  // saw the showing first and records it before this runs).
  if (WindowWatch::Active()) QTimer::singleShot(0, this, [this] { EndDialog(IDOK); });
}

void CKivDlg::ShowMainWindow() {
  QRect place = geometry();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : place.right() + 1;
  if (place.top() <= 1) {
    // Docked at the top edge: brought down whole and kept out by timer 4.
    KillTimer(1);
    if (place.top() < 0) place.moveTop(0);
    if (place.right() + 1 > screenWidth) place.moveRight(screenWidth - 1);
    setGeometry(place);
    show();
    SetTimer(4, 100);
  } else {
    if (place.right() + 1 > screenWidth) move(screenWidth - place.width(), place.top());
    showNormal();
  }
  raise();
  activateWindow();
}

QSize CKivDlg::MeasureText(const QString& text) const {
  const QFontMetrics metrics(SharedFont(4));
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

LRESULT CKivDlg::OnIgnoredMessage(WPARAM, LPARAM) {
  return 0;
}

LRESULT CKivDlg::OnReloadSkin(WPARAM, LPARAM) {
  ReloadChosenSkin();
  return 0;
}

// ----- Contact model -----

template <UINT message>
LRESULT CKivDlg::OnContactModelRecord(WPARAM wParam, LPARAM lParam) {
  if (lParam) ContactModelCalls::Current().HandleMessage(message, wParam, lParam);
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnContactModelMessage(WPARAM wParam, LPARAM lParam) {
  ContactModelCalls::Current().HandleMessage(message, wParam, lParam);
  return 0;
}

// ----- Incoming events and the message box -----

LRESULT CKivDlg::OnMultiChatInfo(WPARAM, LPARAM lParam) {
  if (auto record = kMsgMultiChatJoined.Take(lParam))
    IncomingEventCalls::Current().OnMultiChatJoined(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnMemberLeft(WPARAM, LPARAM lParam) {
  if (auto record = kMsgMultiChatMemberLeft.Take(lParam))
    IncomingEventCalls::Current().OnMultiChatMemberLeft(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPresenceList(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnPresenceListDone();
  return 0;
}

LRESULT CKivDlg::OnIncomingMessage(WPARAM, LPARAM lParam) {
  if (auto message = kMsgReceivedMessage.Take(lParam))
    IncomingEventCalls::Current().OnIncomingMessage(std::move(message));
  return 0;
}

LRESULT CKivDlg::OnAvatarsLoaded(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnAvatarChanged(wParam, static_cast<std::int32_t>(lParam));
  return 0;
}

LRESULT CKivDlg::OnShake(WPARAM, LPARAM lParam) {
  if (auto record = kMsgWindowShake.Take(lParam))
    IncomingEventCalls::Current().OnShake(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnBroadcastNotice(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnBroadcastNotice(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnRefreshChatWindows(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnMarkedChanged();
  return 0;
}

LRESULT CKivDlg::OnServerNotification(WPARAM wParam, LPARAM lParam) {
  // Some sub-codes carry a record, the others a plain number.
  if (!ServerNoticeCarriesRecord(wParam)) {
    IncomingEventCalls::Current().OnServerNotification(wParam, lParam, PostedPayload());
  } else if (PostedPayload record = TakePayload(lParam)) {
    IncomingEventCalls::Current().OnServerNotification(wParam, 0, std::move(record));
  }
  return 0;
}

LRESULT CKivDlg::OnBubbleTip(WPARAM, LPARAM lParam) {
  if (auto tip = kMsgShowTip.Take(lParam))
    IncomingEventCalls::Current().OnBubbleTip(std::move(tip));
  return 0;
}

LRESULT CKivDlg::OnBroadcastSendResult(WPARAM wParam, LPARAM lParam) {
  if (auto message = kMsgUnsentMessage.Take(lParam))
    IncomingEventCalls::Current().OnMessageNotDelivered(wParam, std::move(message));
  return 0;
}

// The public-group answers and notices (the super-administrator list among them) go to their
// routines, which store them and tell the windows.
LRESULT CKivDlg::OnPublicGroupAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgGroupPacket.Take(lParam)) HandleGroupPacket(wParam, *packet, 0);
  return 0;
}

LRESULT CKivDlg::OnGroupVerifyAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgGroupPacketQuiet.Take(lParam))
    IncomingEventCalls::Current().OnGroupVerifyAnswer(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnUnreadCountChanged(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnUnreadCountChanged(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnNewMail(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnNewMail(false, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnNewMail2(WPARAM wParam, LPARAM lParam) {
  IncomingEventCalls::Current().OnNewMail(true, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFriendAnswer(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgFriendPacket.Take(lParam))
    IncomingEventCalls::Current().OnFriendAnswer(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnRebuildMenus(WPARAM, LPARAM) {
  ContactPaneCalls::Current().RebuildMenus();
  return 0;
}

LRESULT CKivDlg::OnVisitorList(WPARAM, LPARAM lParam) {
  if (auto visitors = kMsgVisitorDetails.Take(lParam))
    IncomingEventCalls::Current().OnVisitorList(std::move(visitors));
  return 0;
}

LRESULT CKivDlg::OnVisitorStates(WPARAM, LPARAM lParam) {
  if (auto states = kMsgVisitorStates.Take(lParam))
    IncomingEventCalls::Current().OnVisitorStates(std::move(states));
  return 0;
}

LRESULT CKivDlg::OnVisitorChatLog(WPARAM, LPARAM lParam) {
  if (auto message = kMsgVisitorStoredMessage.Take(lParam))
    IncomingEventCalls::Current().OnVisitorChatLog(std::move(message));
  return 0;
}

LRESULT CKivDlg::OnVisitorPacket(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgVisitorPacket.Take(lParam))
    IncomingEventCalls::Current().OnVisitorPacket(wParam, std::move(packet));
  return 0;
}

LRESULT CKivDlg::OnVisitorAvatar(WPARAM wParam, LPARAM) {
  IncomingEventCalls::Current().OnVisitorAvatar(static_cast<std::int32_t>(wParam));
  return 0;
}

LRESULT CKivDlg::OnQuickRepliesChanged(WPARAM, LPARAM) {
  IncomingEventCalls::Current().OnQuickRepliesChanged();
  return 0;
}

LRESULT CKivDlg::OnVisitorTyping(WPARAM, LPARAM lParam) {
  if (auto typing = kMsgVisitorTyping.Take(lParam))
    IncomingEventCalls::Current().OnVisitorTyping(std::move(typing));
  return 0;
}

// ----- File transfer -----

LRESULT CKivDlg::OnFileRefused(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileRefused.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Refused, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPeerAcceptedFile(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileAccepted.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Accepted, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileOffer(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileOffer.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::Offer, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnOfflineFileOffer(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgOfflineFileOffer.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::OfflineOffer, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnSwitchedToOfflineFile(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgFileSwitchedOffline.Take(lParam))
    FileTransferCalls::Current().OnFile(FileEvent::SwitchedToOffline, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileSentNotice(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgGroupFileNotice.Take(lParam))
    FileTransferCalls::Current().OnFileNotice(NoticeEvent::FileSent, wParam, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnOfflineFileSentNotice(WPARAM wParam, LPARAM lParam) {
  if (auto record = kMsgGroupOfflineFileNotice.Take(lParam))
    FileTransferCalls::Current().OnFileNotice(NoticeEvent::OfflineFileSent, wParam,
                                              std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderOffer(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderOffer.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Offer, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderRefused(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderRefused.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Refused, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnPeerAcceptedFolder(WPARAM, LPARAM lParam) {
  if (auto record = kMsgFolderAccepted.Take(lParam))
    FileTransferCalls::Current().OnFolder(FolderEvent::Accepted, std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFolderSentNotice(WPARAM, LPARAM lParam) {
  if (auto record = kMsgGroupFolderNotice.Take(lParam))
    FileTransferCalls::Current().OnFolderSentNotice(std::move(record));
  return 0;
}

LRESULT CKivDlg::OnFileProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FileProgress, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileProgress, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFileTransferError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FileError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnOfflineFileItemState(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::OfflineFileItemState, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFolderTransferError(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FolderError, wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnFolderProgress(WPARAM wParam, LPARAM lParam) {
  FileTransferCalls::Current().OnTransferState(StateEvent::FolderProgress, wParam, lParam);
  return 0;
}

// ----- Main panel, skin change and synchronisation results -----

LRESULT CKivDlg::OnSkinChanged(WPARAM wParam, LPARAM lParam) {
  MainPanelCalls::Current().OnSkinChanged(wParam, lParam);
  return 0;
}

LRESULT CKivDlg::OnContactsDeleted(WPARAM wParam, LPARAM) {
  SyncResultCalls::Current().OnContactsDeleted(static_cast<std::uint32_t>(wParam));
  return 0;
}

LRESULT CKivDlg::OnResyncRequest(WPARAM, LPARAM) {
  SyncResultCalls::Current().OnResyncRequest();
  return 0;
}

LRESULT CKivDlg::OnOwnAccountRemoved(WPARAM, LPARAM) {
  SyncResultCalls::Current().OnOwnAccountRemoved();
  return 0;
}

LRESULT CKivDlg::OnSyncResult(WPARAM wParam, LPARAM lParam) {
  if (auto packet = kMsgSyncResult.Take(lParam))
    SyncResultCalls::Current().OnSyncResult(wParam, std::move(packet));
  return 0;
}

// ----- Activity feed -----

LRESULT CKivDlg::OnFeedAnswer(WPARAM, LPARAM lParam) {
  // The answer's handler stores what the server sent and posts the feed's messages back here.
  if (auto answer = kMsgFeedAnswer.Take(lParam)) HandleFeedAnswer(*answer);
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnFeedKeys(WPARAM, LPARAM lParam) {
  constexpr Msg<std::vector<FeedInfoKey>> keysMessage{message};
  if (auto keys = keysMessage.Take(lParam))
    FeedCalls::Current().OnFeedKeys(message, std::move(keys));
  return 0;
}

template <UINT message>
LRESULT CKivDlg::OnFeedMessage(WPARAM wParam, LPARAM lParam) {
  FeedCalls::Current().OnFeedMessage(message, wParam, lParam);
  return 0;
}

// ===== Timers, connection state and automatic re-login =====

void CKivDlg::StartTimersAndConnection(CTrayIcon& tray, const TimerParts& parts,
                                       bool withFeatureShow) {
  if (m_timers) return;
  m_stateCalls = std::make_unique<MainWindowStateCalls>(*this);
  if (!parts.timers) m_ownTimerHost = std::make_unique<WndTimerHost>(*this);
  if (!parts.clock) m_ownClock = std::make_unique<SystemMainWindowClock>();
  if (!parts.idle) m_ownIdle = std::make_unique<XcbIdleTimeSource>();
  if (!parts.desktop) m_ownDesktop = std::make_unique<QtDesktopProbe>();
  if (!parts.restarter) m_ownRestarter = std::make_unique<RecvThreadRestarter>(GetSafeHwnd());
  TimerHost& host = parts.timers ? *parts.timers : *m_ownTimerHost;
  MainWindowClock& clock = parts.clock ? *parts.clock : *m_ownClock;
  IdleTimeSource& idle = parts.idle ? *parts.idle : *m_ownIdle;
  DesktopProbe& desktop = parts.desktop ? *parts.desktop : *m_ownDesktop;
  LoginRestarter& restarter = parts.restarter ? *parts.restarter : *m_ownRestarter;
  m_connection = std::make_unique<COwnConnection>(*m_stateCalls, host, tray, restarter);
  m_timers = std::make_unique<CMainWindowTimers>(*m_stateCalls, host, clock, idle, desktop, tray,
                                                 *m_connection);
  m_inputFilter = std::make_unique<InputActivityFilter>([this] { m_timers->NoteProgramInput(); });
  m_timers->StartAtInitialisation(withFeatureShow);
}

void CKivDlg::SetStatusText(const QString& text) {
  m_strStatusText = text;
  update();
}

void CKivDlg::OnTimer(UINT_PTR id) {
  if (m_timers && !m_timers->OnTimer(id)) return;
  CTenSileDialog::OnTimer(id);
}

LRESULT CKivDlg::OnLoginFailed(WPARAM wParam, LPARAM lParam) {
  const std::unique_ptr<QString> text = kMsgSignInFailed.Take(lParam);
  if (m_connection) m_connection->OnLoginFailed(wParam, text ? *text : QString());
  return 0;
}

LRESULT CKivDlg::OnLoginSucceeded(WPARAM, LPARAM) {
  if (m_connection) m_connection->OnLoginSucceeded();
  return 0;
}

LRESULT CKivDlg::OnForcedOffline(WPARAM, LPARAM lParam) {
  const std::unique_ptr<QString> text = kMsgForcedOffline.Take(lParam);
  if (m_connection) m_connection->OnForcedOffline(text ? *text : QString());
  return 0;
}

LRESULT CKivDlg::OnConnectionLost(WPARAM, LPARAM) {
  if (m_connection) m_connection->OnConnectionLost();
  return 0;
}

// ===== Quitting, hot keys, tray and activation; own record, avatar and presence =====

void CKivDlg::UseDesktopBackends(CMainWindowDesktop::Backends backends) {
  m_desktop = std::make_unique<CMainWindowDesktop>(*this, std::move(backends));
}

void CKivDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CKivDlg::OnCloseRequest() {
  UserSetup& setup = UserSetup::Instance();
  if (setup.nShowTip != 0) {
    CExitTipDlg choice(setup);
    if (choice.DoModal() != 1) return;
  }
  if (setup.isHide != 0) {
    hide();
  } else {
    QuitApplication();
  }
}

LRESULT CKivDlg::OnSysCommand(WPARAM wParam, LPARAM) {
  if ((wParam & 0xFFF0) == SC_CLOSE) OnCloseRequest();
  return 0;
}

LRESULT CKivDlg::OnHotKey(WPARAM wParam, LPARAM) {
  return m_desktop->HotKeys().OnHotKey(wParam, UserSetup::Instance());
}

LRESULT CKivDlg::OnQuitRequest(WPARAM, LPARAM) {
  QuitApplication();
  return 1;
}

LRESULT CKivDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
  return m_desktop->Tray().OnTrayNotify(wParam, lParam);
}

LRESULT CKivDlg::OnActivateRequest(WPARAM wParam, LPARAM) {
  return m_desktop->OnActivateRequest(wParam);
}

// ===== Last-login notice, multi-login manager, pending notices, chat windows =====

CLastLoginDlg::Identity CKivDlg::SignedInIdentity() {
  // The own avatar joins when the main window holds it.
  return {OwnRecord().m_strName, SignInValues::SignInAccount(), QImage()};
}

void CKivDlg::CreateLastLoginNotice() {
  if (m_lastLoginDlg) return;
  m_lastLoginDlg = std::make_unique<CLastLoginDlg>(
      this, CLastLoginDlg::Host{[this] { return SignedInIdentity(); },
                                [] { SettingsCalls::Current().OpenPersonalSetupPage(4); }});
  m_lastLoginDlg->CreateHidden();
}

bool CKivDlg::ShowLastLoginNotice() {
  if (SignInValues::LastLoginInfo().address == 0) return false;
  CreateLastLoginNotice();
  m_lastLoginDlg->StartShow(0);
  return true;
}

LRESULT CKivDlg::OnTerminalEvent(WPARAM, LPARAM lParam) {
  const std::unique_ptr<TerminalNotice> event = kMsgTerminalEvent.Take(lParam);
  if (!event || event->flag == 1 || !m_lastLoginDlg) return 0;
  m_lastLoginDlg->ShowTerminalNotice(*event);
  m_lastLoginDlg->StartShow(1);
  m_lastLoginDlg->update();
  return 0;
}

void CKivDlg::OpenLoginManager() {
  if (m_loginManageDlg) {
    m_loginManageDlg->showNormal();
    m_loginManageDlg->raise();
    m_loginManageDlg->activateWindow();
    m_loginManageDlg->FillLogins();
    return;
  }
  m_loginManageDlg = std::make_unique<CLoginManageDlg>([this] {
    // The call comes from the window itself: it goes once the call has returned.
    m_loginManageDlg.release()->deleteLater();
  });
  m_loginManageDlg->Create();
}
