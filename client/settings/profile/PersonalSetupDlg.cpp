/*
 * Runs the frame that shows or edits one contact's profile. The constructor reads the row into two
 * records: m_loaded stays as the stored state, m_edited is the working copy given to the pages,
 * and comparing them later tells whether anything changed. The pages are built while the dialog
 * initialises, kept at page number minus one, and reached through Page(), which gives null for
 * those the mode leaves out. Confirm() has the pages write into m_edited, then checks, saves and
 * sends; closing goes through CloseFrame().
 */
#include "PersonalSetupDlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPainter>

#include "AccountBindDlg.h"
#include "Colorref.h"
#include "CommandNumbers.h"
#include "ContactRequests.h"
#include "FileCook.h"
#include "FriendValidation.h"
#include "InputMessage.h"
#include "Log.h"
#include "NoticeRequests.h"
#include "PersonalBaseDlg.h"
#include "PersonalContactDlg.h"
#include "PersonalDetialDlg.h"
#include "PersonalFriendValDlg.h"
#include "PersonalPasswordDlg.h"
#include "ProfileEffects.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "StatementSupport.h"
#include "TransactionIds.h"
#include "UserSetup.h"

namespace {

// Entry n - 1 is the tab of page n, so the order must follow PageNumber.
const char16_t* const kTabTexts[CPersonalSetupDlg::kPageCount] = {
    u"基本资料", u"联系方式", u"详细资料", u"密码修改", u"帐号绑定", u"好友验证"};
const QRect kPagePlace(190, 60, 441, 414);
constexpr std::uint64_t kMinFreeBytes = 512 * 1024;

// Replaces the user folder's copy of an own picture.
bool CopyOwnPicture(const QString& from, const QString& name) {
  const QString folder = UserFolderPath() + QStringLiteral("/avatar/");
  QDir().mkpath(folder);
  // QFile::copy() does not overwrite an existing file, so the older picture has to go first.
  QFile::remove(folder + name);
  if (QFile::copy(from, folder + name)) return true;
  LogError(__FILE__, __LINE__, u"profile: %s not copied to the avatar folder\r\n", from);
  return false;
}

}  // namespace

CPersonalSetupDlg::CPersonalSetupDlg(ProfileEffects& effects, std::int32_t contactId, Mode mode)
    : m_effects(effects), m_mode(contactId == effects.OwnId() ? Mode::kOwn : mode) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // CloseFrame() deletes the frame itself; Qt must not do it a second time on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Set before the load so that the id survives when there is no row; the other fields then keep
  // their defaults.
  m_loaded.id = contactId;
  if (auto row = LoadProfileRecord(MainDatabasePath(), contactId)) m_loaded = *row;
  m_edited = m_loaded;
}

CPersonalSetupDlg::~CPersonalSetupDlg() = default;

// Has to run before OnInitDialog(), where the pages load m_edited and the base page receives
// m_visitor. Both records get the same values, so nothing counts as changed.
void CPersonalSetupDlg::SetVisitor(const QString& name, int sex,
                                   const CPersonalBaseDlg::VisitorTexts& texts) {
  m_loaded.nickname = name;
  m_loaded.sex = sex == 1 || sex == 2 ? sex : 0;
  m_edited = m_loaded;
  m_visitor = texts;
}

bool CPersonalSetupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("个人资料设置"));
  std::vector<QString> tabs;
  for (const char16_t* text : kTabTexts)
    tabs.push_back(QString::fromUtf16(text));
  // The order of these steps matters: StackTabs() and ShowPage() use the tab elements made here
  // and the pages made by CreatePages(), and the view mode is applied to pages that have already
  // loaded their settings.
  CreateFrameElements(QStringLiteral("个人资料设置"), tabs);
  LoadSkin();
  CreatePages();
  for (const auto& page : m_pages)
    if (page) page->LoadSettings();
  if (ViewMode()) ApplyViewMode();
  StackTabs();
  ShowPage(kBasePage);
  return false;
}

