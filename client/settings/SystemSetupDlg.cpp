/*
 * Runs the system settings window over seven pages numbered 1 to 7. Initialisation creates the
 * tabs and pages, loads their values and shows the chosen page. Confirming has the pages check
 * their input before any is saved, reloads the settings, closes the window and applies the result
 * to the main window. The close button, Cancel, Esc and a successful OK all end in CloseFrame,
 * which hides the window at once but defers its deletion.
 */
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

// Entry i belongs to page i + 1, here and in the two icon tables.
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
// Both orders name all seven pages; a page left out of one would go unchecked or unsaved.
const int kSaveOrder[] = {1, 2, 3, 4, 5, 6, 7};

}  // namespace

CSystemSetupDlg::CSystemSetupDlg(SetupEffects& effects, UserSetup& setup, bool sendingDisabled)
    : m_effects(effects),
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
  std::vector<QString> tabs;
  for (const char16_t* text : kTabTexts)
    tabs.push_back(QString::fromUtf16(text));
  CreateFrameElements(QStringLiteral("系统设置"), tabs);
  LoadSkin();
  CreatePages();
  m_tabIcons = QImage(AppPaths::ProgramPath(QStringLiteral("skin/kiv_menu.png")));
  // Needs the pages from CreatePages, and comes before the first page is shown so that it appears
  // with its values.
  for (int n : {1, 6, 7, 3, 5, 4, 2})
    Page(n).LoadSettings();
  ShowInitialPage();
  return true;
}

void CSystemSetupDlg::CreatePages() {
  const auto add = [this](int n, std::unique_ptr<SetupPage> page) {
    // Only pages derived from CSetupPageDlg can ask to be brought forward; BookmarkSetupPage is
    // not, so it gets no callback.
    if (auto* own = dynamic_cast<CSetupPageDlg*>(page.get()))
      own->SetShowPage([this](int shown) { ShowPage(shown); });
    QWidget& window = page->PageWindow();
    // The window is tested rather than the page, because BookmarkSetupPage is no dialog itself but
    // wraps one.
    if (auto* dialog = dynamic_cast<CDialog*>(&window)) dialog->Create();
    window.setGeometry(kPagePlace);
    window.hide();
    // Page n goes to index n - 1, so lookup does not depend on the order of the add calls.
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

// All pages are hidden and all tabs cleared before one is chosen, so at most one page is visible.
// A number outside 1 to 7 leaves none shown.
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
    // Runs after the page window has the focus, so a page can move it on to one of its controls.
    Page(n).OnShown();
  }
  update();
}

void CSystemSetupDlg::ShowInitialPage() {
  if (m_currentPage >= 1 && m_currentPage <= kPageCount) ShowPage(m_currentPage);
}

QWidget* CSystemSetupDlg::ShownPage() const {
  // Gives null while the frame itself is hidden, since Qt counts the children of a hidden window
  // as not visible.
  for (const auto& page : m_pages)
    if (page && page->PageWindow().isVisible()) return &page->PageWindow();
  return nullptr;
}

bool CSystemSetupDlg::SaveAllPages() {
  for (int n : kCheckOrder)
    if (!Page(n).ValidateInput()) return false;
  bool saved = true;
  // SaveSettings stands left of &&, so one failure does not stop the rest: if page 2 fails, 3 to 7
  // are still saved and the result is false.
  for (int n : kSaveOrder)
    saved = Page(n).SaveSettings() && saved;
  return saved;
}

bool CSystemSetupDlg::Confirm() {
  // m_closing turns away a second OK or Enter while the deletion is pending; a refusal or failed
  // save leaves the window open.
  if (m_closing || !SaveAllPages()) return false;
  m_setup.Load();
  const bool useKey = m_setup.useKey == 1;
  const int registration = useKey ? m_effects.ReRegisterHotKeys() : 0;
  // Only schedules the deletion, so the members used below still exist. Being hidden, this frame
  // also counts as closed when the hot-key page is asked for, which then opens in a new one.
  CloseFrame();
  m_effects.ApplyWindowStyle(m_setup.front == 1, m_setup.autoHide == 1);
  m_effects.UpdateTrayIcon();
  SaveStartSettings();
  // The warning runs only for a failed registration and if it is still wanted. With 2, the capture
  // key failed, the dialog gets kind 2, and its result 1 opens the hot-key page.
  if (useKey && registration != 0 && CNoWarningDlg::WarningWanted() &&
      m_runWarning(registration) == 1 && m_openHotKeyPage)
    m_openHotKeyPage();
  return true;
}

void CSystemSetupDlg::CloseFrame() {
  // Makes a repeated call harmless, such as a close event after Cancel.
  if (m_closing) return;
  m_closing = true;
  hide();
  deleteLater();
}

// Ids 20 to 26 stand for pages 1 to 7, so 24 shows page 5. A click on the current tab does
// nothing, and its OnShown does not run again.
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
  // Controls come first, so Enter and Esc confirm or close only when no control has taken the key.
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
  DrawFrame(dc, kPageCount, [](int) { return true; });
  // If the icon strip could not be loaded, the tabs are drawn without icons.
  for (int i = 0; i < kPageCount && !m_tabIcons.isNull(); ++i)
    dc->drawImage(QPoint(12, kIconRows[i]), m_tabIcons, QRect(kIconSources[i], QSize(30, 30)));
  DrawControls(dc);
}
