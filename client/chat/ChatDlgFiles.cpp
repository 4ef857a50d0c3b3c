// Sending files and folders from a conversation window: the checks that refuse a send, the
// drop, paste and chooser paths, the file ids, and for each kind of send what goes into the
// lists, which requests go to the service and which upload jobs start.

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <unordered_set>

#include "BCMenu.h"
#include "ChatClock.h"
#include "ChatComposer.h"
#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatFileCards.h"
#include "ChatFileDialogs.h"
#include "ChatFilePage.h"
#include "ChatFileResults.h"
#include "ChatFont.h"
#include "ChatFontBar.h"
#include "ChatGroupTransfers.h"
#include "ChatMembership.h"
#include "ChatParticipants.h"
#include "ChatPromptDialogs.h"
#include "ChatRequests.h"
#include "ChatSendRight.h"
#include "ChatVisitorReplies.h"
#include "ContactDirectory.h"
#include "FileControl.h"
#include "FileIdCounter.h"
#include "FileItemCard.h"
#include "FileLogStatements.h"
#include "Log.h"
#include "MessageFont.h"
#include "NoticeLine.h"
#include "OfflineUploadList.h"
#include "OutgoingTransferTasks.h"
#include "RichEditCtrlEx.h"
#include "SendPermission.h"
#include "SessionReady.h"
#include "SignInValues.h"
#include "TransferEngine.h"
#include "TransferList.h"
#include "TransferRequests.h"
#include "TransferSize.h"
#include "TransferTree.h"
#include "Wnd.h"

namespace {

constexpr std::int32_t kSendingDisabled = 4;
// This is 8 times 1024 cubed. SendFolder refuses only what is larger, so a folder of exactly this
// size still passes.
constexpr std::int64_t kMaxFolderBytes = 8'589'934'592;

// The lookup's own answer is not used. Callers read the outcome from the record, as CanSendFiles
// does when it takes an m_nId of -1 for no contact.
ContactInfo Contact(std::uint32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(static_cast<std::int32_t>(id), info, true);
  return info;
}

// The total of the folder's files, depth first; symbolic links are not followed.
std::int64_t FolderSize(const QString& path) {
  // Hidden and system files count too. A folder that holds only empty files or empty folders adds
  // up to 0, and SendFolder treats it as empty.
  std::int64_t total = 0;
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}

QString FileCaption(const QString& path, std::int64_t size) {
  return QStringLiteral("%1(%2)").arg(PathBaseName(path), FormatTransferSize(size));
}

QString JoinIds(const std::vector<std::uint32_t>& ids) {
  // Ids are written as signed numbers, the form the log's other columns use: 5 and 4294967295
  // become "5,-1". An empty list gives an empty text.
  QStringList parts;
  for (std::uint32_t id : ids)
    parts << QString::number(static_cast<std::int32_t>(id));
  return parts.join(u',');
}

// The line of the file list for a file or folder the user sends to the peer.
std::unique_ptr<FileTransferItem> OutgoingItem(std::uint32_t own, std::uint32_t peer,
                                               std::uint32_t id, std::int64_t size,
                                               const QString& path) {
  // Only what all kinds of send share is filled in here. The callers add the icon, the folder and
  // offline marks and the running state before they hand the record to the cards.
  auto record = std::make_unique<FileTransferItem>();
  record->fileId = id;
  record->path = path;
  record->fileName = PathBaseName(path);
  record->size = size;
  record->outgoing = 1;
  record->senderId = own;
  record->receiverId = peer;
  return record;
}

// Hands the file to the offline-file server for the receivers.
void StartOfflineUpload(std::uint32_t own, std::uint32_t id, std::int64_t size, const QString& path,
                        std::vector<std::uint32_t> receivers) {
  // The job is shared between the upload list and the transfer engine, so it lives as long as
  // either holds it. It joins the list before the engine starts, so the list already knows it when
  // the upload begins.
  auto job = std::make_shared<SessionRecord>();
  job->ownId = own;
  job->fileId = id;
  job->path = path;
  job->size = static_cast<std::uint64_t>(size);
  job->receivers = std::move(receivers);
  job->kind = 1;
  job->computeMd5 = true;
  GetOfflineUploadList().Add(job);
  TransferEngine::Current().StartOfflineSend(job);
}

// The file log's row of a file or folder sent to the partners.
FileLogRow SentFileRow(std::uint32_t own, const std::vector<std::uint32_t>& partners,
                       std::uint32_t id, std::int64_t size, const QString& path) {
  FileLogRow row;
  row.sender = static_cast<std::int32_t>(own);
  row.partner = JoinIds(partners);
  row.type = 1;
  row.fileId = id;
  // The log keeps the whole path here, not just the base name shown in captions.
  row.fileName = path;
  row.fileSize = size;
  row.logTime = ChatClock::Now();
  return row;
}

// Tells each member who was offline that the file or folder named in the text was not received.
void TellOfflineMembers(std::uint32_t own, const std::array<std::uint8_t, MessageFont::kSize>& font,
                        const std::vector<std::uint32_t>& ids, const QString& text) {
  // The text is encoded once, and then each person gets a separate message addressed to that one
  // id. An empty list sends nothing.
  const QByteArray body = text.toUtf8();
  for (std::uint32_t id : ids)
    ::SendChatMessage(1, own, {id}, {}, body, font, 74);
}

// Every member of the conversation, none of them answered yet.
std::vector<std::pair<std::int32_t, std::int32_t>> UnansweredMembers(
    const std::vector<std::int32_t>& members) {
  // Each pair is a member's id and an answer, where 0 means none yet.
  std::vector<std::pair<std::int32_t, std::int32_t>> result;
  for (std::int32_t id : members)
    result.emplace_back(id, 0);
  return result;
}

}  // namespace

