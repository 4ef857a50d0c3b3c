/*
 * Builds the settings window by hand, fills it from the two files and writes them back on OK.
 * OnInitDialog sets the order: the controls are made first, then dressed with skin images, then
 * given the stored values, because each step uses what the one before it made. Edits stay in the
 * widgets until SaveAndClose copies them into m_values. Changes of selection or text arrive
 * through the OnChild methods and Qt signals, which keep the port list, the proxy fields and the
 * test button in step. A proxy test is started from the same widgets and reports back through
 * WM_PROXY_TESTED.
 */
#include "LoginSetupDlg.h"

#include <QPainter>

#include "ComboxDlg.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "ExEdit.h"
#include "ProxySettings.h"
#include "PwdEditDlg.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "StartSettings.h"
#include "TextColours.h"
#include "TextHelpers.h"

namespace {

// The window has this fixed size, and the control positions below are absolute pixels within it,
// so changing either number means checking the layout too.
constexpr int kWidth = 488;
constexpr int kHeight = 308;

// One row of static text: the element id that indexes m_elements, UTF-8 text, the place, and
// whether the text is aligned to the right, towards its field.
struct LabelPlan {
  int id;
  const char* text;
  QRect rect;
  bool right;
};

// Ids must stay within 1 to kLast, since they index m_elements directly. Id 11 is absent because
// the test button has it. The title, id 4, is empty here and gets its text at run time in
// BuildControls.
const LabelPlan kLabels[] = {
    {4, "", QRect(20, 15, 200, 15), false},
    {5, "代理设置", QRect(20, 58, 60, 17), false},
    {6, "类型：", QRect(30, 92, 50, 17), true},
    {7, "地址：", QRect(200, 92, 37, 17), true},
    {8, "端口：", QRect(354, 92, 37, 17), true},
    {9, "用户名：", QRect(30, 132, 50, 17), true},
    {10, "密码：", QRect(200, 132, 37, 17), true},
    {12, "服务器设置", QRect(18, 172, 60, 17), false},
    {13, "类型：", QRect(30, 207, 50, 17), true},
    {14, "地址：", QRect(200, 207, 37, 17), true},
    {15, "端口：", QRect(354, 207, 37, 17), true},
};

// Gives the text without the characters KeepDigits drops. Callers compare the result with the
// input to learn whether anything has to be written back.
QString DigitsOnly(const QString& text) {
  QString digits;
  KeepDigits(text, true, digits);
  return digits;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginSetupDlg, CExDialog)
ON_MESSAGE(WM_PROXY_TESTED, OnProxyTested)
END_MESSAGE_MAP()

CLoginSetupDlg::CLoginSetupDlg(QWidget* parent, QString serverFile, QString startFile)
    : CExDialog(parent),
      m_serverFile(serverFile.isEmpty() ? ServerSettingsFile() : std::move(serverFile)),
      m_startFile(startFile.isEmpty() ? StartSettingsFile() : std::move(startFile)) {}

CLoginSetupDlg::~CLoginSetupDlg() = default;

// BuildControls must run before LoadSkin, which reads the button sizes, and before LoadSettings,
// which uses the combo and edit pointers without checking them.
bool CLoginSetupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_clrBackground = g_skinColors.qcolor[19];
  setFixedSize(kWidth, kHeight);
  BuildControls();
  LoadSkin();
  setWindowTitle(SignInValues::ProductDisplayName());
  LoadSettings();
  return true;
}

