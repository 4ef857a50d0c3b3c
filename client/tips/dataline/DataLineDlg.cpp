/*
 * Shows and drives the conversation with the user's other terminals. An item composed here goes
 * through SendItem and one received through ReceiveText or ReceiveFile; each is put in the table
 * and then written at the end of the view, while ShowHistory writes older rows at the top. File
 * bytes are moved by m_uploads and m_downloads, whose progress comes back as window messages. The
 * stored row is the common state: stopping, resuming, hiding and redrawing look it up by file id.
 * CreateHidden must run before anything is shown or received, since it makes the view.
 */
#include "DataLineDlg.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "AppPaths.h"
#include "DataLineHost.h"
#include "DataLineRowState.h"
#include "DataLineStatements.h"
#include "FileIdCounter.h"
#include "Log.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "TimeTexts.h"
#include "TransferMessages.h"
#include "TransferPosts.h"

namespace {

constexpr QRgb kNoteColour = qRgb(255, 102, 0);
constexpr QRgb kOwnHeader = qRgb(0, 129, 64);
constexpr QRgb kPhoneHeader = qRgb(0, 110, 252);

QString HeaderOf(const DataLineItem& item) {
  const QString time = FormatMessageTime(0, item.logtime);
  switch (item.device) {
    case 2:
      return QStringLiteral("我的Android %1").arg(time);
    case 3:
      return QStringLiteral("我的iPhone %1").arg(time);
    default:
      return QStringLiteral("我的PC %1").arg(time);
  }
}

QTextCharFormat TextFormat(QRgb colour) {
  QTextCharFormat format;
  format.setForeground(QColor(colour));
  format.setFontPointSize(10);
  return format;
}

// The file item's progress, size and time for its state.
struct FileLook {
  int percent = 0;
  std::int64_t size = 0;
  std::int64_t time = -1;
};
// Maps a stored state to what InsertFileItem draws. Just the finished and the empty file carry
// their log time; the other states pass -1.
FileLook LookOf(const DataLineItem& item) {
  switch (item.filestate) {
    case kNoFile:
      return {100, 0, item.logtime};
    case kDone:
      return {100, item.filesize, item.logtime};
    case kStopped:
      // 500 of 2000 bytes gives 25 percent. The size test keeps a row without a size from dividing
      // by zero.
      return {item.filesize > 0 ? static_cast<int>(100.0 * static_cast<double>(item.filetransize) /
                                                   static_cast<double>(item.filesize))
                                : 0,
              0, -1};
    case kRunning:
      return {0, item.filesize, -1};
    default:
      return {};
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDataLineDlg, CTenSileDialog)
ON_MESSAGE(kMsgHistoryLinkClicked, OnHistoryMore)
ON_MESSAGE(kMsgTransferProgress, OnReceiveProgress)
ON_MESSAGE(kMsgOfflineSendProgress, OnSendProgress)
ON_MESSAGE(kMsgOfflineReceiveFailed, OnReceiveFailed)
ON_MESSAGE(kMsgFileItemAction, OnItemAction)
ON_MESSAGE(kMsgDataLineRecordDeleted, OnItemDeleted)
END_MESSAGE_MAP()

CDataLineDlg::CDataLineDlg(DataLineHost& host, std::uint32_t ownId, QString receiveFolder)
    : CTenSileDialog(nullptr),
      m_host(host),
      m_ownId(ownId),
      m_folder(std::move(receiveFolder)),
      m_uploads(
          ownId,
          [&host](std::shared_ptr<SessionRecord> task) { host.StartUpload(std::move(task)); },
          [&host](const DataLineItem& item) { return host.Announce(item); }),
      m_downloads(ownId, m_folder, [&host](std::shared_ptr<FileTransferTask> task) {
        // The three callbacks hold a reference to host, so the host must outlive this window.
        host.StartDownload(std::move(task));
      }) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

// The registered window is cleared only while it is still this one; a newer window may have
// registered itself before this one is destroyed.
CDataLineDlg::~CDataLineDlg() {
  if (GetDataLineWindow() == GetSafeHwnd()) SetDataLineWindow(HWND{});
}

// The window is registered after OnInitDialog because the progress handlers use m_view without
// testing it.
void CDataLineDlg::CreateHidden() {
  OnInitDialog();
  SetDataLineWindow(GetSafeHwnd());
}

bool CDataLineDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("数据线"));
  resize(kWidth, kHeight);
  setMinimumSize(520, 530);
  m_view = new CRichEditCtrlEx(this);
  m_view->setReadOnly(true);
  m_view->m_owner = GetSafeHwnd();
  m_view->m_receivesDownloads = true;
  // File items keep their places as older pages go in above them.
  m_view->m_keepPositionIndex = true;
  m_input = new QTextEdit(this);
  m_input->setAcceptRichText(false);
  m_input->setFrameShape(QFrame::NoFrame);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  m_input->setFont(font);
  CreateElements();
  LoadSkin();
  // CreateElements adds the elements without rectangles; they get their first places here.
  Layout();
  return true;
}

