#include "SystemSetupDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "AppPaths.h"
#include "BookmarkSetupPage.h"
#include "InputMessage.h"
#include "NoWarningDlg.h"
#include "SetupBaseDlg.h"
#include "SetupChatDlg.h"
#include "SetupEffects.h"
#include "SetupFileDlg.h"
#include "SetupHotkeyDlg.h"
#include "SetupReplayDlg.h"
#include "SetupVoiceDlg.h"
#include "SkinFiles.h"
#include "StartSettings.h"
#include "UserSetup.h"

namespace {

const char16_t* const kTabTexts[CSystemSetupDlg::kPageCount] = {
    u"基本设置", u"会话窗口",     u"切换状态",    u"声音设置",
    u"热键设置", u"文件传输设置", u"网络书签设置"};
// Where each tab's icon is taken from the icon strip, and where it is drawn.
const QPoint kIconSources[CSystemSetupDlg::kPageCount] = {{270, 30}, {90, 90}, {0, 60},  {30, 60},
                                                          {60, 60},  {90, 60}, {120, 60}};
const int kIconRows[CSystemSetupDlg::kPageCount] = {82, 114, 146, 178, 210, 242, 275};
const QRect kPagePlace(190, 60, 427, 414);
// The order in which the pages check their input, and then save.
const int kCheckOrder[] = {3, 6, 1, 2, 4, 5, 7};
const int kSaveOrder[] = {1, 2, 3, 4, 5, 6, 7};

}  // namespace

CSystemSetupDlg::CSystemSetupDlg(SetupEffects& effects, UserSetup& setup, bool sendingDisabled)
    : CExDialog(nullptr),
      m_effects(effects),
      m_setup(setup),
      m_sendingDisabled(sendingDisabled),
      m_runWarning([](int kind) {
        CNoWarningDlg warning(nullptr, kind);
        return static_cast<int>(warning.DoModal());
      }) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

CSystemSetupDlg::~CSystemSetupDlg() = default;

bool CSystemSetupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("系统设置"));
  CreateElements();
  LoadSkin();
  CreatePages();
  m_tabIcons = QImage(AppPaths::ProgramPath(QStringLiteral("skin/kiv_menu.png")));
  for (int n : {1, 6, 7, 3, 5, 4, 2})
    Page(n).LoadSettings();
  ShowInitialPage();
  return true;
}

void CSystemSetupDlg::CreateElements() {
  const auto add = [this](int id, int kind, const QString& text, const QRect& place) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = id;
    element->m_nKind = kind;
    element->SetFont(12, 400, false, QStringLiteral("宋体"));
    element->m_strText = text;
    element->MoveTo(place);
    m_elements[id] = element.get();
    AddControl(id, std::move(element));
    return m_elements[id];
  };
  add(kClose, CExControl::kPushButton, QString(), QRect(kWidth - 40, 0, 40, 40));
  CExControl* ok = add(kOk, CExControl::kPushButton, QStringLiteral("确定"),
                       QRect(kWidth - 194, kHeight - 44, 82, 29));
  CExControl* cancel = add(kCancel, CExControl::kPushButton, QStringLiteral("取消"),
                           QRect(kWidth - 102, kHeight - 44, 82, 29));
  ok->m_bAlignCenter = cancel->m_bAlignCenter = true;
  add(kTitle, CExControl::kLabel, QStringLiteral("系统设置"), QRect(20, 15, 200, 15));
  for (int i = 0; i < kPageCount; ++i) {
    CExControl* tab = add(kFirstTab + i, CExControl::kPushButton, QString::fromUtf16(kTabTexts[i]),
                          QRect(1, 60 + 35 * i, 188, 35));
    tab->m_bAlignCenter = true;
    tab->m_clrText = tab->m_clrHover = RGB(255, 255, 255);
  }
  AddTabStopControl(ok);
  AddTabStopControl(cancel);
  BuildTabOrder();
}

void CSystemSetupDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kOk, kCancel}) {
    CExControl& element = ElementAt(id);
    element.SetImage(button, 4);
    element.MoveTo(QRect(element.m_nX, element.m_nY, 82, 29));
    element.m_clrText = element.m_clrHover =
        id == kOk ? g_skinColors.qcolor[9] : RGB(118, 118, 118);
  }
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  update();
}

