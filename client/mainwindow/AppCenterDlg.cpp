/*
 * Runs the page of six launchers and passes clicks, vote events and received files on to the tool
 * windows. OnInitDialog builds, skins and places the launchers before it publishes the window
 * handle and starts the notice timer. Vote events set the new-vote mark and queue notices, which
 * the timer later turns into tips. The mark lives in the vote launcher's frame offset and in
 * setup.ini, so LoadSkin can bring it back.
 */
#include "AppCenterDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QResizeEvent>

#include <map>

#include "AppCenterLayout.h"
#include "AppChannel.h"
#include "AppPaths.h"
#include "AppToolCalls.h"
#include "BookmarkWindowCalls.h"
#include "Colorref.h"
#include "ConnectionMessages.h"
#include "NoteWindowCalls.h"
#include "NoticeKeys.h"
#include "NoticeRecords.h"
#include "ProfileIni.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "TipsCalls.h"
#include "UserFolders.h"
#include "VoteAnswers.h"

namespace {

struct LauncherFace {
  int id;
  const char16_t* caption;
};

// BuildControls and LoadSkin both walk this table; the order on screen comes from
// AppCenterLayout::kGridOrder instead.
constexpr LauncherFace kLaunchers[] = {
    {CAppCenterDlg::kAddressBook, u"通讯录"}, {CAppCenterDlg::kBookmarks, u"网络书签"},
    {CAppCenterDlg::kNotes, u"便签"},         {CAppCenterDlg::kVotes, u"投票"},
    {CAppCenterDlg::kBulletin, u"公告"},      {CAppCenterDlg::kDataLine, u"数据线"},
};

constexpr int kFrameWidth = 60;
constexpr int kFrameHeight = 90;
constexpr int kCaptionOffset = 52;
// The marked looks of the vote launcher follow its three frames.
constexpr int kMarkedFrameOffset = 3 * kFrameWidth;

QString SetupPath() {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

}  // namespace

BEGIN_MESSAGE_MAP(CAppCenterDlg, CExDialog)
ON_MESSAGE(kMsgVoteAnswer, OnAppCommand)
ON_MESSAGE(kMsgVoteEvent, OnVoteEvent)
ON_MESSAGE(kMsgDataLineFile, OnDataLineFile)
ON_MESSAGE(kMsgDataLineFileStored, OnDataLineFileLogged)
END_MESSAGE_MAP()

CAppCenterDlg::CAppCenterDlg(QWidget* parent) : CExDialog(parent) {
  // With plain widget flags the page is embedded in its parent instead of being a window of its
  // own.
  setWindowFlags(Qt::Widget);
  // The default question is a message box over this page; OpenVotes goes on only when the result
  // is 1.
  m_ask = [this](const QString& text) {
    return ShowMsgBox(this, text, 0, QStringLiteral("提示"), 1, 1, 101);
  };
}

CAppCenterDlg::~CAppCenterDlg() {
  // The shared handle is cleared only while it still names this page, so a handle set since by
  // another page survives.
  if (GetAppCenterWindowHandle() == GetSafeHwnd()) SetAppCenterWindowHandle(HWND{});
}

bool CAppCenterDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  BuildControls();
  LoadSkin();
  LayoutLaunchers();
  // Until this is set, resizeEvent places nothing, because the launchers are not built yet.
  m_bInitialised = true;
  // The hidden note and tool windows are made before the handle is published, so they exist by the
  // time others can find this page through it.
  NoteWindowCalls::Current().CreateHidden();
  AppToolCalls::Current().CreateHiddenTools(MobileFileFolder());
  SetAppCenterWindowHandle(GetSafeHwnd());
  SetTimer(kNoticeTimer, kNoticeTimerMs);
  return true;
}

void CAppCenterDlg::BuildControls() {
  for (const LauncherFace& face : kLaunchers) {
    CExControl& launcher = LauncherElement(face.id);
    launcher.m_nID = face.id;
    launcher.m_nKind = CExControl::kPushButton;
    launcher.m_strText = QString::fromUtf16(face.caption);
    launcher.m_nTextDX = 0;
    launcher.m_nTextDY = kCaptionOffset;
    launcher.SetFont(12, 400, false, QStringLiteral("宋体"));
    AddControl(face.id, &launcher);
  }
}

void CAppCenterDlg::LoadSkin() {
  m_strSkinFolder = g_strSkinFolder;
  const QImage* image = LoadSkinImage(QStringLiteral("appcenter_btn.png"));
  for (const LauncherFace& face : kLaunchers) {
    CExControl& launcher = LauncherElement(face.id);
    launcher.m_pImage = image;
    launcher.m_nFrameWidth = kFrameWidth;
    launcher.m_nFrameHeight = kFrameHeight;
    launcher.m_nFrameCount = 3;
    launcher.m_nSrcX = 0;
    // Each launcher has its own row in the shared picture, by id: votes, id 4, starts at y 270.
    launcher.m_nSrcY = kFrameHeight * (face.id - 1);
    launcher.m_clrText = launcher.m_clrHover = RGB(51, 51, 51);
  }
  // Restores a mark saved earlier, for example after a restart. The call also writes the same
  // value back and updates the main window's badge.
  if (ProfileIni::GetInt(SetupPath(), QStringLiteral("Vote"), QStringLiteral("NewCom"), 0) == 1)
    SetNewVoteFlag(false);
  update();
}