// Ids follow the clock but do not fall back behind one already taken. With the clock at 1000, a
// counter of 990 gives 1000, and a counter of 1005 gives 1006. Nothing is reserved here; that
// happens in TakeFileId.
std::int64_t CChatDlg::FileIdBatchStart(int offset) {
  const std::int64_t now = ChatClock::Now() + offset;
  const auto counter = static_cast<std::int64_t>(FileIdCounter::Value());
  return counter >= now ? counter + 1 : now;
}

// Raises the counter to the id taken and does not lower it. From a start of 1000, indexes 0, 1 and
// 3 give 1000, 1001 and 1003, and the next batch begins at 1004 or later. The counter keeps the
// full number, while the caller gets its low 32 bits.
std::uint32_t CChatDlg::TakeFileId(std::int64_t batchStart, int index) {
  const std::int64_t id = batchStart + index;
  if (static_cast<std::uint64_t>(id) > FileIdCounter::Value())
    FileIdCounter::Set(static_cast<std::uint64_t>(id));
  return static_cast<std::uint32_t>(id);
}

// The checks run from the conversation itself to the account, the sign-in, the members and at last
// who is online. Several of them show a notice or a prompt, so this is called once for each
// attempt, and a caller that gets false just stops.
bool CChatDlg::CanSendFiles() {
  if (!m_visitorReplies->Replyable()) return false;
  const std::int32_t visitorType = m_chat.VisitorType();
  if (m_chat.Kind() == ChatKind::Visitor && (visitorType == 1 || visitorType == 2)) {
    AppendNotice(QStringLiteral("不支持向微信用户、移动网站用户发文件！\r\n"));
    return false;
  }
  if (LoginResultCode.load() == kSendingDisabled) {
    AppendNotice(QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！\r\n"));
    return false;
  }
  ChatPromptDialogs prompts(this);
  if (!SignedIn()) {
    prompts.Ask(QStringLiteral("您还未登录！"), QStringLiteral("提示"), 1);
    return false;
  }
  // A conversation the user has left refuses without a word.
  if (m_chat.State().left) return false;
  const std::vector<ContactInfo> records = m_participants->Records();
  // Fewer than two records means there is nobody to send to, so the user is offered to invite
  // someone instead.
  if (records.size() < 2) {
    m_membership->OfferInvitation(2);
    return false;
  }
  // With a ready session, files can go through the offline server, so it does not matter who is
  // online. The checks below are only for sending without it.
  if (IsSessionReady()) return true;
  if (!ChatSizes::IsGroupKind(m_chat.Kind())) {
    const ContactInfo peer = Contact(static_cast<std::uint32_t>(m_chat.PeerId()));
    if (peer.m_nId == -1) return false;
    // Only m_nState counts here. A peer with a phone state alone is treated as not online.
    if (peer.m_nState != 0) return true;
    prompts.Ask(QStringLiteral("对方不在线，不能发送！"), QStringLiteral("提示"), 1);
    return false;
  }
  // One other member online is enough for the whole group to pass.
  for (const ContactInfo& c : records)
    if (c.m_nId != m_chat.OwnId() && c.m_nState != 0) return true;
  prompts.Ask(QStringLiteral("聊天室中没有其他在线成员，不能发送！"), QStringLiteral("提示"), 2);
  return false;
}

// True when the send may go on; the barred receivers are named in a notice and left out.
static bool SendRightAllows(CChatDlg& window, bool& anyAllowed) {
  // The flag and the answer are the same value. Callers start the flag at false, so it reads false
  // as well when CanSendFiles has already refused and this was not reached.
  anyAllowed = !window.Composer().SendRight().Barred(true);
  return anyAllowed;
}

void CChatDlg::OnDropFiles(const QStringList& paths) {
  bool any = false;
  // The right to send is looked at only after the general checks pass, so one attempt does not
  // bring both kinds of refusal. The cursor then goes back to the input.
  if (!CanSendFiles() || !SendRightAllows(*this, any)) {
    if (!any && m_input) m_input->setFocus();
    return;
  }
  // A drop usually starts in another program's window, so this one is brought to the front before
  // anything is sent.
  raise();
  activateWindow();
  SendDroppedPaths(paths);
}

// A visitor whose type is neither 3 nor 4 gives 1 at once, with no notice. Every other outcome
// gives 0, whether the files were sent, the send was refused or there were no paths.
int CChatDlg::OnPasteFiles(const QStringList& paths) {
  const std::int32_t visitorType = m_chat.VisitorType();
  if (m_chat.Kind() == ChatKind::Visitor && visitorType != 3 && visitorType != 4) return 1;
  bool any = false;
  if (!CanSendFiles() || !SendRightAllows(*this, any)) {
    if (!any && m_input) m_input->setFocus();
    return 0;
  }
  if (paths.isEmpty()) return 0;
  SendDroppedPaths(paths);
  return 0;
}

LRESULT CChatDlg::OnPasteFilesMessage(WPARAM, LPARAM) {
  // The message carries no paths, so they are read from the clipboard. Addresses that are not
  // local files are left out.
  QStringList paths;
  if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return OnPasteFiles(paths);
}

void CChatDlg::SendDroppedPaths(const QStringList& paths) {
  QStringList files;
  QStringList folders;
  // A path that does not exist is not a folder, so it lands among the files, where the check below
  // turns it away.
  for (const QString& path : paths)
    (QFileInfo(path).isDir() ? folders : files) << path;
  // One start serves all the files, and each id is that start plus the file's position. A file
  // that is skipped leaves its number unused.
  const std::int64_t start = FileIdBatchStart();
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  bool sent = false;
  for (int i = 0; i < files.size(); ++i) {
    const QFileInfo info(files[i]);
    // A bad file is named in a notice and the rest still go, unlike ChooseFilesAndSend, where one
    // bad file stops them all.
    if (!info.isFile() || info.size() == 0) {
      AppendNotice(QStringLiteral("“%1”文件为空，无法发送\r\n").arg(PathBaseName(files[i])));
      continue;
    }
    const std::uint32_t id = TakeFileId(start, i);
    group ? SendMultiFile(info.size(), id, files[i], false)
          : SendSingleFile(info.size(), id, files[i]);
    sent = true;
  }
  for (const QString& folder : folders) {
    // A folder takes the number after the counter's present value, since the files have already
    // moved it. After files 1000 to 1002, the first folder gets 1003 and the next 1004, even if
    // the first is refused.
    const std::uint32_t id = TakeFileId(static_cast<std::int64_t>(FileIdCounter::Value()), 1);
    if (SendFolder(id, folder, true)) sent = true;
  }
  // The file page opens once, and only when at least one file or folder was handed on.
  if (sent) m_filePage->Show();
}

void CChatDlg::SendFileList(const std::vector<QString>& files,
                            const std::vector<QString>& folders) {
  bool any = false;
  if (!SendRightAllows(*this, any)) return;
  const std::int64_t start = FileIdBatchStart(1);
  // Only the first file may report that the peer is not online, so a long list does not repeat the
  // same line. The notice about an empty file still appears for each one.
  bool tell = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SendFile(TakeFileId(start, static_cast<int>(i)), files[i], tell);
    tell = false;
  }
  // The flag goes into each folder as its leave to show refusals and comes back as whether that
  // folder was sent. With no files and two folders refused for the same reason, the first says why
  // and the second stays quiet.
  bool shown = files.empty();
  for (const QString& folder : folders) {
    const std::uint32_t id = TakeFileId(static_cast<std::int64_t>(FileIdCounter::Value()), 1);
    shown = SendFolder(id, folder, shown);
  }
}