void CSystemSetupDlg::CreatePages() {
  const auto add = [this](int n, std::unique_ptr<SetupPage> page) {
    if (auto* own = dynamic_cast<CSetupPageDlg*>(page.get()))
      own->SetShowPage([this](int shown) { ShowPage(shown); });
    QWidget& window = page->PageWindow();
    if (auto* dialog = dynamic_cast<CDialog*>(&window)) dialog->Create();
    window.setGeometry(kPagePlace);
    window.hide();
    m_pages[static_cast<std::size_t>(n - 1)] = std::move(page);
  };
  add(1, std::make_unique<CSetupBaseDlg>(this, m_setup));
  add(3, std::make_unique<CSetupReplayDlg>(this, m_setup, m_sendingDisabled));
  add(4, std::make_unique<CSetupVoiceDlg>(this, m_setup));
  add(5, std::make_unique<CSetupHotkeyDlg>(this, m_setup));
  add(6, std::make_unique<CSetupFileDlg>(this, m_setup));
  add(7, std::make_unique<BookmarkSetupPage>(this, m_setup));
  add(2, std::make_unique<CSetupChatDlg>(this, m_setup));
}

void CSystemSetupDlg::ShowPage(int n) {
  for (int i = 1; i <= kPageCount; ++i) {
    Page(i).PageWindow().hide();
    CExControl& tab = ElementAt(kFirstTab + i - 1);
    if (tab.m_bSelected) {
      tab.m_bSelected = false;
      tab.Invalidate();
    }
  }
  m_currentPage = n;
  if (n >= 1 && n <= kPageCount) {
    QWidget& window = Page(n).PageWindow();
    window.show();
    ElementAt(kFirstTab + n - 1).m_bSelected = true;
    window.setFocus();
    Page(n).OnShown();
  }
  update();
}

void CSystemSetupDlg::ShowInitialPage() {
  if (m_currentPage >= 1 && m_currentPage <= kPageCount) ShowPage(m_currentPage);
}

QWidget* CSystemSetupDlg::ShownPage() const {
  for (const auto& page : m_pages)
    if (page && page->PageWindow().isVisible()) return &page->PageWindow();
  return nullptr;
}

bool CSystemSetupDlg::SaveAllPages() {
  for (int n : kCheckOrder)
    if (!Page(n).ValidateInput()) return false;
  bool saved = true;
  for (int n : kSaveOrder)
    saved = Page(n).SaveSettings() && saved;
  return saved;
}

bool CSystemSetupDlg::Confirm() {
  if (m_closing || !SaveAllPages()) return false;
  m_setup.Load();
  const bool useKey = m_setup.useKey == 1;
  const int registration = useKey ? m_effects.ReRegisterHotKeys() : 0;
  CloseFrame();
  m_effects.ApplyWindowStyle(m_setup.front == 1, m_setup.autoHide == 1);
  m_effects.UpdateTrayIcon();
  SaveStartSettings();
  if (useKey && registration != 0 && CNoWarningDlg::WarningWanted() &&
      m_runWarning(registration) == 1 && m_openHotKeyPage)
    m_openHotKeyPage();
  return true;
}

void CSystemSetupDlg::CloseFrame() {
  if (m_closing) return;
  m_closing = true;
  hide();
  deleteLater();
}

bool CSystemSetupDlg::OnControlClick(int id) {
  if (id == kClose || id == kCancel) {
    CloseFrame();
  } else if (id == kOk) {
    Confirm();
  } else if (id >= kFirstTab && id < kFirstTab + kPageCount &&
             id - kFirstTab + 1 != m_currentPage) {
    ShowPage(id - kFirstTab + 1);
  }
  return true;
}

bool CSystemSetupDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    CloseFrame();
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    Confirm();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CSystemSetupDlg::closeEvent(QCloseEvent* event) {
  CloseFrame();
  event->accept();
}

void CSystemSetupDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  // The tab column in the colour of the form's title band, the chosen tab lighter.
  const QColor column =
      m_form ? m_form->pixelColor(m_form->width() / 2, 10).darker(110) : QColor(0x2e, 0x6f, 0xb8);
  dc->fillRect(QRect(1, 55, 188, kHeight - 56), column);
  for (int i = 0; i < kPageCount; ++i) {
    const CExControl& tab = *m_elements.at(kFirstTab + i);
    if (tab.m_bSelected || tab.m_bHover)
      dc->fillRect(tab.ClientRect(), tab.m_bSelected ? column.lighter(150) : column.lighter(120));
    if (!m_tabIcons.isNull())
      dc->drawImage(QPoint(12, kIconRows[i]), m_tabIcons, QRect(kIconSources[i], QSize(30, 30)));
  }
  DrawControls(dc);
}