// A visitor gets one page, another contact three and the own profile six. Slots without a page
// stay null, which is why the loops over m_pages test each entry.
void CPersonalSetupDlg::CreatePages() {
  const auto add = [this](int n, std::unique_ptr<CProfilePageDlg> page) {
    page->SetShowPage([this](int shown) { ShowPage(shown); });
    page->Create();
    page->setGeometry(kPagePlace);
    page->hide();
    m_pages[static_cast<std::size_t>(n - 1)] = std::move(page);
  };
  add(kBasePage, std::make_unique<CPersonalBaseDlg>(this, m_edited, m_mode != Mode::kOwn));
  if (m_mode != Mode::kVisitor) {
    add(kContactPage, std::make_unique<CPersonalContactDlg>(this, m_edited));
    add(kDetailPage, std::make_unique<CPersonalDetialDlg>(this, m_edited));
  }
  if (m_mode == Mode::kOwn) {
    auto password = std::make_unique<CPersonalPasswordDlg>(this, m_edited);
    // Taken before the move, which leaves the local pointer empty. It stays null in the read-only
    // modes, and Confirm() relies on that.
    m_passwordPage = password.get();
    add(kPasswordPage, std::move(password));
    add(kBindingPage, std::make_unique<CAccountBindDlg>(this, m_edited));
    auto friends = std::make_unique<CPersonalFriendValDlg>(this, m_edited);
    m_friendPage = friends.get();
    add(kFriendPage, std::move(friends));
  }
}

void CPersonalSetupDlg::ApplyViewMode() {
  for (const auto& page : m_pages)
    if (page) page->SetViewMode();
  if (m_mode == Mode::kVisitor) BasePage().SetVisitorMode(m_visitor);
  ElementAt(kOk).SetVisible(false);
  ElementAt(kCancel).m_strText = QStringLiteral("关闭");
  ElementAt(kTitle).m_strText = QStringLiteral("查看详细资料");
}

bool CPersonalSetupDlg::TabVisible(int n) const {
  // The details page is loaded and saved but never shown; the friend validation page is
  // reached through the callers that open it.
  return Page(n) && n != kDetailPage && n != kFriendPage;
}

void CPersonalSetupDlg::StackTabs() {
  int row = 0;
  for (int n = 1; n <= kPageCount; ++n) {
    CExControl& tab = ElementAt(kFirstTab + n - 1);
    tab.SetVisible(TabVisible(n));
    // The row advances just for visible tabs, so hidden pages leave no gap: in the own profile,
    // pages 1, 2, 4 and 5 land at y 60, 95, 130 and 165.
    if (TabVisible(n)) tab.MoveTo(QRect(1, 60 + 35 * row++, 188, 35));
  }
}

CProfilePageDlg* CPersonalSetupDlg::Page(int n) const {
  if (n < 1 || n > kPageCount) return nullptr;
  return m_pages[static_cast<std::size_t>(n - 1)].get();
}

// Dereferences without a test, since CreatePages() makes the base page in every mode; call it only
// after that.
CPersonalBaseDlg& CPersonalSetupDlg::BasePage() const {
  return static_cast<CPersonalBaseDlg&>(*Page(kBasePage));
}

void CPersonalSetupDlg::ShowPage(int n) {
  for (int i = 1; i <= kPageCount; ++i) {
    if (CProfilePageDlg* page = Page(i)) page->hide();
    ElementAt(kFirstTab + i - 1).m_bSelected = false;
  }
  // Page 4 asked of another contact's frame becomes page 1. A number outside 1 to 6 passes
  // through, leaving every page hidden and no tab selected.
  if (n >= 1 && n <= kPageCount && !Page(n)) n = kBasePage;
  m_currentPage = n;
  if (CProfilePageDlg* page = Page(n)) {
    page->show();
    ElementAt(kFirstTab + n - 1).m_bSelected = true;
    page->setFocus();
  }
  update();
}

// Returns false in every case, so a caller can show the message and refuse in one return
// statement.
bool CPersonalSetupDlg::Tell(const QString& text, int layout) {
  SetupPrompts::Program().Tell(this, text, 0, layout);
  return false;
}

