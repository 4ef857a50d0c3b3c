/*
 * Runs the sign-in window around one number: m_nLoginState is 0 for the password form, 1 for the
 * QR code and 2 while a sign-in is under way, and UpdateLoginView turns it into the controls
 * shown. Typed and QR sign-ins pass the checks of DoLogin, automatic ones go straight to
 * StartReceiveThread. The thread gets the window's handle, and results come back as messages to
 * OnLoginSucceeded, which prepares the account and ends the window through FinishLogin, or to
 * OnLoginFailed. CurrentLoginMode remembers the QR way while the state is 2, so the two are read
 * together.
 */
#include "LoginDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "AccountDatabaseKey.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "BCMenu.h"
#include "BuiltInAvatars.h"
#include "ComboxDlg.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ControlCharacterFilter.h"
#include "CreateQRCodeBmp.h"
#include "FontFamilies.h"
#include "Log.h"
#include "LoginAvatarFile.h"
#include "LoginSession.h"
#include "LoginSetupDlg.h"
#include "Md5.h"
#include "MyPicture.h"
#include "NamedMutex.h"
#include "OrgLogo.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "PwdEditDlg.h"
#include "QRcodeLoginThread.h"
#include "RecentStatements.h"
#include "RecvThread.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinWindows.h"
#include "StartSettings.h"
#include "StartupEnvironment.h"
#include "TcpRecvThread.h"
#include "UpdaterHandOver.h"
#include "UserFolders.h"
#include "UserPrompt.h"
#include "UserSetup.h"
#include "Validation.h"
#include "WindowWatch.h"

namespace {
constexpr UINT kMsgQuitRequest = WM_USER + 1001;
constexpr UINT kMsgSkinReload = WM_USER + 2005;
constexpr UINT kMsgIgnored = WM_USER + 2003;
// How long a quit waits for the log-off request to leave.
constexpr std::chrono::milliseconds kLogOffWait{1000};

// The values index m_elements, name the controls in AddControl and are what OnControlClick
// switches on, so they must stay distinct.
enum ElementId {
  kClose = 1,
  kMinimise = 2,
  kLogin = 3,
  kCancel = 4,
  kStatus = 5,
  kRemember = 6,
  kAutoLogin = 7,
  kSettings = 8,
  kLogo = 10,
  kQrText = 11,
  kPasswordForm = 12,
  kRefresh = 13,
  kQrPicture = 14,
  kQrLogo = 15,
  kAccountFrame = 20,
  kPasswordFrame = 21,
  kAvatar = 22,
  kAvatarRing = 23,
  kName = 25,
};

constexpr COLORREF kWhite = RGB(255, 255, 255);

const QString kLoadingQr = QStringLiteral("正在加载二维码...");

// The account combo offers to delete a saved sign-in from its list.
constexpr bool kAccountDeleteButtons = true;

// The window's pictures in the skin pack.
const QString kBackgroundPicture = QStringLiteral("kiv_login.png");
const QString kCaptionButtonsPicture = QStringLiteral("V4_4_Btn_4.png");
const QString kFieldsPicture = QStringLiteral("V4_4_LoginBtn1.png");
const QString kAvatarRingPicture = QStringLiteral("V4_4_CircleBack_1.png");
const QString kStatusPicture = QStringLiteral("V4_4_LoginBtn4.png");
const QString kChecksPicture = QStringLiteral("V4_4_LoginBtn5.png");
const QString kBigButtonPicture = QStringLiteral("V4_4_LoginBtn2.png");
const QString kDropButtonPicture = QStringLiteral("V4_4_Arror_2.png");

// The product word mark: the installation's own logo, the skin's (both loose files), or the
// pack's by the client type.
struct WordMark {
  // A file path when looseFile is set, otherwise a picture's name in the skin pack.
  QString name;
  bool looseFile = false;
};

// Asked twice, by PackPictures for the preload and by LoadSkin for the window. Both get the same
// answer as long as the files and the client type stay as they are.
WordMark ChooseWordMark() {
  const QString own = AppPaths::ProgramPath(QStringLiteral("skin/define_logo.png"));
  if (QFileInfo::exists(own)) return {own, true};
  const QString skins = g_strSkinFolder + QStringLiteral("/define_logo.png");
  if (QFileInfo::exists(skins)) return {skins, true};
  const int type = ProfileIni::GetInt(AppPaths::ProgramPath(QStringLiteral("client")),
                                      QStringLiteral("client"), QStringLiteral("clienttype"), 0);
  return {type == 1 ? QStringLiteral("calventa_text.png") : QStringLiteral("vantorix_text.png")};
}

// What the user is told of the damaged databases that the sign-in set aside and made again.
QString SetAsideText(const QStringList& setAside) {
  QStringList lines{QStringLiteral("以下数据库文件已损坏，已另存并重新建立：")};
  // The first two dot-separated parts of the new name are shown as the old one: main.db.old.1
  // would be listed as main.db set aside as main.db.old.1.
  for (const QString& name : setAside)
    lines << QStringLiteral("%1 另存为 %2").arg(name.section(u'.', 0, 1), name);
  return lines.join(u'\n');
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CExDialog)
ON_MESSAGE(kMsgQuitRequest, OnQuitRequest)
ON_MESSAGE(kMsgSignInFailed, OnLoginFailed)
ON_MESSAGE(kMsgSignInSucceeded, OnLoginSucceeded)
ON_MESSAGE(kMsgSkinReload, OnReloadSkin)
ON_MESSAGE(kMsgIgnored, OnIgnored)
ON_MESSAGE(WM_COMBO_DELETE_ROW, OnDeleteSavedLogin)
ON_MESSAGE(kMsgQrCodeState, OnQrState)
ON_MESSAGE(kMsgQrCodeConfirmed, OnQrConfirmed)
ON_MESSAGE(WM_COMMAND, OnCommand)
ON_MESSAGE(kSysCommand, OnSysCommand)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(QWidget* parent) : CExDialog(parent), m_freeBytes(MeasureFreeBytes) {
  // Type 1 opens the window on the QR code, other values on the password form. A 2 found later by
  // DecideAutomaticLogin was therefore put there after construction.
  m_nLoginState = GetStartSettings().loginType == 1 ? 1 : 0;
  m_bCaptionDrag = true;
}

CLoginDlg::~CLoginDlg() {
  // The QR thread holds this window's handle, so it is stopped and waited for before the window
  // goes.
  ForgetQrThread();
}

// Lists pictures that can be decoded before a window exists. LoadSkin asks for the same names, so
// a pack picture changed there has to be changed here as well to stay preloaded. A loose word mark
// is left out because it does not come from the pack.
std::vector<QString> CLoginDlg::PackPictures() {
  std::vector<QString> pictures = CComboxDlg::PackPictures(kAccountDeleteButtons);
  pictures.insert(pictures.end(),
                  {kBackgroundPicture, kCaptionButtonsPicture, kFieldsPicture, kAvatarRingPicture,
                   kStatusPicture, kChecksPicture, kBigButtonPicture, kDropButtonPicture});
  const WordMark mark = ChooseWordMark();
  if (!mark.looseFile) pictures.push_back(mark.name);
  return pictures;
}

// The address of an element is handed to AddControl, to the tab order and to the frame pointers of
// the two input boxes, so m_elements must keep its elements in place while the window lives.
CExControl& CLoginDlg::Element(int id) {
  return m_elements[id];
}

QString CLoginDlg::AccountText() const {
  // Before CreateControls has made the combo the answer is an empty string.
  return m_pAccountCombo ? m_pAccountCombo->GetWindowText().trimmed() : QString();
}

// The order matters: the controls must exist before LoadSkin gives them pictures, the combo needs
// its rows before DecideAutomaticLogin selects one, and the view is updated after that decision
// because it may change m_nLoginState. A sign-in or the QR thread starts after the view has been
// set.
bool CLoginDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(g_strTitleName);
  CreateControls();
  setFixedSize(kWidth, kHeight);
  LayoutControls();
  WindowWatch::Mark("controls");
  LoadSkin();
  WindowWatch::Mark("pictures");
  CollectFontFamilies();
  WindowWatch::Mark("families");