void CLoginSetupDlg::BuildControls() {
  const int w = kWidth;
  const int h = kHeight;
  // Registers a pointer into m_elements, a member array, so the address stays valid as long as the
  // window does.
  auto add = [&](int id, int kind, const QString& text, const QRect& rect) {
    CExControl& element = m_elements[id];
    element.m_nKind = kind;
    element.m_nID = id;
    element.m_strText = text;
    element.MoveTo(rect);
    AddControl(id, &element);
  };
  // The buttons are placed from the right and bottom edges: OK starts at x 488 - 178 = 310 and
  // Cancel at 488 - 94 = 394, which leaves 10 pixels between them as each is 74 wide.
  add(kClose, CExControl::kPushButton, {}, QRect(w - 40, 0, 40, 40));
  add(kOk, CExControl::kPushButton, QStringLiteral("确定"), QRect(w - 178, h - 42, 74, 27));
  add(kCancel, CExControl::kPushButton, QStringLiteral("取消"), QRect(w - 94, h - 42, 74, 27));
  add(kTest, CExControl::kPushButton, QStringLiteral("测试"), QRect(354, 127, 69, 25));
  for (const LabelPlan& label : kLabels) {
    add(label.id, CExControl::kLabel, QString::fromUtf8(label.text), label.rect);
    m_elements[label.id].m_bAlignRight = label.right;
  }
  m_elements[kTitle].m_strText = SignInValues::ProductDisplayName();
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));

  // A dropList box takes only listed entries, so its edit is disabled. A limit of 0 leaves the
  // edit's length as it is. Edit() is used only after Create().
  auto combo = [&](const QRect& rect, bool dropList, int limit) {
    auto* box = new CComboxDlg(this, false, 20);
    box->m_bDropList = dropList;
    box->setGeometry(rect);
    box->Create();
    if (dropList) box->EnableEdit(false);
    if (limit > 0) box->Edit()->setMaxLength(limit);
    return box;
  };
  m_proxyType = combo(QRect(80, 86, 107, 25), true, 0);
  m_transport = combo(QRect(80, 202, 107, 25), true, 0);
  m_host = combo(QRect(237, 202, 107, 25), false, 256);
  m_port = combo(QRect(391, 202, 72, 25), false, 5);
  for (CComboxDlg* box : {m_proxyType, m_transport, m_host, m_port})
    box->m_bPlaceholder = false;

  // These edits have no frame of their own; DrawDialog paints a border around each. They therefore
  // sit slightly inside the column: the address edit starts at x 240, while the password box below
  // it starts at 237.
  auto edit = [&](const QRect& rect, int limit) {
    auto* field = new CExEdit(this);
    field->setGeometry(rect);
    field->setMaxLength(limit);
    field->setFrame(false);
    return field;
  };
  m_address = edit(QRect(240, 93, 103, 17), 256);
  m_proxyPort = edit(QRect(394, 93, 68, 17), 5);
  m_user = edit(QRect(83, 133, 103, 18), 255);
  m_password = new CPwdEditDlg(this);
  m_password->setGeometry(237, 127, 107, 25);
  m_password->Create();
  m_password->Edit()->setMaxLength(255);
  m_password->SetText({});
  QObject::connect(m_address, &QLineEdit::textChanged, m_address, [this] { UpdateTestButton(); });
  // Setting the text from here emits textChanged again, but the nested call finds only digits and
  // goes no deeper. Typing "80a" thus ends as "80", with the cursor put back at the end.
  QObject::connect(m_proxyPort, &QLineEdit::textChanged, m_proxyPort, [this](const QString& text) {
    const QString digits = DigitsOnly(text);
    if (digits != text) {
      m_proxyPort->setText(digits);
      m_proxyPort->setCursorPosition(int(digits.size()));
    }
    UpdateTestButton();
  });

  for (int id : {kOk, kCancel, kTest}) {
    m_elements[id].m_nFocusStyle = 2;
    m_tabControls.push_back(&m_elements[id]);
  }
  // The stops follow the reading order of the window: proxy fields, their test, server fields,
  // then OK and Cancel. A new field has to be inserted at its visual place, before BuildTabOrder
  // is called.
  AddTabStopWindow(m_proxyType);
  AddTabStopWindow(m_address);
  AddTabStopWindow(m_proxyPort);
  AddTabStopWindow(m_user);
  AddTabStopWindow(m_password);
  AddTabStopControl(&m_elements[kTest]);
  AddTabStopWindow(m_transport);
  AddTabStopWindow(m_host);
  AddTabStopWindow(m_port);
  AddTabStopControl(&m_elements[kOk]);
  AddTabStopControl(&m_elements[kCancel]);
  BuildTabOrder();
}