void CDataLineDlg::CreateElements() {
  struct Plan {
    int id;
    int kind;
    const char* text;
  };
  const Plan plans[] = {
      {kClose, CExControl::kPushButton, ""},
      {kTitle, CExControl::kLabel, "数据线"},
      {kMaximize, CExControl::kPushButton, ""},
      {kMinimize, CExControl::kPushButton, ""},
      {kFolderPicture, CExControl::kPushButton, ""},
      {kFolderLink, CExControl::kLink, "打开接收文件夹"},
      {kChooseFiles, CExControl::kPushButton, ""},
      {kChoosePictures, CExControl::kPushButton, ""},
      {kSend, CExControl::kPushButton, "发送"},
  };
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_bAlignCenter = plan.id == kSend;
    AddControl(plan.id, &element);
  }
  ElementAt(kChooseFiles).m_strTip = QStringLiteral("选择文件发送");
  ElementAt(kChoosePictures).m_strTip = QStringLiteral("选择图片发送");
}

void CDataLineDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  // Indexed by element id, so the entries for 0 and kTitle are fillers: kClose (1) takes the row
  // at y 80, kMaximize (3) the one at 40, kMinimize (4) the one at 0.
  const int offsets[] = {0, 80, 0, 40, 0};
  for (int id : {kClose, kMaximize, kMinimize}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = 40;
    button.m_nFrameCount = 3;
    button.m_nSrcY = offsets[id];
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  ElementAt(kFolderLink).m_clrText = ElementAt(kFolderLink).m_clrHover = g_skinColors.qcolor[17];
  ElementAt(kFolderPicture).SetImage(LoadSkinImage(QStringLiteral("dataline_pic0.png")), 1);
  const QImage* choose = LoadSkinImage(QStringLiteral("dataline_pic1.png"));
  for (int id : {kChooseFiles, kChoosePictures}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = choose;
    button.m_nFrameWidth = button.m_nFrameHeight = 35;
    button.m_nFrameCount = 3;
    button.m_nSrcY = id == kChooseFiles ? 0 : 35;
  }
  ElementAt(kSend).SetImage(LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")), 4);
  ElementAt(kSend).m_clrText = ElementAt(kSend).m_clrHover = g_skinColors.qcolor[9];
  update();
}

void CDataLineDlg::Layout() {
  const int w = width(), h = height();
  ElementAt(kClose).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kMaximize).MoveTo(QRect(w - 80, 0, 40, 40));
  ElementAt(kMinimize).MoveTo(QRect(w - 120, 0, 40, 40));
  ElementAt(kTitle).MoveTo(QRect(20, 13, w - 60, 15));
  ElementAt(kFolderPicture).MoveTo(QRect(17, 43, 0, 0));
  ElementAt(kFolderLink).MoveTo(QRect(48, 45, 100, 20));
  ElementAt(kChooseFiles).MoveTo(QRect(21, h - 50, 35, 35));
  ElementAt(kChoosePictures).MoveTo(QRect(57, h - 50, 35, 35));
  ElementAt(kSend).MoveTo(QRect(w - 94, h - 46, 74, 27));
  // The view ends at 83 + h - 143 = h - 60, exactly where DrawDialog starts the bottom band.
  // Changing one of these numbers means changing the other. The pointers are tested because a
  // resize can come before the widgets exist.
  if (m_view != nullptr) m_view->setGeometry(2, 83, w - 4, h - 143);
  if (m_input != nullptr) m_input->setGeometry(108, h - 40 - 14, w - 218, 34);
}

