#pragma once
// The main window's visitor operations: the sessions of the visitors the user serves (loaded
// from the visitor store at start, announced again after a re-login), the typing text of a
// visitor shown in its chat window, the quick replies of visitor windows reloaded, and a
// visitor's last-message time kept when a message is stored. UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "VisitorInfo.h"
#include "VisitorNotice.h"
#include "VisitorRecords.h"

class ChatWindows;
class QWidget;
class CHttpAvatarThread;
struct VisitorTyping;

class VisitorOperations {
 public:
  static constexpr std::int32_t kLoadedNotice = 1;
  static constexpr std::int32_t kReannouncedNotice = 3;

  // Queues the download of a visitor's picture (id, address, target file); the default is the
  // avatar thread of the main window.
  using Download = std::function<void(std::uint32_t, const QString&, const QString&)>;
  VisitorOperations();
  ~VisitorOperations();
  VisitorOperations(const VisitorOperations&) = delete;
  VisitorOperations& operator=(const VisitorOperations&) = delete;
  void SetDownload(Download download) { m_download = std::move(download); }

  // The sessions of the visitors by id.
  std::map<std::int32_t, VisitorInfo>& Sessions() { return m_sessions; }
  // States that arrived before their visitor's details, by visitor id; the details take them.
  std::map<std::int32_t, VisitorState>& PendingStates() { return m_pendingStates; }
  // A transfer the user asked for, kept by transaction id until the server answers it.
  struct TransferRequest {
    std::uint32_t transactionId = 0;
    std::uint32_t staffId = 0;
    std::int32_t visitorId = 0;
    std::uint32_t action = 0;  // kCloseConversation or kHandOver
  };
  std::map<std::uint32_t, TransferRequest>& PendingTransfers() { return m_pendingTransfers; }
  // At sign-off and re-login: an answer that never comes holds nothing.
  void ForgetPendingTransfers() { m_pendingTransfers.clear(); }
  // The number of visitors waiting for an agent, as the server last told it.
  std::optional<int> WaitingCount() const { return m_waitingCount; }
  void SetWaitingCount(int count) { m_waitingCount = count; }

  // The pictures of WeChat visitors changed (other visitors are passed over): each one's file
  // in the user's avatar folder is deleted and, when the visitor has an address, its download
  // queued. The folder is read once for all of them.
  void ReplacePictures(const std::vector<const VisitorInfo*>& visitors, const QString& userFolder);

  // Loads the visitors of the last 48 hours from the store into the sessions (their details
  // replaced), fetches or caches each WeChat visitor's picture in the user's avatar folder,
  // and applies them as loaded. False when the store cannot be opened or read. now gives the
  // store's clock (the system clock when empty).
  bool LoadRecentVisitors(const QString& mainDb, const QString& userFolder,
                          const std::function<std::int64_t()>& now = {});
  // Announces every session again after an automatic re-login; transfers still waiting for
  // their answer are forgotten.
  void RefreshAfterRelogin();

  // Actions on a visitor's conversation.
  static constexpr int kCloseConversation = 0;
  static constexpr int kHandOver = 1;
  // Closes the visitor's conversation (request 250 kind 0, staff 0), or hands a visitor of the
  // sessions over: the user chooses the colleague in the transfer dialog over the parent, and
  // request 250 kind 1 goes out for a colleague chosen. A visitor not in the sessions, a cancel
  // or another action sends nothing. Returns whether a request was sent.
  bool TransferVisitor(int action, std::int32_t visitorId, QWidget* parent);

  // Shows a visitor's typing text (as a one-line summary) in its open chat window.
  static void ShowTyping(const VisitorTyping& typing, const ChatWindows& windows);
  // The open visitor windows rebuild their quick replies.
  static void ReloadQuickReplies(const ChatWindows& windows);
  // A one-to-one message was stored at time: each of the two ids that is a cached visitor
  // takes it as its last-message time, and the visitors pane shows an open session anew.
  static void UpdateMessageTime(std::int32_t senderId, std::int32_t receiverId, std::uint32_t time);

 private:
  void FetchPicture(const VisitorInfo& visitor, const QString& userFolder);

  std::map<std::int32_t, VisitorInfo> m_sessions;
  std::map<std::int32_t, VisitorState> m_pendingStates;
  std::map<std::uint32_t, TransferRequest> m_pendingTransfers;
  std::optional<int> m_waitingCount;
  std::unique_ptr<CHttpAvatarThread> m_avatarThread;
  Download m_download;
};