// Fetches the images and applies the skin's colours to controls that already exist. It changes no
// setting, only looks.
void CLoginSetupDlg::LoadSkin() {
  m_pForm = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  m_pLine = LoadSkinImage(QStringLiteral("V4_4_Line_1.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* wide = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  const QImage* small = LoadSkinImage(QStringLiteral("V4_4_Btn_2.png"));
  for (int id : {kOk, kCancel, kTest}) {
    CExControl& button = m_elements[id];
    // The size from the layout is put back after SetImage, so the button keeps its place and click
    // area whatever the image measures.
    const int bw = button.m_nWidth;
    const int bh = button.m_nHeight;
    button.SetImage(id == kTest ? small : wide, 4);
    button.m_nWidth = bw;
    button.m_nHeight = bh;
    button.m_clrText = button.m_clrHover = g_skinColors.qcolor[9];
  }
  const QImage* arrow = LoadSkinImage(QStringLiteral("V4_4_Arror_1.png"));
  for (CComboxDlg* box : {m_proxyType, m_transport, m_host, m_port}) {
    // The combo pointers are null until BuildControls has run, so a skin load before that skips
    // them.
    if (box != nullptr) box->SetDropButtonImage(arrow);
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  for (int id : {6, 7, 8, 9, 10, 13, 14, 15}) {
    m_elements[id].m_clrText = m_elements[id].m_clrHover = g_skinColors.qcolor[10];
  }
  for (int id : {kProxySection, kServerSection}) {
    m_elements[id].m_clrText = m_elements[id].m_clrHover = kSecondaryTextColor;
  }
  m_clrBackground = g_skinColors.qcolor[19];
  update();
}

// Runs once per window: it appends to the combos and m_hostList without clearing them, so a second
// call would double the entries.
void CLoginSetupDlg::LoadSettings() {
  m_values = LoadLoginSetup(m_serverFile, m_startFile);
  m_host->SetWindowText(m_values.host);
  m_port->SetWindowText(m_values.port);
  for (auto it = m_values.servers.cbegin(); it != m_values.servers.cend(); ++it) {
    m_host->AddString(it.key());
    // Grows together with the combo, so that a combo index finds its host in OnChildSelChanged.
    // Both must be filled in the same order.
    m_hostList.append(it.key());
    // Only the ports of the stored host are offered at first; choosing another host replaces them.
    if (it.key() == m_values.host) {
      for (const QString& port : it.value())
        m_port->AddString(port);
    }
  }
  // The order matters: SaveAndClose reads index 0 as TCP.
  m_transport->AddString(QStringLiteral("TCP方式"));
  m_transport->AddString(QStringLiteral("UDP方式"));
  m_transport->SetCurSel(m_values.tcp ? 0 : 1);
  // The entries follow the ProxyType values 0, 1 and 2, so the combo index is used as the type
  // without translation.
  m_proxyType->AddString(QStringLiteral("不使用代理"));
  m_proxyType->AddString(QStringLiteral("HTTP代理"));
  m_proxyType->AddString(QStringLiteral("SOCKS5代理"));
  m_proxyType->SetCurSel(m_values.proxyType);
  const bool proxied = m_values.proxyType != LoginSetupValues::kNoProxy;
  if (proxied) FillProxyFields(m_values.Proxy(m_values.proxyType));
  EnableProxyFields(proxied);
  UpdateTestButton();
}

void CLoginSetupDlg::FillProxyFields(const ProxyFields& fields) {
  m_address->setText(fields.host);
  m_proxyPort->setText(fields.port);
  m_user->setText(fields.user);
  m_password->SetText(fields.password);
}

// Switches the four proxy inputs together, then repaints the window because it draws the borders
// of the plain edits itself.
void CLoginSetupDlg::EnableProxyFields(bool enable) {
  for (QWidget* field :
       std::initializer_list<QWidget*>{m_address, m_proxyPort, m_user, m_password}) {
    field->setEnabled(enable);
  }
  update();
}

// A test needs an address and a port and no other test under way. The proxy type is not looked at:
// choosing no proxy empties both fields, which disables the button as well. The early return
// avoids a repaint on each typed character.
void CLoginSetupDlg::UpdateTestButton() {
  const bool enable =
      !m_address->text().isEmpty() && !m_proxyPort->text().isEmpty() && !m_probe.Running();
  if (m_elements[kTest].m_bEnabled == enable) return;
  m_elements[kTest].m_bEnabled = enable;
  update(m_elements[kTest].ClientRect());
}

// Keeps dependent fields in step with a new choice: a host brings its ports and preselects the
// first, and a proxy type brings its stored fields. An index outside m_hostList, such as -1 for no
// selection, adds no ports.
bool CLoginSetupDlg::OnChildSelChanged(QWidget* child) {
  if (child == m_host) {
    m_port->ResetContent();
    const int index = m_host->GetCurSel();
    if (index >= 0 && index < m_hostList.size()) {
      const QStringList ports = m_values.servers.value(m_hostList[index]);
      for (const QString& port : ports)
        m_port->AddString(port);
      if (!ports.isEmpty()) m_port->SetWindowText(ports.first());
    }
  } else if (child == m_proxyType) {
    const int type = m_proxyType->GetCurSel();
    if (type == LoginSetupValues::kHttp || type == LoginSetupValues::kSocks5) {
      EnableProxyFields(true);
      // Read from the file, not from m_values, so text typed for the previous type is not carried
      // over to the new one.
      FillProxyFields(LoadProxyFields(m_serverFile, type));
      if (type == LoginSetupValues::kHttp) m_transport->SetCurSel(0);  // HTTP goes with TCP
      m_transport->setEnabled(type != LoginSetupValues::kHttp);
    } else {
      m_transport->setEnabled(true);
      FillProxyFields({});
      EnableProxyFields(false);
    }
    UpdateTestButton();
  }
  return true;
}

// Applies the digit rule of the proxy port to the server port, whose edit lies inside a combo. The
// text is written back only if a character was dropped.
bool CLoginSetupDlg::OnChildTextChanged(QWidget* child) {
  if (child != m_port) return true;
  const QString text = m_port->GetWindowText();
  const QString digits = DigitsOnly(text);
  if (digits != text) {
    m_port->SetWindowText(digits);
    m_port->SetEditSel(int(digits.size()), int(digits.size()));
  }
  return true;
}

void CLoginSetupDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  dc->fillRect(rect(), ColorFromRef(m_clrBackground));
  DrawSkinStrip(dc, m_pForm, 490, 310, 55, 160, 10, 50);
  // The corners are inclusive: at a height of 308 the band covers rows 251 to 306 and leaves a
  // one-pixel edge. It lies behind OK and Cancel, which start at row 266.
  dc->fillRect(QRect(QPoint(1, h - 57), QPoint(w - 2, h - 2)),
               ColorFromRef(g_skinColors.qcolor[20]));
  for (CExEdit* field : {m_address, m_proxyPort, m_user}) {
    const COLORREF border = field->m_bHover ? g_skinColors.qcolor[21] : g_skinColors.qcolor[8];
    DrawWindowBorder(field, dc, 3, field == m_user ? 6 : 7, 1, 1, border, g_skinColors.qcolor[19]);
  }
  if (m_pLine != nullptr) {
    dc->drawImage(QRect(72, 66, 410, 1), *m_pLine, QRect(0, 0, 410, 1));
    // Starts 10 pixels further right than the line above and skips 10 pixels of the image, so both
    // end at x 482 with the same pixels.
    dc->drawImage(QRect(82, 180, 400, 1), *m_pLine, QRect(10, 0, 400, 1));
  }
  DrawControls(dc);
}

bool CLoginSetupDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(2);
      break;
    case kOk:
      SaveAndClose();
      break;
    case kTest:
      StartProxyTest();
      break;
    default:
      break;
  }
  return true;
}