void CDataLineDlg::OnResized() {
  Layout();
  update();
}

void CDataLineDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  // QRect built from two points includes both corners, so w - 3 leaves two pixels free at the
  // right edge.
  dc->fillRect(QRect(QPoint(2, 40), QPoint(w - 3, 80)), QColor(242, 242, 242));
  dc->fillRect(QRect(QPoint(2, h - 60), QPoint(w - 3, h - 3)), QColor(242, 242, 242));
  // The frame is derived from the input's geometry and follows it when Layout moves it; the widget
  // itself has no frame.
  const QRect box = m_input->geometry().adjusted(-6, -6, 5, 5);
  dc->fillRect(box, Qt::white);
  dc->setPen(QColor(219, 219, 219));
  dc->drawRect(box);
  DrawControls(dc);
}

void CDataLineDlg::Open() {
  if (isMinimized() || isHidden()) showNormal();
  raise();
  activateWindow();
  // m_pages doubles as the mark that the history was started. Later openings only raise the
  // window; further pages come from OnHistoryMore.
  if (!m_pages) {
    m_pages.emplace();
    ShowHistory();
  }
}

// Downloads cut off here are stored as kInterrupted, the state from which Reconcile resumes them
// when a later window shows their rows.
void CDataLineDlg::Close() {
  m_closed = true;
  m_uploads.StopAllForClose();
  m_downloads.StopAllForClose();
  hide();
}

// The event is refused so that Qt does not close the window itself; Close() stops the transfers
// and hides it instead.
void CDataLineDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  Close();
}

// A note is neither stored nor counted in m_shownRows, so it does not come back with the history.
void CDataLineDlg::AppendNote(const QString& text) {
  QTextCursor cursor(m_view->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text + QStringLiteral("\n"), TextFormat(kNoteColour));
}

void CDataLineDlg::WriteItem(QTextCursor& cursor, const DataLineItem& item, bool atStart) {
  cursor.insertText(HeaderOf(item) + QStringLiteral("\n"),
                    TextFormat(item.device == 1 || item.device == 0 ? kOwnHeader : kPhoneHeader));
  if (item.logtype == 1) {
    cursor.insertText(item.content + QStringLiteral("\n"), TextFormat(qRgb(0, 0, 0)));
  } else {
    const FileLook look = LookOf(item);
    // InsertFileItem works at the view's own cursor, not at the caller's. The place is handed over
    // before the call and read back after it, otherwise the following text would land in front of
    // the file item.
    m_view->setTextCursor(cursor);
    m_view->InsertFileItem(item.filename, item.fileid, look.percent, look.size, look.time);
    cursor = m_view->textCursor();
    cursor.insertText(QStringLiteral(" \n"), TextFormat(qRgb(0, 0, 0)));
    LogError(__FILE__, __LINE__, u"文件名：%s;文件id:%d\r\n", QFileInfo(item.filename).fileName(),
             item.fileid);
  }
  // m_shownRows keeps the order of the document: a history row goes in front, a new one at the
  // back.
  if (atStart)
    m_shownRows.insert(m_shownRows.begin(), item.id);
  else
    m_shownRows.push_back(item.id);
}

void CDataLineDlg::AppendLine(const DataLineItem& item) {
  if (item.logtype == 0) return;
  QTextCursor cursor(m_view->document());
  cursor.movePosition(QTextCursor::End);
  WriteItem(cursor, item, false);
  // The index has to match the changed document before file items are looked up in it again.
  m_view->RebuildPositionIndex();
  m_view->moveCursor(QTextCursor::End);
  m_view->ensureCursorVisible();
}