bool CPersonalSetupDlg::Confirm() {
  // Deletion is deferred, so another Enter or click can still arrive after the frame has begun to
  // close.
  if (m_closing || ViewMode()) return false;
  for (const auto& page : m_pages)
    if (page) page->SaveSettings();
  // Copied after SaveSettings(), so it holds what the pages collected, while m_loaded still has
  // the earlier state.
  const ProfileRecord edited = m_edited;
  const auto& newAvatar = BasePage().NewAvatar();
  const bool friendChanged =
      m_friendPage && m_friendPage->ChosenType() != m_friendPage->LoadedType();
  // A newly picked own picture can leave the avatar index as it was, so the choice counts as a
  // change by itself.
  const bool profileChanged = edited != m_loaded || newAvatar.has_value();
  const bool passwordChanged = m_passwordPage && m_passwordPage->HasChanges();
  if (!profileChanged && !friendChanged && !passwordChanged) {
    CloseFrame();
    return true;
  }
  if (m_effects.OwnOffline()) return Tell(QStringLiteral("离线状态不能修改个人资料！"), 1);
  if (passwordChanged) {
    if (!m_passwordPage->CheckInput().isEmpty()) {
      // Once more on the page shown, whose showing took the focus from the refused box.
      ShowPage(kPasswordPage);
      return Tell(m_passwordPage->CheckInput(), 2);
    }
  }
  for (const auto& page : m_pages)
    if (page && !page->ValidateInput()) return false;
  // Submitted once every page has accepted its input, so that a refusal elsewhere never leaves
  // a change sent while the frame stays open.
  if (passwordChanged) {
    // Shown first: a refusal gives the new box the focus.
    ShowPage(kPasswordPage);
    if (!m_passwordPage->Submit()) return false;
  }
  if (profileChanged && !SaveProfile(edited)) return false;
  if (friendChanged) SaveFriendValidationType(m_friendPage->ChosenType());
  // The user has chosen an avatar: a sex no longer brings its default one.
  UserSetup& setup = UserSetup::Instance();
  // Written just while the setting is 0; later saves with a new avatar leave it alone.
  if (newAvatar && setup.headSelect == 0) {
    setup.WriteInt(QStringLiteral("Head"), QStringLiteral("nselect"), 1);
    setup.headSelect = 1;
  }
  // Comes after the row is written, because the main window's implementation loads the own contact
  // again.
  m_effects.OwnProfileSaved();
  CloseFrame();
  return true;
}

// Whatever can refuse comes before the pictures and the request go out, so a failed save sends
// nothing. A body of 8191 bytes still passes, 8192 is refused.
bool CPersonalSetupDlg::SaveProfile(const ProfileRecord& edited) {
  const std::vector<std::uint8_t> body = BuildProfileBody(NextTransactionId(), edited);
  if (body.size() > kMaxBodyBytes) return Tell(QStringLiteral("个人资料太长，无法保存！"), 1);
  if (!HasEnoughDiskSpace(MainDatabasePath(), kMinFreeBytes))
    return Tell(QStringLiteral("磁盘空间不足，无法完成操作！"), 1);
  if (!SaveProfileRecord(MainDatabasePath(), edited))
    return Tell(QStringLiteral("个人资料保存失败！"), 1);
  const auto& newAvatar = BasePage().NewAvatar();
  if (newAvatar && newAvatar->avatar == CHeaderSetupDlg::kOwnPicture) {
    const QString name = QStringLiteral("avatar_%1").arg(edited.id);
    // The two sizes are independent: each is copied when its own send returns true. For id 25 the
    // names are avatar_25 and avatar_25_big.
    if (SendAvatarFile(newAvatar->smallPath, CMDG_AVATAR_UPLOAD))
      CopyOwnPicture(newAvatar->smallPath, name);
    if (SendAvatarFile(newAvatar->bigPath, CMDG_BIG_AVATAR_UPLOAD))
      CopyOwnPicture(newAvatar->bigPath, name + QStringLiteral("_big"));
  }
  SendPersonalInfo(body);
  m_loaded = edited;
  return true;
}

// The flag makes repeated calls harmless, and deleteLater() keeps the object alive until control
// is back in the event loop, so the handlers that call this can still return through it.
void CPersonalSetupDlg::CloseFrame() {
  if (m_closing) return;
  m_closing = true;
  hide();
  deleteLater();
}

bool CPersonalSetupDlg::OnControlClick(int id) {
  if (id == kClose || id == kCancel) {
    CloseFrame();
  } else if (id == kOk) {
    // Enter in a page: OK of the own profile, close of a read-only one.
    if (ViewMode())
      CloseFrame();
    else
      Confirm();
  } else if (id >= kFirstTab && id < kFirstTab + kPageCount &&
             id - kFirstTab + 1 != m_currentPage) {
    ShowPage(id - kFirstTab + 1);
  }
  return true;
}

bool CPersonalSetupDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls have first turn; Enter or Escape taken by one of them does not reach the frame's
  // own handling.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    CloseFrame();
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    if (ViewMode())
      CloseFrame();
    else
      Confirm();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CPersonalSetupDlg::closeEvent(QCloseEvent* event) {
  CloseFrame();
  event->accept();
}

void CPersonalSetupDlg::DrawDialog(QPainter* dc) {
  DrawFrame(dc, kPageCount, [this](int n) { return TabVisible(n); });
  DrawControls(dc);
}