void CAppCenterDlg::ReloadSkinIfBehind(const QString& skinDir) {
  // Loads nothing itself: it compares with the folder LoadSkin last recorded and raises the flag.
  // An equal folder leaves the flag unchanged.
  if (skinDir != m_strSkinFolder) m_bSkinChanged = true;
}

void CAppCenterDlg::LayoutLaunchers() {
  // Both shown and places are indexed by grid position, not by launcher id; kGridOrder translates
  // between the two.
  std::array<bool, 6> shown{};
  for (std::size_t i = 0; i < AppCenterLayout::kGridOrder.size(); ++i)
    shown[i] = LauncherElement(AppCenterLayout::kGridOrder[i]).m_bVisible;
  const std::vector<QRect> places = AppCenterLayout::LayoutLaunchers(size(), shown);
  // A hidden launcher gets an empty rectangle and keeps its old place. A page with no area yields
  // only empty rectangles, so nothing moves.
  for (std::size_t i = 0; i < places.size(); ++i)
    if (!places[i].isEmpty()) LauncherElement(AppCenterLayout::kGridOrder[i]).MoveTo(places[i]);
}

void CAppCenterDlg::SetLauncherShown(int id, bool shown) {
  LauncherElement(id).SetVisible(shown);
  LayoutLaunchers();
  update();
}

void CAppCenterDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (!m_bInitialised) return;
  LayoutLaunchers();
  update();
}

void CAppCenterDlg::DrawDialog(QPainter* dc) {
  // No picture of its own: the page's colour under the launchers.
  dc->fillRect(rect(), ColorFromRef(m_clrBackground));
  DrawControls(dc);
}

bool CAppCenterDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteAndSwallowEnterEscape(*this, msg)) return true;
  if (msg.message == WM_LBUTTONUP) RestoreFocus();
  return CExDialog::PreTranslateMessage(msg);
}

bool CAppCenterDlg::OnControlClick(int id) {
  // Votes, notes and bookmarks have their own windows and must be tested first, because the id
  // range in the last branch includes them too. That branch is left with the address book, the
  // bulletin and the data line.
  if (id == kVotes)
    OpenVotes();
  else if (id == kNotes)
    NoteWindowCalls::Current().Open();
  else if (id == kBookmarks)
    BookmarkWindowCalls::Current().Open();
  else if (id >= kAddressBook && id <= kDataLine)
    AppToolCalls::Current().OpenTool(id);
  return true;
}

void CAppCenterDlg::SetNewVoteFlag(bool seen) {
  CExControl& votes = LauncherElement(kVotes);
  // This offset is the mark itself, and HasNewVoteMark compares against it. Marked, the launcher
  // draws from x 180, past its three plain frames of 60 pixels.
  votes.m_nFrameOffset = seen ? 0 : kMarkedFrameOffset;
  ProfileIni::WriteString(SetupPath(), QStringLiteral("Vote"), QStringLiteral("NewCom"),
                          seen ? QStringLiteral("0") : QStringLiteral("1"));
  update(votes.ClientRect());
  AppToolCalls::Current().UpdateAppCenterBadge(seen);
}

bool CAppCenterDlg::HasNewVoteMark() const {
  return m_launchers[kVotes - 1].m_nFrameOffset == kMarkedFrameOffset;
}

void CAppCenterDlg::OpenVotes() {
  AppToolCalls& tools = AppToolCalls::Current();
  if (tools.IsStartVoteOpen()) {
    // Any answer but 1 leaves both windows as they are.
    if (m_ask(QStringLiteral("您已经开启了一个投票。确定关闭并打开一个新的窗口吗？")) != 1) return;
    tools.CloseStartVote();
  }
  // Raising an open window returns without touching the mark; a vote that arrived while it was
  // open had the mark taken off in OnVoteEvent.
  if (tools.IsVotesOpen()) {
    tools.RaiseVotes();
    return;
  }
  tools.CreateVotes();
  SetNewVoteFlag(true);
}

void CAppCenterDlg::OnTimer(UINT_PTR id) {
  if (id == kNoticeTimer) ShowPendingNotices();
  CExDialog::OnTimer(id);
}

void CAppCenterDlg::ShowPendingNotices() {
  if (m_pendingNotices.empty()) return;
  const auto count = [this](int kind) {
    return std::count(m_pendingNotices.begin(), m_pendingNotices.end(), kind);
  };
  // The kinds are noted and the queue emptied before any tip is shown, so a notice added while a
  // tip comes up waits for the next round. Three queued vote notices give one tip.
  const bool votes = count(kNewVoteNotice) > 0;
  const bool bulletin = count(kBulletinNotice) > 0;
  m_pendingNotices.clear();
  if (votes) TipsCalls::Current().ShowAppTip(kNewVoteNotice, QStringLiteral("您有新的投票。"));
  if (bulletin)
    TipsCalls::Current().ShowAppTip(kBulletinNotice, QStringLiteral("您的公告板上有新内容。"));
}