void CDataLineDlg::ShowHistory() {
  if (!m_pages) return;
  const std::vector<DataLineItem> rows = m_pages->Next();
  QTextDocument* document = m_view->document();
  QScrollBar* bar = m_view->verticalScrollBar();
  const bool firstPage = m_shownRows.empty();
  // The distance from the bottom stays the same when rows are added above. With maximum 500 and
  // value 100 it is 400; if the new page raises the maximum to 900, the bar is set to 500 and
  // shows the same lines.
  const int fromBottom = bar->maximum() - bar->value();
  QTextCursor cursor(document);
  // One change of the document for the whole page, laid out once.
  cursor.beginEditBlock();
  if (m_moreShown) {
    // The picture for more history and its line break give way to the older rows.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    // The anchor is still at 0, so the selection up to 2 covers two characters: the picture and
    // the block break after it.
    cursor.removeSelectedText();
    m_moreShown = false;
  }
  cursor.setPosition(0);
  // Newest first: each goes above the ones after it.
  for (DataLineItem row : rows) {
    // Must come before WriteItem: a resumed download may change the row's file name, and the item
    // has to be drawn with the new one.
    Reconcile(row);
    cursor.setPosition(0);
    WriteItem(cursor, row, true);
  }
  if (m_pages->HasMore()) {
    cursor.setPosition(0);
    m_view->setTextCursor(cursor);
    m_view->InsertLocalPicture(AppPaths::ProgramPath(QStringLiteral("skin/historymore.png")), true);
    m_view->textCursor().insertBlock();
    m_moreShown = true;
  }
  cursor.endEditBlock();
  // Rebuilt once, after the edit block has ended, so that it covers the whole page and the
  // picture.
  m_view->RebuildPositionIndex();
  // The first page shows its end; a further one leaves what was shown where it was.
  document->documentLayout()->documentSize();
  // documentSize() has just forced the layout to finish, so maximum() already counts the new rows.
  bar->setValue(firstPage ? bar->maximum() : bar->maximum() - fromBottom);
}

// Uploads are left alone; the user restarts them with the item's button. A kRunning row is resumed
// only when no download is held, since otherwise it may belong to a live job that Start would
// cancel. kStopped and kFailed rows also wait for the user.
void CDataLineDlg::Reconcile(DataLineItem& row) {
  if ((row.logtype != 2 && row.logtype != 3) || row.device == 1) return;
  // A download the closing interrupted (or one announced while signed off) goes on.
  if (row.filestate == kInterrupted || row.filestate == kAnnounced ||
      (row.filestate == kRunning && m_downloads.Count() == 0))
    m_downloads.Start(row);
}

// Fills in the device, the file fields and the row id of the caller's item, which SendInput then
// passes on. An empty file still returns true: it is stored and shown as kNoFile, but no upload
// starts.
bool CDataLineDlg::SendItem(DataLineItem& item) {
  if (!m_host.Online()) {
    AppendNote(QStringLiteral("您已离线，请先上线后再尝试"));
    m_input->setFocus();
    return false;
  }
  if (item.logtype == 0) return false;
  item.device = 1;
  if (item.logtype == 2 || item.logtype == 3) {
    // The counter is moved on before the id is used, so the next file gets another one: from 41
    // this file takes 42 and the next 43.
    const std::uint64_t id = FileIdCounter::Value() + 1;
    FileIdCounter::Set(id);
    item.fileid = static_cast<std::int32_t>(id);
    // QFileInfo reports size 0 for a file that no longer exists, so a missing file also ends as
    // kNoFile.
    item.filesize = QFileInfo(item.filename).size();
    item.filestate = item.filesize > 0 ? kRunning : kNoFile;
  }
  // Inserted before the upload and the view get the item, so that both receive it with its row id.
  item.id = InsertDataLine(item);
  if (item.id == 0) LogInfo(u"data-line item not stored\r\n");
  if (item.logtype == 2 || item.logtype == 3) {
    if (item.filestate == kNoFile)
      m_host.Tell(this, QStringLiteral("不能传空文件！"));
    else
      m_uploads.Start(item);
  }
  AppendLine(item);
  return true;
}

