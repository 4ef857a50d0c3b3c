/*
 * Keeps the visitor sessions and passes changes in them on to the panes, the chat windows and the
 * server. LoadRecentVisitors fills m_sessions from the store; handing a visitor over and
 * announcing again after a re-login work on what that map holds. Pictures go through m_download
 * into files named by visitor id under the user's folder, and a file already there is used without
 * a download. The typing text, quick replies and message times need no session and work on the
 * windows passed in or the current call interfaces.
 */
#include "VisitorOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "ChatDlgCalls.h"
#include "ChatWindows.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "HttpAvatarThread.h"
#include "IncomingEventCalls.h"
#include "MessageText.h"
#include "VisitorDbHelper.h"
#include "VisitorRecords.h"
#include "VisitorRequests.h"

namespace {

constexpr std::uint16_t kWeixinVisitor = 1;

}  // namespace

VisitorOperations::VisitorOperations() {
  // The thread object is created at the first download, so it never exists when SetDownload
  // replaces this function before then. The function captures this, which is one reason the class
  // must not be copied.
  m_download = [this](std::uint32_t id, const QString& address, const QString& path) {
    if (!m_avatarThread) m_avatarThread = std::make_unique<CHttpAvatarThread>();
    m_avatarThread->AddRequest(id, address, path);
  };
}

// Defined here because unique_ptr needs the complete CHttpAvatarThread to delete it, and the
// header only declares that class.
VisitorOperations::~VisitorOperations() = default;

bool VisitorOperations::TransferVisitor(int action, std::int32_t visitorId, QWidget* parent) {
  const auto id = static_cast<std::uint32_t>(visitorId);
  // Closing does not look into m_sessions, so it also works for a visitor not held there. The
  // leading :: picks the free request function instead of this method. Closing visitor 7 sends (0,
  // 0, 7); handing 7 to colleague 12 sends (1, 12, 7).
  if (action == kCloseConversation) {
    ::TransferVisitor(kCloseConversation, 0, id);
    return true;
  }
  if (action != kHandOver) return false;
  const auto visitor = m_sessions.find(visitorId);
  if (visitor == m_sessions.end()) return false;
  const std::int32_t staff = ContactPaneCalls::Current().ChooseVisitorStaff(visitor->second, parent);
  if (staff <= 0) return false;
  ::TransferVisitor(kHandOver, static_cast<std::uint32_t>(staff), id);
  return true;
}

bool VisitorOperations::LoadRecentVisitors(const QString& mainDb, const QString& userFolder,
                                           const std::function<std::int64_t()>& now) {
  VisitorDbHelper store(mainDb);
  if (store.Open() != 0) return false;
  // Must come before the load, which measures its 48 hours by this clock.
  if (now) store.SetClock(now);
  // All sessions lose their details, including those the load does not return; these stay in the
  // map without details.
  for (auto& [id, session] : m_sessions)
    session.details = std::monostate{};
  std::vector<VisitorInfo> loaded;
  if (!store.LoadRecentVisitors(loaded)) return false;
  std::vector<VisitorNotice> notices;
  for (const VisitorInfo& visitor : loaded) {
    m_sessions[visitor.id] = visitor;
    notices.push_back({visitor.id, kLoadedNotice});
    FetchPicture(visitor, userFolder);
  }
  // Applied in one call after the loop, when all loaded visitors are already in m_sessions.
  if (!notices.empty()) IncomingEventCalls::Current().ApplyVisitorNotices(notices);
  return true;
}

namespace {

QString AvatarFolder(const QString& userFolder) {
  return userFolder + QStringLiteral("/avatar");
}

// The file name is the visitor's number: nothing the visitor sends goes into the path.
QString PictureName(std::int32_t visitorId) {
  return QStringLiteral("avatar_%1").arg(visitorId);
}

// For visitor 42 this gives <userFolder>/avatar/avatar_42, without an extension. FetchPicture and
// ReplacePictures must agree on it to find each other's files.
QString PicturePath(const QString& userFolder, std::int32_t visitorId) {
  return AvatarFolder(userFolder) + u'/' + PictureName(visitorId);
}

}  // namespace