void CLoginSetupDlg::SaveAndClose() {
  m_values.host = m_host->GetWindowText();
  m_values.port = m_port->GetWindowText();
  // A combo without a selection gives a negative index, which is saved as no proxy.
  m_values.proxyType = std::max(0, m_proxyType->GetCurSel());
  if (m_values.proxyType != LoginSetupValues::kNoProxy) {
    m_values.Proxy(m_values.proxyType) = {m_address->text(), m_proxyPort->text(), m_user->text(),
                                          m_password->GetText()};
  }
  m_values.tcp = m_transport->GetCurSel() == 0;
  SaveLoginSetup(m_values, m_serverFile, m_startFile);
  EndDialogEx(2);
}

// Tests what is typed now, not what is saved. Without a proxy type, or when the probe does not
// start, nothing changes; otherwise the button is refreshed to reflect the running probe.
void CLoginSetupDlg::StartProxyTest() {
  ProxyProbeRequest request;
  request.type = m_proxyType->GetCurSel();
  if (request.type != LoginSetupValues::kHttp && request.type != LoginSetupValues::kSocks5) return;
  request.host = m_address->text();
  request.port = m_proxyPort->text();
  request.user = m_user->text();
  request.password = m_password->GetText();
  request.siteHost = m_strTestSiteHost;
  request.sitePort = m_nTestSitePort;
  if (!m_probe.Start(request, GetSafeHwnd(), m_testTimeout)) return;
  UpdateTestButton();
}

// Runs on the window's thread when the posted outcome arrives; wParam 1 means the proxy was
// reached. The button is refreshed before the message is shown.
LRESULT CLoginSetupDlg::OnProxyTested(WPARAM wParam, LPARAM /*lParam*/) {
  UpdateTestButton();
  ShowMsgBox(this,
             wParam == 1 ? QStringLiteral("成功连接到代理服务器！")
                         : QStringLiteral("无法连接到代理服务器！"),
             0, QStringLiteral("提示"), 1, 0, 1);
  return 0;
}

bool CLoginSetupDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first, so a key that one of them takes does not also close the
  // window. Escape and Enter are looked at only after that.
  if (RouteInputToControls(msg)) return true;
  if (TakeDialogKey(msg, {[this] { EndDialogEx(2); }, [this] { SaveAndClose(); }})) return true;
  return CExDialog::PreTranslateMessage(msg);
}