void CDataLineDlg::SendInput() {
  const QString text = m_input->toPlainText().trimmed();
  if (text.isEmpty()) {
    AppendNote(QStringLiteral("请输入内容！"));
    m_input->setFocus();
    return;
  }
  DataLineItem item;
  item.logtype = 1;
  item.content = text;
  item.logtime = static_cast<std::int32_t>(m_host.Now());
  const bool accepted = SendItem(item);
  m_input->clear();
  if (accepted) m_host.SendText(item);
}

void CDataLineDlg::ChooseAndSend(bool pictures) {
  const QStringList paths = m_host.ChooseFiles(this, pictures);
  // A single bad path returns before anything is sent: of three files with the second one empty,
  // none goes out. SendItem reads the size again, as a file can change in between.
  for (const QString& path : paths) {
    const QFileInfo file(path);
    if (!file.isFile()) {
      m_host.Tell(this, QStringLiteral("文件不存在！"));
      return;
    }
    if (file.size() == 0) {
      m_host.Tell(this, QStringLiteral("不能传空文件！"));
      return;
    }
  }
  for (const QString& path : paths) {
    DataLineItem item;
    item.logtype = pictures ? 2 : 3;
    item.filename = path;
    item.logtime = static_cast<std::int32_t>(m_host.Now());
    SendItem(item);
  }
}

void CDataLineDlg::ReceiveText(DataLineItem item) {
  // The row id must be known before AppendLine, which records it in m_shownRows.
  item.id = InsertDataLine(item);
  AppendLine(item);
  AcknowledgeReceived(item);
}

void CDataLineDlg::AcknowledgeReceived(const DataLineItem& item) {
  if (item.device != 2 && item.device != 3) return;
  const bool text = item.logtype == 1;
  // Each phone has separate stamps for texts and files: 19 and 15 for device 2, 20 and 16 for
  // device 3.
  const int kind = item.device == 2 ? (text ? 19 : 15) : (text ? 20 : 16);
  const std::int64_t stamp = m_host.LatestStamp(kind);
  // A kind not seen yet starts at 0 in the map. After 500 was reported, a second 500 is skipped
  // and 520 is reported.
  if (stamp <= m_acknowledged[kind]) return;
  m_host.ReportRead(kind, stamp);
  m_acknowledged[kind] = stamp;
}

void CDataLineDlg::ReceiveFile(DataLineItem item) {
  item.filestate = kAnnounced;
  item.id = InsertDataLine(item);
  // Without a stored row the file is dropped, because stopping, resuming and finishing it rely on
  // that row.
  if (item.id == 0) return;
  // Started before the item is shown, so that the view gets the path chosen in the receive folder.
  m_downloads.Start(item);
  AppendLine(item);
  AcknowledgeReceived(item);
}

std::vector<DataLineTransfer> CDataLineDlg::Transfers() const {
  std::vector<DataLineTransfer> transfers = m_uploads.Transfers();
  const std::vector<DataLineTransfer> downloads = m_downloads.Transfers();
  transfers.insert(transfers.end(), downloads.begin(), downloads.end());
  return transfers;
}

void CDataLineDlg::MarkFinished(std::int32_t fileId, bool sending) {
  const auto id = static_cast<std::uint32_t>(fileId);
  if (sending)
    m_uploads.Cancel(id);
  else
    m_downloads.Stop(id);
}

// A running item is left as it is, since its progress messages keep it current. An unknown file id
// changes nothing.
void CDataLineDlg::ShowItemState(std::int32_t fileId) {
  DataLineItem row;
  if (!GetDataLineByFileId(row, static_cast<std::uint32_t>(fileId))) return;
  if (row.filestate == kDone)
    m_view->MarkFileItemFinished(fileId);
  else if (row.filestate != kRunning)
    m_view->SetFileItemState(fileId, 0, false);
}

