/*
 * Shows the file count and size of three folders and starts the deletion of pictures on a worker.
 * The folder ids 0 to 2 tie the parts together: they index the label groups and, added to a base
 * element id, give a folder's text line or open button. The worker gets the handle of this window
 * and reports through two messages: OnRemaining() shows interim numbers, OnRecount() measures
 * again and sets the delete buttons. s_open holds the one open cleaner.
 */
#include "CleanFolderDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "FileCook.h"
#include "FolderCleaner.h"
#include "FolderSizeText.h"
#include "InputMessage.h"
#include "ProgressDlg.h"
#include "SessionPaths.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"
#include "UserSetup.h"

QPointer<CCleanFolderDlg> CCleanFolderDlg::s_open;

BEGIN_MESSAGE_MAP(CCleanFolderDlg, CToolDialog)
ON_MESSAGE(kFolderCleanedMessage, OnRecount)
ON_MESSAGE(kFolderRemainingMessage, OnRemaining)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kGrey = RGB(169, 169, 169);

int LineOf(int folder) {
  // For kSentPictures this is 9 + 2 = 11, kSentPicturesLine, so the line ids must stay in folder
  // order.
  return CCleanFolderDlg::kReceivedLine + folder;
}
}  // namespace

CCleanFolderDlg::CCleanFolderDlg()
    : CToolDialog(nullptr, QSize(360, 350), QStringLiteral("清理个人文件夹"), true) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

CCleanFolderDlg::~CCleanFolderDlg() = default;

CCleanFolderDlg* CCleanFolderDlg::OpenOrRaise() {
  // A QPointer turns null when its widget is destroyed, so this never raises a deleted window.
  if (!s_open) {
    s_open = new CCleanFolderDlg;  // deletes itself when it closes (CloseCleaner)
    s_open->Create();
  }
  s_open->show();
  s_open->raise();
  s_open->activateWindow();
  return s_open;
}

// Expects one of the three folders; kAll has no path of its own.
QString CCleanFolderDlg::FolderPath(int folder) const {
  if (folder == kReceived) return UserSetup::Instance().savePath;
  return SessionPaths::UserFolder() +
         (folder == kReceivedPictures ? QStringLiteral("/recvpic") : QStringLiteral("/sendpic"));
}

void CCleanFolderDlg::CreateElements() {
  const int w = m_size.width(), h = m_size.height();
  AddTitle(kTitle);
  AddCloseBox(kClose);
  // Indexed by folder id, so the entries must keep the order of Folder.
  const struct {
    int label;
    const char16_t* text;
    int y;
  } groups[] = {
      {12, u"接收到的文件：", 55}, {13, u"接收到的图片：", 127}, {14, u"发送出的图片：", 217}};
  for (int folder = kReceived; folder <= kSentPictures; ++folder) {
    const auto& group = groups[folder];
    AddElement(group.label, CExControl::kLabel, QString::fromUtf16(group.text),
               QRect(20, group.y, w - 30, 15), kGrey);
    CExControl& line = AddElement(LineOf(folder), CExControl::kLabel, QString(),
                                  QRect(40, group.y + 18, w - 50, 15), 0);
    line.SetAltFont(12, 600, false, QStringLiteral("宋体"));
  }
  const QString side = QStringLiteral("V4_4_Btn_2.png");
  AddButton(kOpenReceived, QStringLiteral("打开目录"), QRect(265, 94, 70, 25), side);
  AddButton(kOpenReceivedPictures, QStringLiteral("打开目录"), QRect(190, 166, 70, 25), side);
  AddButton(kDeleteReceivedPictures, QStringLiteral("全部删除"), QRect(265, 166, 70, 25), side);
  AddButton(kOpenSentPictures, QStringLiteral("打开目录"), QRect(190, 256, 70, 25), side);
  AddButton(kDeleteSentPictures, QStringLiteral("全部删除"), QRect(265, 256, 70, 25), side);
  AddButton(kCloseButton, QStringLiteral("关闭"), QRect(w - 94, h - 42, 74, 27),
            QStringLiteral("V4_4_Btn_3.png"));
  BuildTabOrder();
  // Comes last because ShowCount() fills the lines and switches the buttons created above.
  Recount(kAll);
}

void CCleanFolderDlg::Recount(int folder) {
  for (int one = kReceived; one <= kSentPictures; ++one) {
    if (folder != kAll && folder != one) continue;
    const QString path = FolderPath(one);
    ShowCount(one, CountFolderFiles(path), GetFolderSize(path), true);
  }
}