void CChatDlg::ShowSendFileMenu() {
  const std::int32_t visitorType = m_chat.VisitorType();
  // Visitors of types 3 and 4 get files only through the offline server, so there is no choice to
  // offer and the menu is skipped.
  if (m_chat.Kind() == ChatKind::Visitor && (visitorType == 3 || visitorType == 4)) {
    ChooseAndSendOfflineFiles();
    return;
  }
  CExControl* button = Element(ChatElement::kSendFile);
  if (!button) return;
  const QRect rect = button->ClientRect();
  const QPoint cursor = mapFromGlobal(QCursor::pos());
  // The button has two parts: its right edge opens the menu, and the rest sends files directly.
  // With a rectangle from 0 to 59, a cursor at x 45 or beyond opens the menu and one at 44 goes to
  // the chooser. A cursor outside the button, as when it is worked by the keyboard, also goes to
  // the chooser.
  if (cursor.x() < rect.right() - 14 || !rect.contains(cursor)) {
    ChooseAndSendFiles();
    return;
  }
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("发送文件"), 0, 40015);
  menu.MenuIconMap[40015] = 17;
  menu.AppendODMenu(QStringLiteral("发送离线文件"), 0, 40035);
  // Folders are not offered for a visitor, because SendFolder refuses them there.
  if (m_chat.Kind() != ChatKind::Visitor) {
    menu.AppendODMenu(QStringLiteral("发送文件夹"), 0, 40016);
    menu.MenuIconMap[40016] = 28;
  }
  const QPoint at = mapToGlobal(rect.bottomLeft() + QPoint(0, 3));
  // The file list owns the menu, so the choice comes back here and is not posted too.
  switch (TrackSkinPopupMenuAt(at.x(), at.y(), m_filePage->FileList(), &menu)) {
    case 40015:
      ChooseAndSendFiles();
      break;
    case 40035:
      ChooseAndSendOfflineFiles();
      break;
    case 40016:
      ChooseAndSendFolder();
      break;
    default:
      break;
  }
}