  m_savedLogins = SavedLogins().Load();
  WindowWatch::Mark("accounts");
  // Row n of the combo stands for m_savedLogins[n]. OnChildSelChanged, OnChildTextChanged and
  // OnDeleteSavedLogin use one index for both, so the two lists must change together.
  for (const SavedLogin& login : m_savedLogins)
    m_pAccountCombo->AddString(login.account);
  DecideAutomaticLogin();
  UpdateLoginView();
  m_bFieldsFilled = !m_pPasswordBox->GetText().isEmpty() && !AccountText().isEmpty();
  Element(kLogin).m_bEnabled = m_bFieldsFilled;
  // If DecideAutomaticLogin has read an account's status, SetStatus has stored it in loginState
  // and this reads it back. With no saved account it takes what UserSetup holds, and a value other
  // than 1 becomes 2.
  SetStatus(UserSetup::Instance().loginState == 1 ? 1 : 2);

  if (m_nLoginState == 2 && WindowWatch::Active()) {
    // Nobody is at the screen: the filled form is recorded when the window shows (two turns of
    // the event loop later), and the sign-in starts after that.
    m_nLoginState = 0;
    UpdateLoginView();
    // The window is the context object of both timers, so neither callback runs once it has been
    // destroyed.
    QTimer::singleShot(0, this, [this] {
      QTimer::singleShot(0, this, [this] {
        m_nLoginState = 2;
        UpdateLoginView();
        StartReceiveThread(SignInValues::SignInAccount(), g_strPasswordMd5);
      });
    });
  } else if (m_nLoginState == 2) {
    // DoLogin is not involved here: the digest is the one DecideAutomaticLogin has just left in
    // g_strPasswordMd5.
    StartReceiveThread(SignInValues::SignInAccount(), g_strPasswordMd5);
  }
  if (m_nLoginState == 1) StartQrLogin();

  m_pAccountCombo->FocusEditSelectAll();
  raise();
  activateWindow();
  UpdateLoginAvatar();
  WindowWatch::Mark("dialog");
  return false;
}

// Makes the elements without places or pictures, which LayoutControls and LoadSkin add afterwards.
// The account combo and the password box are child windows of their own that point at a frame
// element, so the table is worked through before they are made.
void CLoginDlg::CreateControls() {
  struct ElementPlan {
    int id;
    int kind;
    const char16_t* text;
  };
  static const ElementPlan plans[] = {
      {kClose, CExControl::kPushButton, u""},
      {kMinimise, CExControl::kPushButton, u""},
      {kSettings, CExControl::kPushButton, u""},
      {kLogo, CExControl::kPicture, u""},
      {kAvatar, CExControl::kPicture, u""},
      {kAvatarRing, CExControl::kPicture, u""},
      {kName, CExControl::kLabel, u""},
      {kStatus, CExControl::kPushButton, u""},
      {kAccountFrame, CExControl::kPushButton, u""},
      {kPasswordFrame, CExControl::kPushButton, u""},
      {kRemember, CExControl::kPushButton, u"记住密码"},
      {kAutoLogin, CExControl::kPushButton, u"自动登录"},
      {kLogin, CExControl::kPushButton, u"登  录"},
      {kCancel, CExControl::kPushButton, u"取  消"},
      {kQrPicture, CExControl::kPicture, u""},
      {kQrLogo, CExControl::kPicture, u""},
      {kQrText, CExControl::kLabel, u""},
      {kPasswordForm, CExControl::kLink, u"普通登录"},
      {kRefresh, CExControl::kLink, u"刷新"},
  };
  for (const ElementPlan& plan : plans) {
    CExControl& element = Element(plan.id);
    element.m_nKind = plan.kind;
    element.m_nID = plan.id;
    element.m_strText = QString::fromUtf16(plan.text);
    AddControl(plan.id, &element);
  }
  Element(kName).SetFont(26, 600, false, QStringLiteral("宋体"));
  Element(kName).m_bAlignCenter = true;
  Element(kName).m_clrText = kWhite;
  // The sign-in and cancel buttons are filled in the accent with white large bold text;
  // disabled, the button takes the picture's pale fourth frame under its white text.
  for (int id : {kLogin, kCancel}) {
    Element(id).SetFont(19, 700, false, QStringLiteral("宋体"));
    Element(id).m_clrText = Element(id).m_clrHover = Element(id).m_clrDisabled = kWhite;
  }
  Element(kQrText).SetFont(14, 400, false, QStringLiteral("宋体"));
  Element(kQrText).m_bAlignCenter = true;
  Element(kQrText).m_clrText = kWhite;
  Element(kRefresh).m_clrText = Element(kRefresh).m_clrHover = RGB(0x69, 0xFF, 0xFF);
  Element(kRefresh).SetAltFont(14, 400, true, QStringLiteral("宋体"));
  for (int id : {kAccountFrame, kPasswordFrame, kAvatar, kAvatarRing, kQrPicture, kQrLogo})
    Element(id).m_bHandCursor = false;

  m_pAccountCombo = new CComboxDlg(this, kAccountDeleteButtons, 30);
  m_pAccountCombo->m_nButtonWidth = 30;
  m_pAccountCombo->m_nButtonHeight = 38;
  m_pAccountCombo->m_nEditHeight = 18;
  m_pAccountCombo->m_bPlaceholder = true;
  m_pAccountCombo->m_pFrameElement = &Element(kAccountFrame);
  // Fits inside the place LayoutControls gives kAccountFrame: 72 to 282 across within 25 to 283,
  // and 319 to 355 down within 317 to 357. The password box relates to kPasswordFrame in the same
  // way, so a frame and its box have to be moved together.
  m_pAccountCombo->setGeometry(72, 319, 210, 36);
  m_pAccountCombo->Create();
  // A typed or pasted account never carries a control character.
  m_pAccountCombo->Edit()->setValidator(new ControlCharacterFilter(m_pAccountCombo->Edit()));
  m_pPasswordBox = new CPwdEditDlg(this);
  m_pPasswordBox->m_nEditHeight = 18;
  m_pPasswordBox->m_pFrameElement = &Element(kPasswordFrame);
  m_pPasswordBox->setGeometry(72, 378, 210, 30);
  m_pPasswordBox->Create();
  m_pAnimation = new CMyPicture(this);
  m_pAnimation->setGeometry(115, 325, 80, 80);
  m_pAnimation->SetDrawMode(2);
  m_pAnimation->hide();

  // The stops are added in the order the Tab key should follow, status, account, password, the two
  // check boxes and the login button, and BuildTabOrder comes after the last of them.
  AddTabStopControl(&Element(kStatus));
  AddTabStopWindow(m_pAccountCombo);
  AddTabStopWindow(m_pPasswordBox);
  AddTabStopControl(&Element(kRemember));
  AddTabStopControl(&Element(kAutoLogin));
  AddTabStopControl(&Element(kLogin));
  BuildTabOrder();
}