// An existing file wins over the address, so a changed picture is only noticed after
// ReplacePictures has deleted the old file. A visitor without an address gets nothing, not even a
// file already there.
void VisitorOperations::FetchPicture(const VisitorInfo& visitor, const QString& userFolder) {
  if (visitor.type != kWeixinVisitor) return;
  const auto* details = std::get_if<VisitorWeixinInfo>(&visitor.details);
  if (!details || details->avatar_url.isEmpty()) return;
  const QString path = PicturePath(userFolder, visitor.id);
  if (QFileInfo::exists(path))
    ContactModelCalls::Current().CacheContactAvatar(visitor.id, path);
  else
    m_download(static_cast<std::uint32_t>(visitor.id), details->avatar_url, path);
}

void VisitorOperations::ReplacePictures(const std::vector<const VisitorInfo*>& visitors,
                                        const QString& userFolder) {
  // Most visitors have no file yet, and deleting a missing file costs a walk of the whole path
  // each (a tenth of applying the details of thousands of visitors): the folder's names are
  // read once, and only the files there are deleted.
  QSet<QString> present;
  bool listed = false;
  for (const VisitorInfo* visitor : visitors) {
    const auto* details = std::get_if<VisitorWeixinInfo>(&visitor->details);
    if (visitor->type != kWeixinVisitor || !details) continue;
    // Read at the first WeChat visitor with details, so a list without one never touches the disk.
    // A missing folder gives no names, and nothing is deleted. Hidden and system files are listed
    // too, so that none is overlooked.
    if (!listed) {
      const QStringList names = QDir(AvatarFolder(userFolder))
                                    .entryList(QDir::Files | QDir::System | QDir::Hidden,
                                               QDir::Unsorted);
      present = QSet<QString>(names.begin(), names.end());
      listed = true;
    }
    const QString path = PicturePath(userFolder, visitor->id);
    // The old file goes before the download is queued; the other way round, the new picture could
    // be the one deleted. A visitor without an address just loses the file.
    if (present.contains(PictureName(visitor->id))) QFile::remove(path);
    if (!details->avatar_url.isEmpty())
      m_download(static_cast<std::uint32_t>(visitor->id), details->avatar_url, path);
  }
}

void VisitorOperations::RefreshAfterRelogin() {
  ForgetPendingTransfers();
  std::vector<VisitorNotice> notices;
  // The ids are copied into notices first, so m_sessions is not being walked while the notices are
  // applied.
  for (const auto& [id, session] : m_sessions)
    notices.push_back({id, kReannouncedNotice});
  if (!notices.empty()) IncomingEventCalls::Current().ApplyVisitorNotices(notices);
}

void VisitorOperations::ShowTyping(const VisitorTyping& typing, const ChatWindows& windows) {
  // No window is opened for typing: without one for this visitor the text is dropped.
  if (const ChatWindowEntry* entry =
          windows.FindSingleChatWindow(static_cast<std::int32_t>(typing.first))) {
    ChatDlgCalls::Current().ShowVisitorTyping(entry->window, MessageToPlainSummary(typing.text));
  }
}

void VisitorOperations::ReloadQuickReplies(const ChatWindows& windows) {
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  std::vector<HWND> visitors;
  for (const ChatWindowEntry& entry : windows.Entries()) {
    if (entry.kind != 0) continue;
    // A window that gives no description is passed over like one that is not a visitor's.
    const auto facts = chat.DescribeChatDlg(entry.window);
    if (facts && facts->isVisitor) visitors.push_back(entry.window);
  }
  if (!visitors.empty()) chat.ReloadQuickReplies(visitors);
}

void VisitorOperations::UpdateMessageTime(std::int32_t senderId, std::int32_t receiverId,
                                          std::uint32_t time) {
  // The visitor can be on either side of the message. When user 3 writes to visitor 42, id 3
  // yields nothing and 42 takes the time. A visitor whose session is closed keeps the new time,
  // but the tree is left alone.
  for (std::int32_t id : {senderId, receiverId}) {
    const std::optional<ContactInfo> visitor =
        ContactModelCalls::Current().SetVisitorMessageTime(id, time);
    if (visitor && visitor->m_bVisitorSessionOpen)
      ContactPaneCalls::Current().UpdateContactInTree(*visitor);
  }
}