void CChatDlg::ChooseAndSendFiles() {
  ChooseFilesAndSend(false);
}

void CChatDlg::ChooseAndSendOfflineFiles() {
  ChooseFilesAndSend(true);
}

void CChatDlg::ChooseFilesAndSend(bool offline) {
  // The flag stops a second chooser from being opened while the first one is on screen, since its
  // dialog can let the window go on handling clicks. It is set just around the dialog and shared
  // with the folder chooser.
  if (m_choosingFiles || !CanSendFiles()) return;
  // Offline sending depends on the server, so without a ready session the command ends quietly.
  if (offline && !IsSessionReady()) return;
  bool any = false;
  if (!SendRightAllows(*this, any)) {
    if (m_input) m_input->setFocus();
    return;
  }
  m_choosingFiles = true;
  const QStringList chosen = ChatFileDialogs::Current().ChooseFiles(this);
  m_choosingFiles = false;
  ChatPromptDialogs prompts(this);
  // All files are checked before the first is sent. If one of three is missing or empty, the user
  // is told and none of the three goes out.
  for (const QString& path : chosen) {
    const QFileInfo info(path);
    if (!info.isFile()) {
      prompts.Ask(QStringLiteral("文件不存在！"), QStringLiteral("提示"), 1);
      if (m_input) m_input->setFocus();
      return;
    }
    if (info.size() == 0) {
      prompts.Ask(QStringLiteral("不能传空文件！"), QStringLiteral("提示"), 1);
      if (m_input) m_input->setFocus();
      return;
    }
  }
  const std::int64_t start = FileIdBatchStart();
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  for (int i = 0; i < chosen.size(); ++i) {
    // The size is read again for the send itself, as the loop above only checked it.
    const std::int64_t size = QFileInfo(chosen[i]).size();
    const std::uint32_t id = TakeFileId(start, i);
    if (group) {
      SendMultiFile(size, id, chosen[i], offline);
    } else if (offline) {
      SendSingleOfflineFile(size, id, chosen[i]);
    } else {
      SendSingleFile(size, id, chosen[i]);
    }
  }
  // A cancelled chooser gives an empty list: both loops pass over it, the page stays as it was and
  // only the input gets the cursor back.
  if (!chosen.isEmpty()) m_filePage->Show();
  if (m_input) m_input->setFocus();
}