// The login and cancel buttons share one rectangle, which works because UpdateLoginView shows the
// first in state 0 and the second in state 2. The QR logo is centred on the code: 137 + 18 and 347
// + 18 give the point 155, 365, the same as 80 + 75 and 290 + 75. The word mark starts at 0 by 0
// and gets its picture in LoadSkin.
void CLoginDlg::LayoutControls() {
  struct Place {
    int id;
    int x, y, w, h;
  };
  const int w = kWidth;
  // The status dot sits on the avatar's ring at its lower right; the two check boxes (a 64 px
  // box and caption each in 84 px) stand centred under the fields.
  const Place places[] = {
      {kClose, w - 30, 0, 30, 30},       {kMinimise, w - 60, 0, 30, 30},
      {kSettings, w - 90, 0, 30, 30},    {kLogo, 0, 0, 0, 0},
      {kAvatar, 106, 106, 100, 100},     {kAvatarRing, 96, 96, 160, 160},
      {kName, 10, 224, w - 20, 28},      {kStatus, 173, 173, 37, 37},
      {kAccountFrame, 25, 317, 258, 40}, {kPasswordFrame, 25, 373, 258, 40},
      {kRemember, 76, 425, 84, 22},      {kAutoLogin, 166, 425, 84, 22},
      {kLogin, 23, 466, 263, 40},        {kCancel, 23, 466, 263, 40},
      {kQrPicture, 80, 290, 150, 150},   {kQrLogo, 137, 347, 36, 36},
      {kQrText, 2, 235, w - 4, 16},      {kPasswordForm, 137, 550, 200, 16},
      {kRefresh, 234, 235, 50, 16},
  };
  for (const Place& p : places) {
    CExControl& element = Element(p.id);
    element.m_nX = p.x;
    element.m_nY = p.y;
    element.m_nWidth = p.w;
    element.m_nHeight = p.h;
  }
  // Over the avatar's ring: drawn after it and taking the clicks on its place.
  Element(kStatus).m_bTopLayer = true;
}

void CLoginDlg::LoadSkin() {
  m_hBackgroundForm = LoadSkinImage(kBackgroundPicture, true);
  // Both views use the same picture, while DrawDialog still chooses between the two pointers by
  // m_bQrBackground.
  m_hBackgroundQr = m_hBackgroundForm;
  m_hCodeFail =
      LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/code_fail.gif")), false, true);
  m_hCodeHint =
      LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/code_hint.png")), false, true);

  // Gives an element its own strip of a picture that several elements share, starting at x 0 and y
  // srcY. With frames 30 high, the settings button takes rows 30 to 59, minimise 60 to 89 and
  // close 90 to 119, so the strips do not overlap.
  auto cells = [](CExControl& element, const QImage* image, int frames, int w, int h, int srcY) {
    element.m_pImage = image;
    element.m_nFrameCount = frames;
    element.m_nFrameWidth = w;
    element.m_nFrameHeight = h;
    element.m_nSrcX = 0;
    element.m_nSrcY = srcY;
  };
  const QImage* captionButtons = LoadSkinImage(kCaptionButtonsPicture);
  cells(Element(kClose), captionButtons, 3, 30, 30, 90);
  cells(Element(kMinimise), captionButtons, 3, 30, 30, 60);
  cells(Element(kSettings), captionButtons, 3, 30, 30, 30);
  const QImage* fields = LoadSkinImage(kFieldsPicture);
  cells(Element(kAccountFrame), fields, 2, 258, 40, 0);
  cells(Element(kPasswordFrame), fields, 2, 258, 40, 40);
  Element(kAvatarRing).SetImage(LoadSkinImage(kAvatarRingPicture), 1);
  Element(kStatus).SetImage(LoadSkinImage(kStatusPicture), 6);
  // The frame is chosen again now that the picture has been set, by the same rule as in SetStatus.
  Element(kStatus).SetImageFrame(m_nStatus == 1 ? 3 : 0);
  // The check boxes and the link below the accent band stand on white: the skin's text and
  // link colours.
  for (int id : {kRemember, kAutoLogin})
    Element(id).m_clrText = Element(id).m_clrHover = g_skinColors.qcolor[10];
  Element(kPasswordForm).m_clrText = Element(kPasswordForm).m_clrHover = g_skinColors.qcolor[17];
  const QImage* checks = LoadSkinImage(kChecksPicture);
  Element(kRemember).SetImage(checks, 8);
  Element(kAutoLogin).SetImage(checks, 8);
  const QImage* big = LoadSkinImage(kBigButtonPicture);
  Element(kLogin).SetImage(big, 4);
  Element(kCancel).SetImage(big, 4);
  Element(kQrLogo).SetImage(
      LoadSkinImage(AppPaths::ProgramPath(QStringLiteral("skin/other/logo.gif")), false, true), 1);
  m_pAccountCombo->SetDropButtonImage(m_pAccountCombo->LoadSkinImage(kDropButtonPicture));

  const WordMark mark = ChooseWordMark();
  const QImage* logo = LoadSkinImage(mark.name, false, mark.looseFile);
  // Clears the size that an earlier word mark may have left before the new picture is set.
  Element(kLogo).m_nWidth = Element(kLogo).m_nHeight = 0;
  Element(kLogo).SetImage(logo, 1);
  // The organisation remembered from the last sign-in takes the word mark's place.
  m_strOrganisation = COrgLogo::LoadOrgName({});
  COrgLogo::LoadSkinSetting();
  // The same rule as in UpdateLoginView. The organisation's name is drawn in the corner where the
  // word mark stands, so the two must not show together.
  Element(kLogo).m_bVisible = m_strOrganisation.isEmpty() && m_nLoginState != 1;
  m_pAnimation->LoadFromPack(QStringLiteral("V4_4_LoginScroll.gif"), g_strSkinIndexPath,
                             g_strSkinDataPath);
  update();
}

LRESULT CLoginDlg::OnReloadSkin(WPARAM, LPARAM) {
  ReloadChosenSkin();
  return 0;
}

LRESULT CLoginDlg::OnIgnored(WPARAM, LPARAM) {
  return 0;
}

// Besides painting, this settles whether the avatar, its ring and the name show. That depends on
// the animation and on CurrentLoginMode, which callers such as ShowPasswordForm and OnQrState
// change without a later UpdateLoginView, so it has to be worked out before DrawControls.
void CLoginDlg::DrawDialog(QPainter* dc) {
  const QImage* background = m_bQrBackground ? m_hBackgroundQr : m_hBackgroundForm;
  if (background) {
    dc->drawImage(0, 0, *background);
  } else {
    dc->fillRect(rect(), QColor(0x2d, 0x8c, 0xf0));
  }
  const bool busy = m_pAnimation->isVisible() || CurrentLoginMode == LoginMode::kQrCode;
  Element(kAvatar).m_bVisible = !busy;
  Element(kAvatarRing).m_bVisible = !busy;
  Element(kName).m_bVisible = !busy;
  DrawControls(dc);

  if (m_nLoginState == 2) {
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    dc->setFont(font);
    dc->setPen(Qt::white);
    // A QRect made from two points includes both corners, so this box is 309 pixels wide and 20
    // high.
    dc->drawText(QRect(QPoint(10, 235), QPoint(318, 254)), Qt::AlignHCenter | Qt::AlignVCenter,
                 QStringLiteral("帐号登录中..."));
  }
  if (!m_strOrganisation.isEmpty()) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    dc->setFont(font);
    dc->setPen(COrgLogo::OrgNameColor());
    // The box is 193 pixels wide, 12 to 204 with both ends included. A longer name is cut at its
    // right end and closed with an ellipsis.
    const QRect box(QPoint(12, 12), QPoint(204, 27));
    dc->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(font).elidedText(m_strOrganisation, Qt::ElideRight, box.width()));
  }
  // OnQrState sets the hint: 1 for scanned, 2 for a failed load, 3 for expired, 4 for no
  // connection, with 0 for no mark. The number indexes hintX, so a new hint needs a new entry
  // there. Hint 3, for example, draws the cell that starts at x 24 of the picture at x 60 of the
  // window.
  if (m_hCodeHint && m_nQrHint > 0) {
    static const int hintX[] = {0, 24, 47, 60, 53};
    const QRect cell(m_nQrHint == 1 ? 0 : 24, 0, 24, 24);
    dc->drawImage(QRect(hintX[m_nQrHint], 230, 24, 24), *m_hCodeHint, cell);
    // Taking 35 pixels off each side leaves 80 by 80 in the middle of the 150-pixel code place.
    // OnQrState has hidden the code itself for this hint.
    if (m_nQrHint == 2 && m_hCodeFail)
      dc->drawImage(Element(kQrPicture).ClientRect().adjusted(35, 35, -35, -35), *m_hCodeFail);
  }
}