LRESULT CAppCenterDlg::OnAppCommand(WPARAM, LPARAM lParam) {
  // A message for which Take gives no answer is dropped.
  if (const auto answer = kMsgVoteAnswer.Take(lParam)) HandleVoteAnswer(*answer);
  return 0;
}

// The event kind is in wParam and its detail in lParam. Kinds not handled here go on to the tools
// unchanged.
LRESULT CAppCenterDlg::OnVoteEvent(WPARAM wParam, LPARAM lParam) {
  AppToolCalls& tools = AppToolCalls::Current();
  if (wParam == kOpenVotesEvent) {
    OpenVotes();
  } else if (wParam == kVoteAnswerCode) {
    OnStartVoteAnswer(lParam);
  } else if (wParam == kStartVoteClosedEvent) {
    if (tools.IsStartVoteOpen()) tools.CloseStartVote();
  } else if (wParam == kVoteListChanged) {
    // Another user's vote was added: the mark (taken off at once while the votes window is
    // open) and a tip.
    if (lParam == 6) {
      SetNewVoteFlag(tools.IsVotesOpen());
      m_pendingNotices.push_back(kNewVoteNotice);
    }
    // An open votes window reloads on every list change, not just when a vote was added.
    if (tools.IsVotesOpen()) tools.ReloadVotes();
  } else {
    tools.OnVoteEvent(wParam, lParam);
  }
  return 0;
}

// Gives the text, icon and buttons for the server's answer to a new vote. Only 6 is a success,
// with icon 3 and buttons 7; the failures 8 to 13 use 0 for both. Other values, such as 7, give
// nullopt and no message.
std::optional<CAppCenterDlg::StartVoteAnswer> CAppCenterDlg::StartVoteAnswerText(LPARAM value) {
  static const std::map<LPARAM, std::pair<const char16_t*, int>> kAnswers = {
      {6, {u"您成功发起了一次投票！", 3}}, {8, {u"发起新投票失败！", 0}},
      {9, {u"无发起投票权限！", 0}},       {10, {u"选项标记重复！", 0}},
      {11, {u"选项数量过少！", 0}},        {12, {u"截止时间不对！", 0}},
      {13, {u"参与人过多！", 0}},
  };
  const auto found = kAnswers.find(value);
  if (found == kAnswers.end()) return std::nullopt;
  return StartVoteAnswer{QString::fromUtf16(found->second.first), found->second.second,
                         value == 6 ? 7 : 0};
}

void CAppCenterDlg::OnStartVoteAnswer(LPARAM value) {
  AppToolCalls& tools = AppToolCalls::Current();
  // With the start window already closed, the answer goes to the votes window if that is open, and
  // is otherwise dropped.
  if (!tools.IsStartVoteOpen()) {
    if (tools.IsVotesOpen()) tools.OnStartVoteResult(value);
    return;
  }
  if (const std::optional<StartVoteAnswer> answer = StartVoteAnswerText(value))
    tools.ShowStartVoteAnswer(answer->text, answer->icon, answer->buttons);
  // Each value but 6 enables the submit button again, even one without a text, so the user can
  // correct the vote and send it once more.
  if (value == 6)
    tools.FinishStartVote();
  else
    tools.EnableStartVoteSubmit();
}

bool CAppCenterDlg::IsPictureFile(const QString& name) {
  static const QStringList kPictures = {QStringLiteral("jpg"),  QStringLiteral("png"),
                                        QStringLiteral("gif"),  QStringLiteral("bmp"),
                                        QStringLiteral("jpeg"), QStringLiteral("ico")};
  // Only the part after the last dot counts: "a.tar.PNG" is a picture, while "photo" and "photo."
  // are not. A name that is just ".png" also passes.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && kPictures.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

QString CAppCenterDlg::MobileFileFolder() {
  const QString folder = UserFolders::UserFolder() + QStringLiteral("/MobileFile/");
  // Runs on each call, so a folder removed in the meantime is made again before its path is handed
  // out. The path ends in a slash, ready for a file name.
  AppPaths::MakePrivateFolder(folder);
  return folder;
}

LRESULT CAppCenterDlg::OnDataLineFile(WPARAM, LPARAM lParam) {
  if (const auto file = kMsgDataLineFile.Take(lParam))
    AppToolCalls::Current().OnDataLineFile(*file, IsPictureFile(file->item.filename), false);
  return 0;
}

LRESULT CAppCenterDlg::OnDataLineFileLogged(WPARAM, LPARAM lParam) {
  if (const auto file = kMsgDataLineFileStored.Take(lParam))
    AppToolCalls::Current().OnDataLineFile(*file, IsPictureFile(file->item.filename), true);
  return 0;
}