void CChatDlg::ChooseAndSendFolder() {
  if (m_choosingFiles || !CanSendFiles()) return;
  bool any = false;
  if (!SendRightAllows(*this, any)) return;
  m_choosingFiles = true;
  const QString chosen =
      ChatFileDialogs::Current().ChooseFolder(this, QStringLiteral("请选择您要发送的文件夹"));
  m_choosingFiles = false;
  if (chosen.isEmpty()) return;
  // The folder was chosen by hand, so any refusal is shown.
  SendFolder(TakeFileId(FileIdBatchStart(1), 0), chosen, true);
}

// The caller has already taken the id. Without a ready session, a single peer must be online,
// while a group is not checked here because SendMultiFile sorts its members itself. True means the
// file was handed to its send method, not that the other side has it.
bool CChatDlg::SendFile(std::uint32_t fileId, const QString& path, bool showRefusals) {
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  if (!IsSessionReady() && !group) {
    const ContactInfo peer = Contact(static_cast<std::uint32_t>(m_chat.PeerId()));
    if (peer.m_nState == 0) {
      if (showRefusals) AppendNotice(QStringLiteral("对方不在线，不能发送！\r\n"));
      return false;
    }
  }
  const QFileInfo info(path);
  if (!info.isFile() || info.size() == 0) {
    AppendNotice(QStringLiteral("“%1”文件为空，无法发送\r\n").arg(PathBaseName(path)));
    return false;
  }
  group ? SendMultiFile(info.size(), fileId, path, false)
        : SendSingleFile(info.size(), fileId, path);
  m_filePage->Show();
  return true;
}