// Must be called after a change of m_nLoginState to bring the controls in line. It hides the QR
// picture, its logo and the refresh link in every state and the animation outside state 2, so
// StartQrLogin and OnQrState show what they need afterwards. A further call during the QR view
// would take the code off the screen.
void CLoginDlg::UpdateLoginView() {
  setWindowTitle(g_strTitleName);
  const bool form = m_nLoginState == 0;
  const bool qr = m_nLoginState == 1;
  const bool busy = m_nLoginState == 2;
  for (int id : {kLogin, kStatus, kRemember, kAutoLogin, kAccountFrame, kPasswordFrame})
    Element(id).m_bVisible = form;
  m_pAccountCombo->setVisible(form);
  m_pPasswordBox->setVisible(form);
  if (!form) m_pAccountCombo->HideDropList();
  Element(kCancel).m_bVisible = busy;
  m_pAnimation->setVisible(busy);
  Element(kQrPicture).m_bVisible = false;
  Element(kQrLogo).m_bVisible = false;
  Element(kQrText).m_bVisible = qr;
  Element(kPasswordForm).m_bVisible = qr;
  Element(kRefresh).m_bVisible = false;
  Element(kLogo).m_bVisible = m_strOrganisation.isEmpty() && !qr;
  if (!qr) m_nQrHint = 0;
  update();
}

void CLoginDlg::ShowQrPicture(bool show) {
  Element(kQrPicture).m_bVisible = show;
  Element(kQrLogo).m_bVisible = show;
}

// The link stands on the same line as the kQrText message, in the run of blanks near its end. The
// messages are centred and differ in length, so the caller passes the x that fits its text.
void CLoginDlg::ShowRefresh(int x) {
  Element(kRefresh).m_nX = x;
  Element(kRefresh).m_bVisible = true;
}

// The answer is true for every id, including those of pictures and frames that have no action.
bool CLoginDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      CloseLoginWindow();
      break;
    case kMinimise:
      showMinimized();
      break;
    case kLogin:
      DoLogin();
      break;
    case kCancel:
      CancelLogin();
      break;
    case kStatus:
      ShowStatusMenu();
      break;
    case kRemember:
      ToggleRememberPassword();
      break;
    case kAutoLogin:
      ToggleAutoLogin();
      break;
    case kSettings:
      OpenServerSetup();
      break;
    case kRefresh:
      StartQrLogin();
      break;
    case kPasswordForm:
      ShowPasswordForm();
      break;
    default:
      break;
  }
  return true;
}

void CLoginDlg::ShowStatusMenu() {
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("在线"), 0, kCmdOnline);
  menu.AppendODMenu(QStringLiteral("离开"), 0, kCmdAway);
  menu.MenuIconMap[kCmdOnline] = 2;
  menu.MenuIconMap[kCmdAway] = 1;
  QRect rc;  // in screen coordinates
  // QRect::right() is the last pixel inside the rectangle, hence the extra 1 in the sum below. A
  // button 37 wide at screen x 500 has its right() at 536, and the menu opens at 541.
  Element(kStatus).GetRect(rc);
  // Four pixels right of the button's right edge, level with its top.
  TrackSkinPopupMenuAt(std::max(rc.right() + 1 + 4, 0), rc.top(), this, &menu);
}

void CLoginDlg::ShowSystemMenu(const QPoint& globalPos) {
  BCMenu menu(this);
  const bool minimised = isMinimized();
  menu.AppendODMenu(QStringLiteral("还原(&R)"), minimised ? 0 : MF_GRAYED, kScRestore);
  menu.AppendODMenu(QStringLiteral("最小化(&N)"), minimised ? MF_GRAYED : 0, kScMinimize);
  menu.AppendODMenu({}, MF_SEPARATOR, 0);
  menu.AppendODMenu(QStringLiteral("关闭(&C)"), 0, kScClose);
  // The command is posted, so OnSysCommand runs after the menu and this function have finished. A
  // menu dismissed without a choice gives null and nothing is posted.
  if (QAction* chosen = menu.exec(globalPos)) PostMessage(kSysCommand, chosen->data().toUInt());
}

LRESULT CLoginDlg::OnSysCommand(WPARAM wParam, LPARAM) {
  switch (wParam) {
    case kScRestore:
      showNormal();
      break;
    case kScMinimize:
      showMinimized();
      break;
    case kScClose:
      CloseLoginWindow();
      break;
    default:
      break;
  }
  return 0;
}

void CLoginDlg::contextMenuEvent(QContextMenuEvent* event) {
  ShowSystemMenu(event->globalPos());
}

LRESULT CLoginDlg::OnCommand(WPARAM wParam, LPARAM) {
  OnStatusCommand(UINT(wParam & 0xFFFF));  // the command is the low word
  return 0;
}

void CLoginDlg::OnStatusCommand(UINT id) {
  if (id == kCmdOnline) SetStatus(2);
  if (id == kCmdAway) SetStatus(1);
}

// 1 means away, and every other value is taken as 2, online. The result also goes into UserSetup,
// from where OnInitDialog reads it, and StartReceiveThread passes it on with the sign-in.
void CLoginDlg::SetStatus(int status) {
  m_nStatus = status == 1 ? 1 : 2;
  UserSetup::Instance().loginState = m_nStatus;
  Element(kStatus).SetImageFrame(m_nStatus == 1 ? 3 : 0);
  update();
}

void CLoginDlg::SetCheck(int id, bool checked) {
  Element(id).SetCheckState(checked ? 1 : 0);
  update();
}

bool CLoginDlg::IsChecked(int id) {
  return Element(id).m_nCheck == 1;
}

// Together with ToggleAutoLogin this keeps one rule: automatic sign-in is ticked only while the
// password is remembered. Unticking this box therefore unticks the other, and ticking the other
// ticks this one.
void CLoginDlg::ToggleRememberPassword() {
  SetCheck(kRemember, !IsChecked(kRemember));
  if (!IsChecked(kRemember) && IsChecked(kAutoLogin)) SetCheck(kAutoLogin, false);
}

void CLoginDlg::ToggleAutoLogin() {
  SetCheck(kAutoLogin, !IsChecked(kAutoLogin));
  if (IsChecked(kAutoLogin) && !IsChecked(kRemember)) SetCheck(kRemember, true);
}

// m_bFieldsFilled controls more than the button: PreTranslateMessage and OnChildActivate also ask
// it before they sign in. It has to be worked out again whenever one of the two fields changes.
void CLoginDlg::UpdateFieldsFilled(bool accountChosen) {
  m_bFieldsFilled = !m_pPasswordBox->GetText().isEmpty() && accountChosen;
  Element(kLogin).m_bEnabled = m_bFieldsFilled;
  Element(kLogin).Invalidate();
}