void CDataLineDlg::StopOrGoOn(std::int32_t fileId, bool goOn) {
  DataLineItem row;
  if (!GetDataLineByFileId(row, static_cast<std::uint32_t>(fileId))) return;
  const auto id = static_cast<std::uint32_t>(fileId);
  // What this computer sent is an upload; what another terminal sent, a download.
  const bool upload = row.device == 1;
  if (!goOn) {
    if (row.filestate != kRunning) return;
    if (upload) {
      m_uploads.Cancel(id);
      // The upload's state is written here, with the byte count last stored; m_downloads.Stop
      // writes its own from the bytes on disk.
      WriteDataLineState(row, kStopped, row.filetransize);
    } else {
      m_downloads.Stop(id);
    }
    return;
  }
  // A finished or running file is not started again, so a repeated click has no effect.
  if (row.filestate == kDone || row.filestate == kRunning) return;
  if (upload)
    m_uploads.Start(row);
  else
    m_downloads.Start(row);
}

void CDataLineDlg::HideItem(std::int32_t fileId) {
  DataLineItem row;
  if (!GetDataLineByFileId(row, static_cast<std::uint32_t>(fileId))) return;
  StopOrGoOn(fileId, false);
  // Read again because stopping may just have written a new state; saving the older copy would put
  // kRunning back.
  if (!GetDataLineByFileId(row, static_cast<std::uint32_t>(fileId))) return;
  // Type 0 is the mark of a hidden item, which AppendLine and SendItem also turn away. The former
  // type is overwritten.
  row.logtype = 0;
  if (!UpdateDataLine(row)) LogInfo(u"data-line item of file %d not hidden\r\n", fileId);
}

LRESULT CDataLineDlg::OnItemAction(WPARAM wParam, LPARAM lParam) {
  StopOrGoOn(static_cast<std::int32_t>(wParam), lParam == 1);
  return 0;
}

// The file id comes in lParam here, while OnItemAction has it in wParam.
LRESULT CDataLineDlg::OnItemDeleted(WPARAM, LPARAM lParam) {
  HideItem(static_cast<std::int32_t>(lParam));
  return 0;
}

LRESULT CDataLineDlg::OnHistoryMore(WPARAM wParam, LPARAM) {
  if (wParam == 0) ShowHistory();
  return 0;
}

LRESULT CDataLineDlg::OnReceiveProgress(WPARAM, LPARAM lParam) {
  // Take() turns lParam into an owning pointer, so the progress object is freed on each way out.
  const std::unique_ptr<TransferProgress> progress = kMsgTransferProgress.Take(lParam);
  if (!progress) return 0;
  m_downloads.OnProgress(progress->fileId, progress->percent);
  if (progress->percent >= 100)
    m_view->MarkFileItemFinished(static_cast<std::int32_t>(progress->fileId));
  return 0;
}

LRESULT CDataLineDlg::OnSendProgress(WPARAM, LPARAM lParam) {
  const std::unique_ptr<TransferProgress> progress = kMsgOfflineSendProgress.Take(lParam);
  if (!progress) return 0;
  // Uploads also need the byte count, because no partial file here tells how far they got.
  m_uploads.OnProgress(progress->fileId, progress->percent, progress->bytesDone);
  if (progress->percent >= 100)
    m_view->MarkFileItemFinished(static_cast<std::int32_t>(progress->fileId));
  return 0;
}

LRESULT CDataLineDlg::OnReceiveFailed(WPARAM, LPARAM lParam) {
  if (const std::unique_ptr<TransferFailure> failure = kMsgOfflineReceiveFailed.Take(lParam))
    m_downloads.OnError(failure->fileId);
  return 0;
}

bool CDataLineDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      Close();
      break;
    case kMaximize:
      if (isMaximized())
        showNormal();
      else
        MaximizeToWorkArea();
      break;
    case kMinimize:
      showMinimized();
      break;
    case kFolderPicture:
    case kFolderLink:
      m_host.OpenFolder(m_folder);
      break;
    case kChooseFiles:
    case kChoosePictures:
      ChooseAndSend(id == kChoosePictures);
      break;
    case kSend:
      SendInput();
      break;
    default:
      break;
  }
  return true;
}

bool CDataLineDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg) != 0) return true;
  // Shift+Enter is passed on, which lets the input take a line break. Plain Enter is consumed, so
  // it sends without adding one.
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) &&
      m_input->hasFocus() && !(msg.modifiers & Qt::ShiftModifier)) {
    SendInput();
    return true;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}