// Folders have no offline route, so someone must be at a computer even when the session is ready.
// showRefusals covers the refusals about presence and the root folder; the notices about size are
// always shown.
bool CChatDlg::SendFolder(std::uint32_t folderId, const QString& path, bool showRefusals) {
  if (m_chat.Kind() == ChatKind::Visitor) return false;
  const bool group = ChatSizes::IsGroupKind(m_chat.Kind());
  if (group) {
    bool online = false;
    for (const ContactInfo& c : m_participants->Records())
      if (c.m_nId != m_chat.OwnId() && c.m_nState != 0) online = true;
    if (!online) {
      if (showRefusals)
        AppendNotice(QStringLiteral("由于目前没有电脑在线成员，不能发送文件夹！\r\n"));
      return false;
    }
  } else {
    const ContactInfo peer = Contact(static_cast<std::uint32_t>(m_chat.PeerId()));
    if (peer.m_nState == 0) {
      if (showRefusals) {
        // The peer's phone state picks the wording: signed in on a phone only, or not online at
        // all.
        AppendNotice(peer.m_nPhoneState != 0
                         ? QStringLiteral("对方用手机登录，不能接收文件夹！\r\n")
                         : QStringLiteral("对方不在线，不能发送文件夹！\r\n"));
      }
      return false;
    }
  }
  // cleanPath drops a trailing slash, so "/data/docs/" becomes "/data/docs" and its last part can
  // be used as the name. The root stays "/" and is refused.
  const QString folder = QDir::cleanPath(path);
  if (folder == u"/" || folder.isEmpty()) {
    if (showRefusals) AppendNotice(QStringLiteral("不支持根目录发送，请重新选择文件夹！\r\n"));
    return false;
  }
  // The whole tree is walked to add up the size, so this comes after the cheaper checks.
  const std::int64_t size = FolderSize(folder);
  if (size > kMaxFolderBytes) {
    AppendNotice(QStringLiteral("“%1”文件夹超过8G，无法发送\r\n").arg(PathBaseName(folder)));
    return false;
  }
  if (size == 0) {
    AppendNotice(QStringLiteral("“%1”文件夹为空，无法发送\r\n").arg(PathBaseName(folder)));
    return false;
  }
  group ? SendMultiFolder(size, folderId, folder) : SendSingleFolder(size, folderId, folder);
  m_filePage->Show();
  return true;
}

void CChatDlg::SendSingleFile(std::int64_t size, std::uint32_t fileId, const QString& path) {
  const std::uint32_t own = OwnId();
  const auto peerId = static_cast<std::uint32_t>(m_chat.PeerId());
  const std::int32_t visitorType = m_chat.VisitorType();
  const bool appVisitor =
      m_chat.Kind() == ChatKind::Visitor && (visitorType == 3 || visitorType == 4);
  // With a ready session, a file for a peer who is not online, or for an app visitor, becomes an
  // offline send with the same id. Without a session it goes on as a direct request.
  if (IsSessionReady()) {
    const ContactInfo peer = Contact(peerId);
    // This is only a hint for a peer who is on both computer and phone. The file still goes
    // directly.
    if ((peer.m_nState == 1 || peer.m_nState == 2) && peer.m_nPhoneState == 2 &&
        m_chat.State().created)
      ShowNoShakeTip(QStringLiteral("对方手机电脑同时在线，可选择发送离线文件给手机。"));
    if (peer.m_nState == 0 || appVisitor) {
      SendSingleOfflineFile(size, fileId, path);
      return;
    }
  }
  // The request comes first: when it fails, no task and no card are made, so the list does not
  // show a file the peer was never offered.
  if (!SendFileRequest(path, own, peerId, fileId)) {
    AppendNotice(QStringLiteral("“%1”文件为空，无法发送\r\n").arg(PathBaseName(path)));
    return;
  }
  GetFileTransferList().Add(NewFileTask(own, peerId, fileId, size, path));
  auto record = OutgoingItem(own, peerId, fileId, size, path);
  record->icon = FileTypeIcon(path);
  m_fileCards->InsertFileItem(std::move(record));
  // From here on, the participants' menu no longer offers to remove someone, since
  // ParticipantMenuHere reads this flag.
  m_chat.State().noTransferYet = false;
}

void CChatDlg::SendSingleOfflineFile(std::int64_t size, std::uint32_t fileId, const QString& path) {
  // Checked here as well as in the chooser path, because SendSingleFile also leads here.
  if (!IsSessionReady()) {
    ChatPromptDialogs(this).Ask(QStringLiteral("离线文件传输服务器不存在！"),
                                QStringLiteral("提示"), 0);
    return;
  }
  const std::uint32_t own = OwnId();
  const auto peerId = static_cast<std::uint32_t>(m_chat.PeerId());
  GetFileTransferList().Add(NewFileTask(own, peerId, fileId, size, path));
  auto record = OutgoingItem(own, peerId, fileId, size, path);
  // An offline send waits for nobody to accept, so its card starts as running. The task and the
  // card are in place before the upload starts.
  record->state = FileItemState::kRunning;
  record->offline = 1;
  record->icon = FileTypeIcon(path);
  m_fileCards->InsertFileItem(std::move(record));
  m_chat.State().noTransferYet = false;
  StartOfflineUpload(own, fileId, size, path, {peerId});
}