void CLoginDlg::ReadAccountStatus(const QString& realAccount) {
  const QString file =
      AppPaths::DataPath(QStringLiteral("kivuser/") + realAccount + QStringLiteral("/setup.ini"));
  // The name is part of the path, so it is checked before the file system is asked about the file.
  // An unusable name and an account without a setup file both give the online status.
  if (!UserFolders::IsValidAccountName(realAccount) || !QFileInfo::exists(file)) {
    SetStatus(2);
    return;
  }
  SetStatus(ProfileIni::GetInt(file, QStringLiteral("BaseSetup"), QStringLiteral("loginstate"), 2));
}

void CLoginDlg::FillFormFrom(const SavedLogin& login) {
  const QString autoAccount = GetStartSettings().loginName;
  const bool automatic = !autoAccount.isEmpty() && autoAccount == login.account;
  // The keyring (a call to the desktop's secret service) is asked only where its answer is
  // used: a remembered password or the automatic sign-in's account.
  const std::optional<QString> remembered = login.remember == 1 || automatic
                                                ? SavedLogins::RememberedPassword(login.account)
                                                : std::nullopt;
  if (login.remember == 1 && remembered) {
    SetCheck(kRemember, true);
    // DecideAutomaticLogin hashes m_strPassword for the automatic sign-in, so it is filled along
    // with the box.
    m_strPassword = *remembered;
    m_pPasswordBox->SetText(m_strPassword);
  } else {
    SetCheck(kRemember, false);
    m_pPasswordBox->SetText({});
  }
  ReadAccountStatus(login.realAccount);
  // If no password came back, automatic sign-in stays unticked even for the account named in the
  // start settings.
  SetCheck(kAutoLogin, automatic && remembered);
  if (IsChecked(kAutoLogin)) SetCheck(kRemember, true);
}

// Fills the form and may raise m_nLoginState to 2, but starts nothing itself: OnInitDialog acts on
// the state afterwards. A state that is already 2 on entry takes the account given at the start,
// otherwise the first saved sign-in is used.
void CLoginDlg::DecideAutomaticLogin() {
  const QString autoAccount = GetStartSettings().loginName;
  if (m_nLoginState == 2) {  // started with an account and its password
    m_bCommandLineLogin = true;
    const QString account = SignInValues::SignInAccount();
    // With the flag unset, OnChildTextChanged would treat the new text as a first edit, untick
    // both boxes and empty the password box.
    m_bAccountEdited = true;  // the text below is not the user's typing
    m_pAccountCombo->SetWindowText(account);
    m_pPasswordBox->SetText(m_strPassword);
    for (const SavedLogin& login : m_savedLogins)
      if (login.account == account) SetCheck(kRemember, login.remember == 1);
    ReadAccountStatus(account);
    if (autoAccount == account) {
      SetCheck(kRemember, true);
      SetCheck(kAutoLogin, true);
    }
    Md5HexUtf8(m_strPassword, g_strPasswordMd5);
    return;
  }
  if (m_savedLogins.empty()) return;
  const SavedLogin& first = m_savedLogins.front();
  m_pAccountCombo->SetCurSel(0);
  FillFormFrom(first);
  m_bAccountEdited = false;
  // An automatic sign-in needs all of this at once: the account of the start settings is the first
  // in the list, FillFormFrom found its password and ticked the box, and no instance holds the
  // account's signed-in lock. Otherwise the filled form waits for the user.
  if (!autoAccount.isEmpty() && autoAccount == first.account && IsChecked(kAutoLogin) &&
      !NamedMutex::IsHeld(LoginSession::SignedInLockName(first.account))) {
    // When the window is open to change the account, the state stays as it was and the user
    // decides.
    if (!m_bChangeAccount) m_nLoginState = 2;
    Md5HexUtf8(m_strPassword, g_strPasswordMd5);
    SignInValues::SetSignInAccount(first.account);
  }
  // Takes back a 2 set just above: a start with an argument opens on the view that the settings
  // name.
  if (m_bStartedWithArgument) m_nLoginState = GetStartSettings().loginType == 1 ? 1 : 0;
}

bool CLoginDlg::OnChildSelChanged(QWidget* child) {
  if (child != m_pAccountCombo) return true;
  // The text now comes from the list, so the next typed change counts as a first edit and makes
  // OnChildTextChanged clear what this row filled in.
  m_bAccountEdited = false;
  const int index = m_pAccountCombo->GetCurSel();
  if (index >= 0 && index < int(m_savedLogins.size())) {
    FillFormFrom(m_savedLogins[size_t(index)]);
  } else {
    SetCheck(kRemember, false);
    SetCheck(kAutoLogin, false);
    m_pPasswordBox->SetText({});
    SetStatus(2);
  }
  UpdateFieldsFilled(index != -1);
  UpdateLoginAvatar();
  return true;
}

// A change of the account goes through three steps. The first edit after a chosen row clears what
// belonged to that row, then the typed beginning is completed from the saved accounts, and last an
// account that matches exactly fills the form again. With anna01 saved, typing "an" shows anna01
// with the last four characters selected, so the next key replaces them.
bool CLoginDlg::OnChildTextChanged(QWidget* child) {
  if (child == m_pPasswordBox) {
    UpdateFieldsFilled(!AccountText().isEmpty());
    UpdateLoginAvatar();
    return true;
  }
  if (child != m_pAccountCombo) return true;
  UpdateFieldsFilled(!AccountText().isEmpty());
  if (!m_bAccountEdited) {
    m_bAccountEdited = true;
    SetCheck(kRemember, false);
    SetCheck(kAutoLogin, false);
    // With no saved sign-ins the password cannot have come from one, so a password typed before
    // the account is kept.
    if (!m_savedLogins.empty()) m_pPasswordBox->SetText({});
    SetStatus(2);
  }
  const QString typed = m_pAccountCombo->GetWindowText();
  // Completion is skipped while m_bDeleteKey is set, because otherwise the characters just deleted
  // would come straight back.
  if (!m_pAccountCombo->m_bDeleteKey && !typed.isEmpty()) {
    for (size_t n = 0; n < m_savedLogins.size(); ++n) {
      const QString& account = m_savedLogins[n].account;
      if (!account.startsWith(typed)) continue;
      // The caret is read before SetCurSel, which puts the whole account into the edit. A caret in
      // the middle of the text goes back to its old place with nothing selected, and the first
      // match in list order wins.
      const bool caretAtEnd = m_pAccountCombo->Edit()->cursorPosition() == typed.size();
      const int caret = m_pAccountCombo->Edit()->cursorPosition();
      m_pAccountCombo->SetCurSel(int(n));
      if (caretAtEnd) {
        m_pAccountCombo->SetEditSel(int(typed.size()), int(account.size()));
      } else {
        m_pAccountCombo->SetEditSel(caret, caret);
      }
      break;
    }
  }
  // Read again because completion may have put a full account there. Clearing m_bAccountEdited
  // below makes the next edit a first edit again, so a password filled in for this account does
  // not stay beside another one.
  const QString text = m_pAccountCombo->GetWindowText();
  for (const SavedLogin& login : m_savedLogins) {
    if (login.account != text) continue;
    m_bAccountEdited = false;
    FillFormFrom(login);
    break;
  }
  UpdateFieldsFilled(!AccountText().isEmpty());
  UpdateLoginAvatar();
  return true;
}

// A child that reports false signs in under the same conditions as the Enter key in
// PreTranslateMessage: the form is showing and both fields are filled.
void CLoginDlg::OnChildActivate(bool active) {
  if (!active && m_nLoginState == 0 && m_bFieldsFilled) DoLogin();
}