void CCleanFolderDlg::ShowCount(int folder, std::uint32_t files, std::uint64_t bytes,
                                bool measured) {
  const FolderSizeText size = FormatFolderSize(bytes);
  CExControl& line = ElementAt(LineOf(folder));
  const COLORREF black = RGB(0, 0, 0), emphasis = g_skinColors.qcolor[10];
  line.ClearItems();
  line.AddItem(QStringLiteral("当前共有"), black, 1);
  line.AddItem(QString::number(files), emphasis, 2);
  line.AddItem(QStringLiteral("个文件，大小为"), black, 1);
  line.AddItem(size.number, emphasis, 2);
  line.AddItem(size.unit, black, 1);
  // Interim numbers from the worker leave the buttons alone, so a delete button stays disabled
  // until a real count finds files. The receive folder has no delete button.
  if (measured && folder != kReceived)
    SetEnabled(folder == kReceivedPictures ? kDeleteReceivedPictures : kDeleteSentPictures,
               files != 0);
  update();
}

void CCleanFolderDlg::DeleteAll(int folder) {
  // An answer of 2 leaves the folder untouched.
  if (SetupPrompts::Program().Tell(this, QStringLiteral("确定要删除全部图片吗？"), 1, 1) == 2)
    return;
  // Disabled before the worker starts, so a second click cannot start another one on the same
  // folder.
  SetEnabled(folder == kReceivedPictures ? kDeleteReceivedPictures : kDeleteSentPictures, false);
  auto* progress = new CProgressDlg;  // deletes itself with its window
  progress->m_bSelfDelete = true;
  progress->m_strTitle = QStringLiteral("删除文件");
  progress->Create();
  progress->show();
  // The job carries the window handles for the worker's reports and the progress window's cancel
  // flag. Its ownership passes to StartDeleteFolderThread(), so it must not be used after the
  // move.
  auto job = std::make_unique<FolderCleaner>();
  job->progressWnd = progress->GetSafeHwnd();
  job->ownerWnd = GetSafeHwnd();
  job->cancelFlag = progress->CancelFlag();
  job->folderKind = folder;
  StartDeleteFolderThread(std::move(job), FolderPath(folder));
}

LRESULT CCleanFolderDlg::OnRecount(WPARAM, LPARAM lParam) {
  // lParam is the address of the folder id, so the sender has to keep that value alive until this
  // handler returns.
  Recount(*reinterpret_cast<const std::int32_t*>(lParam));
  return 0;
}

LRESULT CCleanFolderDlg::OnRemaining(WPARAM wParam, LPARAM lParam) {
  // Both parameters are addresses here, under the same condition as in OnRecount().
  const auto* remaining = reinterpret_cast<const FolderRemaining*>(wParam);
  ShowCount(*reinterpret_cast<const std::int32_t*>(lParam), remaining->files, remaining->bytes,
            false);
  return 0;
}

void CCleanFolderDlg::CloseCleaner() {
  // Cleared at once, since the deletion comes later; otherwise OpenOrRaise() could bring back a
  // window about to vanish.
  s_open = nullptr;
  hide();
  deleteLater();
}

bool CCleanFolderDlg::OnControlClick(int id) {
  switch (id) {
    case kOpenReceived:
    case kOpenReceivedPictures:
    case kOpenSentPictures:
      // The open buttons follow folder order: kOpenReceivedPictures gives 2 - 1 = 1,
      // kReceivedPictures.
      OpenFolderInExplorer(FolderPath(id - kOpenReceived));
      break;
    case kDeleteReceivedPictures:
      DeleteAll(kReceivedPictures);
      break;
    case kDeleteSentPictures:
      DeleteAll(kSentPictures);
      break;
    case kCloseButton:
    case kClose:
      CloseCleaner();
      break;
    default:
      break;
  }
  return true;
}

void CCleanFolderDlg::closeEvent(QCloseEvent* event) {
  CloseCleaner();
  event->accept();
}

bool CCleanFolderDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    CloseCleaner();
    return true;
  }
  return CToolDialog::PreTranslateMessage(msg);
}

void CCleanFolderDlg::DrawExtras(QPainter* dc) {
  dc->setPen(ColorFromRef(g_skinColors.qcolor[11]));
  // Each rule runs 6 pixels below the top of its group label: 55, 127 and 217 give 61, 133 and
  // 223.
  for (int y : {61, 133, 223})
    dc->drawLine(110, y, width() - 25, y);
}