HTREEITEM CChatDlg::AddTransferFile(std::uint32_t fileId, std::int64_t size, const QString& path,
                                    bool folder) {
  m_chat.State().noTransferYet = false;
  MultiFileNode root;
  root.fileId = fileId;
  root.size = size;
  root.path = path;
  root.isFolder = folder ? 1 : 0;
  // The name of the group for members who are not online tells what happens to them: a file with a
  // ready session is sent offline, while a folder, or a file without a session, is marked as not
  // sent.
  const QString offlineGroup =
      !folder && IsSessionReady() ? QStringLiteral("发送离线文件") : QStringLiteral("未发送");
  return m_filePage->TransferTree()->AddFile(root, FileCaption(path, size), offlineGroup);
}

// Puts each permitted member under the root and gives back the ids, those online first and the
// others second. With one member online and one not, each list gets one id. With allOffline set,
// both go to the second list and the first is empty.
std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> CChatDlg::AddTreeReceivers(
    HTREEITEM root, bool allOffline) {
  // Only the members the service lets the user send files to.
  const std::vector<std::int32_t> permitted = CheckSendPermission(m_chat.Members(), true).allowed;
  const std::unordered_set<std::int32_t> allowed(permitted.begin(), permitted.end());
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> receivers;
  for (const ContactInfo& member : m_participants->Records()) {
    if (member.m_nId == m_chat.OwnId()) continue;
    if (!allowed.contains(member.m_nId)) continue;
    const auto id = static_cast<std::uint32_t>(member.m_nId);
    // Presence means a computer here: a member with only a phone state goes to the offline group.
    const bool isOnline = member.m_nState != 0 && !allOffline;
    m_filePage->TransferTree()->AddReceiver(
        m_filePage->TransferTree()->Group(
            root, isOnline ? TransferGroup::kWaiting : TransferGroup::kOffline),
        member.m_strName, isOnline ? TransferImage::kOnline : TransferImage::kOffline, id);
    (isOnline ? receivers.first : receivers.second).push_back(id);
  }
  return receivers;
}

// The members are split in two: those online get a request, and the rest get an offline upload or,
// without a session, only a message that they missed the file. The tree has to exist, so without
// it nothing is sent.
void CChatDlg::SendMultiFile(std::int64_t size, std::uint32_t fileId, const QString& path,
                             bool offline) {
  if (!m_filePage->TransferTree()) return;
  const std::uint32_t own = OwnId();
  const bool serverKnown = IsSessionReady();
  const HTREEITEM root = AddTransferFile(fileId, size, path, false);
  const QString caption = FileCaption(path, size);
  auto [online, offlineIds] = AddTreeReceivers(root, offline);
  // Each online member gets a separate task, all with the same file id, so each transfer can run
  // and end independently.
  for (std::uint32_t id : online)
    GetFileTransferList().Add(InConversation(NewFileTask(own, id, fileId, size, path), m_chat));
  if (!serverKnown) {
    TellOfflineMembers(
        own, FontRecordOf(m_fontBar->Font(), false).ToBytes(), offlineIds,
        QStringLiteral("对方发送“%1”文件给您，您当时电脑未在线，未接收").arg(caption));
  }
  // A single notice covers all online members and also carries the member list and the
  // conversation's two ids.
  if (!online.empty()) {
    SendFileNotice(online, m_groupTransfers->MemberListWithOwn(), path, fileId,
                   static_cast<std::uint32_t>(m_chat.CreatorId()),
                   static_cast<std::uint32_t>(m_chat.ChatId()), own);
  }
  std::int32_t rowId = 0;
  // A row is written only when something really goes out: to members online, or through the
  // server. With a session the row names all members, and without one only those online. A row id
  // of 0 means there is none.
  if ((!online.empty() && !offline) || serverKnown) {
    std::vector<std::uint32_t> partners;
    if (serverKnown) {
      for (std::int32_t id : m_chat.Members())
        partners.push_back(static_cast<std::uint32_t>(id));
    } else {
      partners = online;
    }
    rowId = InsertFileLog(SentFileRow(own, partners, fileId, size, path));
  }
  if (serverKnown && !offlineIds.empty()) {
    // One upload serves all offline members, so it has one task with receiver 0 in place of a task
    // for each. The receivers are then recorded under the file id.
    GetFileTransferList().Add(InConversation(NewFileTask(own, 0, fileId, size, path), m_chat));
    StartOfflineUpload(own, fileId, size, path, offlineIds);
    m_groupTransfers->AddOfflineReceivers(fileId, offlineIds);
  }
  m_groupTransfers->RefreshAllFileGroups();
  // Results are collected against the log row, so without a row there is nothing to follow. Every
  // member starts as not having answered.
  if (rowId != 0) m_fileResults->Add(fileId, rowId, caption, UnansweredMembers(m_chat.Members()));
}