bool CLoginDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN)
    m_pAccountCombo->HideDropList();
  // The elements get the input first, so an Enter that one of them consumes does not reach the
  // sign-in below.
  if (RouteInputToControls(msg)) return true;
  // WM_SYSKEYDOWN with the space bar is Alt+Space, which opens the window menu at the window's top
  // left corner.
  if (msg.message == WM_SYSKEYDOWN && msg.key == Qt::Key_Space) {
    ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) &&
      m_nLoginState == 0 && m_bFieldsFilled) {
    DoLogin();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

// Called without arguments for the form, and by OnQrConfirmed with the account and digest the QR
// service delivered. The refusals come before m_nLoginState changes, so a refused attempt does not
// enter the busy view. Once past them, the account's keys are prepared and then the receive thread
// starts.
void CLoginDlg::DoLogin(const QString& accountArgument, const QString& digestArgument) {
  const std::optional<std::uint64_t> freeBytes = m_freeBytes(AppPaths::DataFolder());
  // Free space that cannot be measured is refused like too little, and having exactly the minimum
  // is not enough.
  if (!freeBytes || *freeBytes <= kMinimumFreeSpace) {
    AskUser(this, QStringLiteral("磁盘空间不足，登录失败！"));
    return;
  }
  // Trimmed and put in lower case before it names locks and keys, so " Anna01 " and "anna01" are
  // the same account.
  const QString account =
      (accountArgument.isEmpty() ? m_pAccountCombo->GetWindowText() : accountArgument)
          .trimmed()
          .toLower();
  if (account.isEmpty()) return;
  if (HasControlCharacters(account)) {
    // An account given by the command line or a QR confirmation; the edit keeps none.
    AskUser(this, QStringLiteral("帐号中含有无效的控制字符，请重新输入。"));
    return;
  }
  if (NamedMutex::IsHeld(LoginSession::SignedInLockName(account)) &&
      ProfileIni::GetInt(AppPaths::ProgramPath(QStringLiteral("fordebug.ini")),
                         QStringLiteral("debug"), QStringLiteral("OnePcLoginALotOfQ"), 0) != 1) {
    // Without a QR thread this call does nothing, so it suits the password form too. In QR mode it
    // has ended the thread, and a fresh one is started once the message has been read.
    StopQrLogin(3);
    AskUser(this, QStringLiteral("您已登录%1，不能重复登录。").arg(account));
    if (CurrentLoginMode == LoginMode::kQrCode) StartQrLogin();
    return;
  }
  if (NamedMutex::IsHeld(LoginSession::ImportLockName(account))) {
    StopQrLogin(1);
    AskUser(this, QStringLiteral("帐号%1正在导入数据，不能登录！").arg(account));
    return;
  }
  QString digest = digestArgument;
  // A digest passed in is used as it stands. Without one the password box is read and hashed, and
  // m_strPassword keeps the plain text that OnLoginSucceeded offers to the keyring.
  if (digest.isEmpty()) {
    m_strPassword = m_pPasswordBox->GetText();
    Md5HexUtf8(m_strPassword, digest);
  }
  g_strPasswordMd5 = digest;
  SignInValues::SetSignInAccount(account);
  // Set before the thread starts, because OnLoginSucceeded drops a success that arrives in another
  // state.
  m_nLoginState = 2;
  UpdateLoginView();
  AccountDatabaseKey::Load(account);
  LoginSession::PrepareAccountKeys(account);
  StartReceiveThread(account, digest);
}

void CLoginDlg::StartReceiveThread(const QString& account, const QString& digest) {
  ConnectionState = 1;
  // The link type and the proxy are read before every sign-in, the automatic one included.
  GetProxySettings() = ProxySettings{};
  LoadProxySettings();
  const int linkType = ProfileIni::GetInt(StartSettingsFile(), QStringLiteral("Login"),
                                          QStringLiteral("LinkType"), 0);
  std::unique_ptr<CRecvThread> thread =
      linkType != 0 ? std::make_unique<CTCPRecvThread>() : std::make_unique<CRecvThread>();
  // The two start out equal. OnLoginSucceeded reads both again and deals with a sign-in account
  // that has come to differ from the entered one.
  SignInValues::SetEnteredAccount(account);
  SignInValues::SetSignInAccount(account);
  thread->SetAccount(account);
  thread->SetPassword(digest);
  thread->SetWindow(GetSafeHwnd());
  thread->SetStatus(std::uint32_t(m_nStatus));
  // LoginSession takes ownership before the thread runs, so StopReceiveThread can already find it
  // when it starts. The plain pointer is kept because the unique_ptr is empty after the move.
  CRecvThread* started = thread.get();
  LoginSession::SetReceiveThread(std::move(thread));
  started->Start();
}

// Turns an accepted sign-in into a prepared session: folders first, since the rest writes into
// them, then workers, locks, the saved sign-in and the account's settings. A folder failure undoes
// the account and returns to the form before any of that has begun.
LRESULT CLoginDlg::OnLoginSucceeded(WPARAM, LPARAM) {
  // CancelLogin changes the state without waiting for the thread, so a late success finds
  // something other than 2 here. m_bSucceeded keeps a second message from preparing the session
  // twice.
  if (m_nLoginState != 2 || m_bSucceeded) return 0;  // an abandoned attempt
  const QString entered = SignInValues::EnteredAccount();
  const QString account = SignInValues::SignInAccount();
  SessionPaths::SetAccount(account);
  QString failure;
  if (!AccountDatabaseKey::SetupFolders(this, &failure)) {
    // Nothing of the session stays: no workers, locks, saved login or settings.
    SessionPaths::SetAccount({});
    // The log-off gets its time to leave before the receive thread is stopped.
    LoginSession::LogOff(kLogOffWait);
    LoginSession::StopReceiveThread();
    ReturnToForm(failure.isEmpty() ? QStringLiteral("无法建立帐号%1的用户文件夹，登录失败！")
                                         .arg(WithoutControlCharacters(account))
                                   : failure);
    return 0;
  }
  LoadReceivedSids(UserFolders::MainDbPath());
  // Set before the prompts below, so a further success message that comes while one of them is
  // open is dropped.
  m_bSucceeded = true;
  LoginSession::StartWorkers();
  // Both names are locked when they differ, because DoLogin in another instance checks the name
  // typed there, which may be either one.
  LoginSession::KeepLock(NamedMutex::TryAcquire(LoginSession::SignedInLockName(entered)));
  if (account != entered)
    LoginSession::KeepLock(NamedMutex::TryAcquire(LoginSession::SignedInLockName(account)));

  const bool remember = IsChecked(kRemember);
  const bool remembered =
      SavedLogins::RememberPassword(entered, m_strPassword, remember && !m_strPassword.isEmpty());
  // The entry is marked as remembered only if the password was really stored, so a later start
  // does not expect one that is not there.
  SavedLogins().Save(entered, account, remember && remembered);
  if (remember && !remembered) AskUser(this, QStringLiteral("系统钥匙串不可用，密码未被记住。"));
  const QStringList setAside = UserFolders::SetAsideFiles();
  if (!setAside.isEmpty()) AskUser(this, SetAsideText(setAside));

  UserSetup& setup = UserSetup::Instance();
  // The file has to be set first: the chosen status then goes into this account's file, and Load
  // reads it back together with the account's other settings.
  setup.SetFilePath(UserFolders::UserFolder() + QStringLiteral("/setup.ini"));
  setup.WriteInt(QStringLiteral("BaseSetup"), QStringLiteral("loginstate"), m_nStatus);
  setup.Load();
  // A sign-in from the command line leaves the stored automatic account alone. Otherwise Username
  // gets the entered account, or is emptied when the box is unticked or the password was not kept.
  if (!m_bCommandLineLogin) {
    const bool autoLogin = IsChecked(kAutoLogin) && remembered;
    WriteStartSetValue(QStringLiteral("login"), QStringLiteral("Username"),
                       autoLogin ? entered : QString());
    // The digest is a password equivalent: it is not kept in the settings.
    WriteStartSetValue(QStringLiteral("login"), QStringLiteral("Password"), QString());
  }
  if (m_pSetupDlg && m_pSetupDlg->isVisible()) {
    // The settings dialog closes first; OpenServerSetup finishes when its loop returns.
    m_bLoginWhileSetupOpen = true;
    ::PostMessage(m_pSetupDlg->GetSafeHwnd(), WM_CONTROL_CLICK, 0, CLoginSetupDlg::kClose);
    return 0;
  }
  FinishLogin();
  return 0;
}

// The dialog lives on this function's stack, so m_pSetupDlg is valid during DoModal and is cleared
// right after it. If a sign-in succeeded meanwhile, OnLoginSucceeded has closed the dialog and
// left the last step to this function, so the window does not end underneath its own dialog.
void CLoginDlg::OpenServerSetup() {
  CLoginSetupDlg dlg(this);
  m_pSetupDlg = &dlg;
  dlg.DoModal();
  m_pSetupDlg = nullptr;
  if (m_bLoginWhileSetupOpen) {
    m_bLoginWhileSetupOpen = false;
    FinishLogin();
  }
}

void CLoginDlg::FinishLogin() {
  EndDialogEx(IDOK);
  // Records the way that worked, so the next window opens on the same view: StopQrLogin(0) writes
  // LoginType 1, the password way writes 0. The mode is reset last because this test depends on
  // it.
  if (CurrentLoginMode == LoginMode::kQrCode) {
    StopQrLogin(0);
  } else {
    WriteStartSetValue(QStringLiteral("login"), QStringLiteral("LoginType"), QStringLiteral("0"));
  }
  CurrentLoginMode = LoginMode::kPassword;
}

LRESULT CLoginDlg::OnLoginFailed(WPARAM wParam, LPARAM lParam) {
  // Taken before anything else, so the text is owned here and released on each path out.
  const std::unique_ptr<QString> text = kMsgSignInFailed.Take(lParam);
  if (m_nLoginState == 2 && text && !text->isEmpty() && wParam == 8) {
    // The client is too old for the service: OK starts the updater; the window ends either way.
    if (CurrentLoginMode == LoginMode::kQrCode) StopQrLogin(1);
    m_bCommandLineLogin = false;
    ConnectionState = 0;
    if (AskUser(this, *text, 1) == IDOK)
      StartUpdater(QStringLiteral("513"), UpdaterWindow::BringForward);
    EndDialogEx(IDCANCEL);
    return 0;
  }
  // A failure without a text returns to the form without a message.
  ReturnToForm(text ? *text : QString());
  return 0;
}

// Shared by a refused sign-in and by folders that could not be made. Outside state 2 the attempt
// has already been given up, so no message appears and the view is not switched.
void CLoginDlg::ReturnToForm(const QString& text) {
  if (CurrentLoginMode == LoginMode::kQrCode) StopQrLogin(1);
  m_bCommandLineLogin = false;
  if (m_nLoginState == 2) {
    ConnectionState = 0;
    if (!text.isEmpty()) AskUser(this, text);
    // The QR thread was ended above, so StartQrLogin makes a new one and a new code is fetched.
    if (CurrentLoginMode == LoginMode::kQrCode) {
      StartQrLogin();
    } else {
      ShowPasswordForm();
    }
  }
  m_pAccountCombo->FocusEditSelectAll();
}

// Does not wait for the receive thread. The state leaves 2, and by that OnLoginSucceeded and
// ReturnToForm recognise a late result as abandoned.
void CLoginDlg::CancelLogin() {
  m_bCommandLineLogin = false;
  ConnectionState = 0;
  if (CurrentLoginMode == LoginMode::kQrCode) {
    StartQrLogin();
    return;
  }
  m_nLoginState = 0;
  UpdateLoginView();
  m_pPasswordBox->Edit()->setFocus();
}

void CLoginDlg::CloseLoginWindow() {
  ConnectionState = 0;
  hide();
  // The window ends a moment later, without blocking the event loop meanwhile.
  SetTimer(kCloseTimer, kCloseDelayMs);
}

void CLoginDlg::OnTimer(UINT_PTR id) {
  if (id == kCloseTimer) {
    // Stopped on its first tick, so the window is ended once.
    KillTimer(kCloseTimer);
    EndDialogEx(IDCANCEL);
    return;
  }
  CExDialog::OnTimer(id);
}

// The event is refused because Qt would otherwise close the window at once. Closing goes through
// the same hidden delay as the close button.
void CLoginDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  CloseLoginWindow();
}