void CChatDlg::SendSingleFolder(std::int64_t size, std::uint32_t folderId, const QString& path) {
  const std::uint32_t own = OwnId();
  const auto peerId = static_cast<std::uint32_t>(m_chat.PeerId());
  // A folder cannot wait on the server, so a peer who is not online ends the send before a request
  // is made.
  if (Contact(peerId).m_nState == 0) return;
  if (!SendFolderRequest(path, size, own, peerId, folderId)) return;
  GetFolderTransferList().Add(NewFolderTask(own, peerId, folderId, size, path));
  auto record = OutgoingItem(own, peerId, folderId, size, path);
  record->isFolder = 1;
  m_fileCards->InsertFileItem(std::move(record));
  m_chat.State().noTransferYet = false;
}

void CChatDlg::SendMultiFolder(std::int64_t size, std::uint32_t folderId, const QString& path) {
  if (!m_filePage->TransferTree()) return;
  const std::uint32_t own = OwnId();
  const HTREEITEM root = AddTransferFile(folderId, size, path, true);
  const QString caption = FileCaption(path, size);
  // Members who are not online are kept apart even when the session is ready, because their part
  // ends with the message below and no upload follows.
  auto [online, offlineIds] = AddTreeReceivers(root, false);
  for (std::uint32_t id : online)
    GetFolderTransferList().Add(
        InConversation(NewFolderTask(own, id, folderId, size, path), m_chat));
  TellOfflineMembers(
      own, FontRecordOf(m_fontBar->Font(), false).ToBytes(), offlineIds,
      QStringLiteral("对方发送“%1”文件夹给您，您当时电脑未在线，未接收").arg(caption));
  std::int32_t rowId = 0;
  if (!online.empty()) {
    // The notice goes out once for all online members and names those who missed the folder too.
    // With nobody online there is neither a notice nor a log row, and so no results to collect.
    SendFolderNotice(path, static_cast<std::uint64_t>(size), folderId,
                     static_cast<std::uint32_t>(m_chat.CreatorId()),
                     static_cast<std::uint32_t>(m_chat.ChatId()), own, online, offlineIds);
    rowId = InsertFileLog(SentFileRow(own, online, folderId, size, path));
  }
  m_groupTransfers->RefreshAllFileGroups();
  // The added character sets a folder's caption apart from a file's, which SendMultiFile passes
  // unchanged.
  if (rowId != 0)
    m_fileResults->Add(folderId, rowId, QStringLiteral("夹") + caption,
                       UnansweredMembers(m_chat.Members()));
}

void CChatDlg::dragEnterEvent(QDragEnterEvent* event) {
  // Every window takes the drop; one that cannot send files says why when it lands.
  const QMimeData* data = event->mimeData();
  // A drag that carries no addresses, such as plain text, is not accepted here.
  if (data && data->hasUrls()) event->acceptProposedAction();
}

void CChatDlg::dropEvent(QDropEvent* event) {
  QStringList paths;
  if (const QMimeData* data = event->mimeData()) {
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  // Addresses that are not local files have been left out by now. If none remain, the drop ends
  // without any notice.
  if (!paths.isEmpty()) OnDropFiles(paths);
}