// The log-off request gets up to kLogOffWait to leave before the state is cleared and the threads
// are stopped. The exit flag is set before the stops, and the event loop ends last, with code 1.
LRESULT CLoginDlg::OnQuitRequest(WPARAM, LPARAM) {
  LoginSession::LogOff(kLogOffWait);
  ConnectionState = 0;
  ProgramExitingFlag = true;
  LoginSession::StopReceiveThread();
  LoginSession::StopWorkers();
  QCoreApplication::exit(1);
  return 0;
}

LRESULT CLoginDlg::OnDeleteSavedLogin(WPARAM wParam, LPARAM) {
  const int index = int(wParam);
  if (AskUser(this, QStringLiteral("是否从列表中删除帐号信息？"), 1) != IDOK) return 0;
  if (index < 0 || index >= int(m_savedLogins.size())) return 0;
  // A copy, because the entry is erased below and the name is still compared after that.
  const QString account = m_savedLogins[size_t(index)].account;
  // If the stored entry could not be removed, the list and the combo stay as they are and keep
  // matching it.
  if (!SavedLogins().Remove(account)) return 0;
  m_savedLogins.erase(m_savedLogins.begin() + index);
  m_pAccountCombo->DeleteString(index);
  // The deleted account was the one on the form, so what had been filled in for it goes as well.
  if (m_pAccountCombo->GetWindowText() == account) {
    m_pAccountCombo->SetWindowText({});
    m_pPasswordBox->SetText({});
    SetCheck(kRemember, false);
    SetCheck(kAutoLogin, false);
    SetStatus(2);
  }
  UpdateLoginAvatar();
  return 0;
}

void CLoginDlg::UpdateLoginAvatar() {
  const QString account = AccountText();
  const LoginAvatarEntry entry = LoginAvatarFile::Read(account);
  const int id = entry.id;
  const int avatar = entry.avatar;
  const QString& real = entry.account;
  const QString& name = entry.name;
  // Without a stored display name the part before the @ is shown: anna@site appears as anna.
  Element(kName).SetText(name.isEmpty() ? account.section(QLatin1Char('@'), 0, 0) : name);

  const QString key = QStringLiteral("%1_%2").arg(id).arg(avatar);
  // Runs on every text change, so the picture is built again only when the id or the avatar
  // differs. Accounts without an entry share the key 0_0 and with it the default picture.
  if (key == m_strAvatarKey && !m_avatar.isNull()) return;
  m_strAvatarKey = key;
  const QString fallback = AppPaths::ProgramPath(QStringLiteral("skin/header/001.jpg"));
  QStringList candidates;
  // Tried in order until one loads. For id 42 with its own picture these are avatar_42_big,
  // avatar_42 and then the default. The account is checked first because it becomes part of the
  // path, and if nothing loads the disc stays transparent.
  if (avatar == 10000 && UserFolders::IsValidAccountName(real)) {
    const QString base =
        AppPaths::DataPath(QStringLiteral("kivuser/%1/avatar/avatar_%2").arg(real).arg(id));
    candidates << base + QStringLiteral("_big") << base;
  } else if (id != 0 && avatar != 0) {
    candidates << BuiltInAvatarPath(avatar);
  }
  candidates << fallback;
  QImage picture;
  for (const QString& path : candidates)
    if (picture.load(path)) break;
  // The picture shows as a disc inside the ring.
  m_avatar = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
  m_avatar.fill(Qt::transparent);
  {
    // The inner block ends the painter before the finished image is handed to the element.
    QPainter p(&m_avatar);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, 100, 100));
    p.setClipPath(disc);
    p.drawImage(QRect(0, 0, 100, 100), picture);
  }
  Element(kAvatar).m_nFrameWidth = 100;
  Element(kAvatar).m_nFrameHeight = 100;
  Element(kAvatar).SetGdiObject(m_avatar);
  update(QRect(QPoint(50, 50), QPoint(278, 349)));
}

// Opens the QR view, and also serves the refresh link and the return from a failed or cancelled QR
// sign-in. The proxy is read again each time, so a change in the server settings takes effect with
// the next code.
void CLoginDlg::StartQrLogin() {
  GetProxySettings() = ProxySettings{};
  LoadProxySettings();
  CurrentLoginMode = LoginMode::kQrCode;
  m_nLoginState = 1;
  m_bQrBackground = true;
  UpdateLoginView();
  Element(kQrText).SetText(kLoadingQr);
  Element(kQrText).m_bVisible = true;
  // Comes after UpdateLoginView, which hides the animation in state 1.
  m_pAnimation->show();
  ShowQrPicture(false);
  m_nQrHint = 0;
  // A thread that is still there is asked to connect again. After an expired or failed code
  // ForgetQrThread has removed it, and a new one is started.
  if (m_pQrThread) {
    m_pQrThread->Connect();
  } else {
    m_pQrThread = std::make_unique<CQRcodeLoginThread>();
    m_pQrThread->SetWindow(GetSafeHwnd());
    m_pQrThread->Start();
  }
  update();
}

void CLoginDlg::ShowPasswordForm() {
  // Must come before the mode is changed, since the mode tells whether there is a QR sign-in to
  // stop.
  if (CurrentLoginMode == LoginMode::kQrCode) StopQrLogin(1);
  CurrentLoginMode = LoginMode::kPassword;
  m_nLoginState = 0;
  m_bQrBackground = false;
  UpdateLoginView();
  m_pAnimation->hide();
  ShowQrPicture(false);
  Element(kRefresh).m_bVisible = false;
  m_nQrHint = 0;
  update();
}

// Sends a closing code and then ends the thread, in that order because the thread has to be there
// for the request. Callers pass 0 for a finished sign-in, 3 for an account already signed in here
// and 1 otherwise. Without a thread nothing happens, and LoginType is not written either.
void CLoginDlg::StopQrLogin(std::uint32_t code) {
  if (!m_pQrThread) return;
  m_pQrThread->SendRequest(code);
  m_pQrThread->StopAndWait();
  m_pQrThread.reset();
  if (code == 0)
    WriteStartSetValue(QStringLiteral("login"), QStringLiteral("LoginType"), QStringLiteral("1"));
}

// Ends the thread without sending a code, for the destructor and for codes that have failed or
// expired.
void CLoginDlg::ForgetQrThread() {
  if (!m_pQrThread) return;
  m_pQrThread->StopAndWait();
  m_pQrThread.reset();
}

bool CLoginDlg::RenderQrCode(const QString& text) {
  const QString path = AppPaths::DataPath(QStringLiteral("QRCode.bmp"));
  // The code travels through a bitmap file in the data folder, and 0 means it was written. If
  // writing or loading fails, the previous picture is kept.
  if (CreateQRCodeBmp(text.toUtf8().constData(), path.toUtf8().constData()) != 0) return false;
  QImage code;
  if (!code.load(path)) return false;
  m_qrPicture = code.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Element(kQrPicture).m_nFrameWidth = 150;
  Element(kQrPicture).m_nFrameHeight = 150;
  Element(kQrPicture).SetGdiObject(m_qrPicture);
  return true;
}

LRESULT CLoginDlg::OnQrState(WPARAM wParam, LPARAM lParam) {
  // Taken before the test below, so the text is released even when the message is dropped.
  const std::unique_ptr<QString> text = kMsgQrCodeState.Take(lParam);
  // A message that arrives after the user has left the QR view, or while a sign-in is running,
  // must not change the controls.
  if (CurrentLoginMode != LoginMode::kQrCode || m_nLoginState == 2) return 0;
  switch (wParam) {
    case kQrCodeText:
      if (text) RenderQrCode(*text);
      Element(kQrText).SetText(QStringLiteral("请使用手机Pelquardo扫描二维码安全登录"));
      m_nQrHint = 0;
      m_pAnimation->hide();
      ShowQrPicture(true);
      break;
    case kQrCodeFailed:
    case kQrCodeTimedOut:
      Element(kQrText).SetText(QStringLiteral("    二维码加载失败，请点击     "));
      m_nQrHint = 2;
      ShowRefresh(234);
      m_pAnimation->hide();
      ShowQrPicture(false);
      // With the thread gone, a click on the refresh link makes StartQrLogin begin with a new one.
      ForgetQrThread();
      break;
    case kQrCodeExpired:
      Element(kQrText).SetText(QStringLiteral("    二维码失效，请点击     "));
      m_nQrHint = 3;
      ShowRefresh(219);
      m_pAnimation->hide();
      // An expired code stays in sight beside the refresh link, whereas a failed load hides the
      // code place.
      ShowQrPicture(true);
      ForgetQrThread();
      break;
    case kQrCodeScanned:
      Element(kQrText).SetText(QStringLiteral("     扫描成功！请在手机点击确认以登录。"));
      m_nQrHint = 1;
      break;
    case 5:
      Element(kQrText).SetText(QStringLiteral("    网络连接失败，请点击     "));
      m_nQrHint = 4;
      ShowRefresh(226);
      m_pAnimation->hide();
      // An earlier code stays visible if one was drawn before the connection was lost.
      ShowQrPicture(!m_qrPicture.isNull());
      ForgetQrThread();
      break;
    default:
      return 0;
  }
  update();
  return 0;
}

LRESULT CLoginDlg::OnQrConfirmed(WPARAM, LPARAM lParam) {
  const std::unique_ptr<PacketCopy> record = kMsgQrCodeConfirmed.Take(lParam);
  // The fields sit at fixed offsets, so a shorter record is dropped before anything is read from
  // it.
  if (!record || record->bytes.size() < kQrConfirmSize) return 0;
  // A field ends at its first zero byte or, if it has none, at its limit, so reading does not run
  // into the next field.
  auto field = [&](std::size_t offset, std::size_t limit) {
    const char* start = reinterpret_cast<const char*>(record->bytes.data() + offset);
    return QString::fromUtf8(start, qsizetype(strnlen(start, limit)));
  };
  // The account takes 260 bytes, 23 to 282, and the credential the rest up to kQrConfirmSize.
  const QString account = field(23, 283 - 23);
  const QString credential = field(283, kQrConfirmSize - 283);
  if (account.isEmpty() || credential.isEmpty()) return 0;
  // The credential goes in the digest's place, so the password box is not read.
  DoLogin(account, credential);
  // FinishLogin, ReturnToForm and CancelLogin choose their QR branch by this mode, which has to
  // hold until the sign-in's result arrives.
  CurrentLoginMode = LoginMode::kQrCode;
  return 0;
}
