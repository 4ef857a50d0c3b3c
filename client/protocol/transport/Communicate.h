#pragma once
// The connection to the service. One instance, the main connection (GetMainCommunicate),
// holds the route-server list, the server addresses of the route answer, the account and
// password digest being signed in, the error text of the last failed step and the session
// socket; CTcpCommunicate carries the same connection over TCP. The request builders and the
// dispatcher are static: they use only the process-wide values (SendQueue, LoginKey,
// OwnUserId), never an object's fields.

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "InboundPacket.h"
#include "ServerTable.h"
#include "SignInPackets.h"
#include "SocketEx.h"

struct FriendGroupChange;
struct QuickReplyPhraseRecord;

struct ChatPicture;

class CCommunicate {
 public:
  CCommunicate();
  virtual ~CCommunicate();
  CCommunicate(const CCommunicate&) = delete;
  CCommunicate& operator=(const CCommunicate&) = delete;

  // Fills the route-server list from conf/server.ini [kiv]: "Host0"/"Port0" (optional), then
  // "Host"/"Port", "Host1"/"Port1", ... up to the first empty host. The domain rule applies
  // unless fordebug.ini [debug] resetserver is 1 or applyDomainRule is false.
  void LoadServerList(bool applyDomainRule = true);
  // The route query: true when the server table was filled, else false with the reason in
  // the error text (possibly empty).
  bool QueryRoute(std::uint16_t linkType = 0);

  // Creates the session socket (a datagram socket through the proxy settings).
  virtual bool Connect();
  // Signs in with the requested status (2 online, 1 away); false with the reason in the error
  // text.
  virtual bool Login(std::uint32_t status);
  // Applies a login reply to the process-wide values; false on a refusal.
  bool OnLoginReply(const LoginReply& reply);
  // Sends one packet to the login server; the bytes sent or -1.
  virtual long SendPacket(const std::uint8_t* packet, std::size_t length);
  // Closes the session socket (a receive blocked on it returns at once).
  virtual void Close();
  // Wakes every blocked wait of the route query, the login and the session socket; they fail.
  void Abort();
  // Lets the next run wait again after an Abort.
  void ClearAbort() { m_aborted = false; }

  void SetAccount(const QString& account);
  void SetPasswordHash(const QString& hash);
  QString GetAccount() const;
  QString GetPasswordHash() const;
  QString GetErrorText() const;
  void SetErrorText(const QString& text);
  bool IsLoginAccepted() const { return m_loginAccepted; }

  ServerTable Servers() const;
  void SetServers(const ServerTable& servers);
  std::vector<RouteServer> RouteServers() const;
  void SetRouteServers(std::vector<RouteServer> servers, bool hostZero);
  bool HasHostZero() const { return m_hostZero; }

  CSocketEx& MainSocket() { return m_socket; }
  // Whether a datagram came from the login server (with SOCKS5 the relay reports the source).
  bool IsFromLoginServer(const sockaddr_in& from) const;

  // Request builders (any thread).
  static void Logout();
  static void SendU32(std::uint32_t value, std::uint16_t command);
  static std::size_t SendMultiPart(std::span<const std::uint8_t> data, std::uint16_t command);
  // Contacts and presence: 9, 67, 13, 15 and 11 (a profile record of at most 8,192 bytes;
  // a larger one is refused and logged).
  static void RequestContactList(std::uint32_t since);
  static void RequestContactIds(std::uint32_t since);
  static void RequestPresenceList();
  static void SendPresence(std::uint32_t ownId, std::uint32_t presence);
  static void SendPersonalInfo(std::span<const std::uint8_t> data);
  // Send restrictions, marked contacts, sign-in time window: 57, 59, 61, 63.
  static void RequestSendRestrictions();
  static void RequestFlaggedIds();
  static void RequestTimeWindow();
  static void RequestCmd63();
  // Mail domains (78) and signed-in terminals (94, 96).
  static void RequestMailDomains(std::uint32_t since);
  static void RequestLoginTerminals();
  static void SendLoginManageRequest(std::uint32_t loginId);
  // 278: the digests (32 hex digits) and the protected form of the new password.
  static void ChangePassword(const QString& newDigest, const QString& oldDigest,
                             const QByteArray& protectedPassword);
  // Chat messages (74, or 270 in a visitor conversation): builds the body, queues the upload
  // of every local picture and queues the parts. Kinds 1, 2, 7-9; see ChatRequests.h.
  static void SendChatMessage(std::uint32_t kind, std::uint32_t sender,
                              const std::vector<std::uint32_t>& receivers,
                              const std::map<std::uint32_t, ChatPicture>& pictures,
                              const QByteArray& textUtf8,
                              const std::array<std::uint8_t, 80>& font, std::uint16_t command);
  // A broadcast (17, kind 3) with its pictures embedded (picture id -> file path). False, with
  // a log line, when nothing was queued: a body too large to travel.
  static bool SendBroadcastMessage(std::uint32_t sender, const std::vector<std::uint32_t>& receivers,
                                   const std::map<std::uint32_t, QString>& pictures,
                                   const QByteArray& textUtf8,
                                   const std::array<std::uint8_t, 80>& font);
  // Request 209: the messages after the newest received message id.
  static void RequestMessagesSince(std::int64_t newestId);
  // Public groups (GroupRequests.cpp). The builders that return a transaction number take it
  // from the process-wide counter; invite and remove return 0 and send nothing for an empty
  // list. A text that does not fit its field is sent as an empty field.
  static void RequestPublicGroups(const std::vector<std::uint32_t>& sids, std::uint32_t since);
  static std::uint32_t CreatePublicGroup(std::uint16_t validateType, const QString& name,
                                         const QString& synopsis);
  static std::vector<std::uint8_t> CreateGroupBody(std::uint32_t transactionId,
                                                   std::uint16_t validateType, const QString& name,
                                                   const QString& synopsis);
  static std::uint32_t ModifyGroup(std::uint32_t sid, std::uint16_t validateType,
                                   const QString& name, const QString& synopsis);
  static std::vector<std::uint8_t> ModifyGroupBody(std::uint32_t transactionId, std::uint32_t sid,
                                                   std::uint16_t validateType, const QString& name,
                                                   const QString& synopsis);
  static std::uint32_t DismissGroup(std::uint32_t sid);
  static std::vector<std::uint8_t> DismissGroupBody(std::uint32_t transactionId, std::uint32_t sid);
  static std::uint32_t InviteToGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids);
  static std::uint32_t RemoveFromGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids);
  static std::uint32_t SetGroupMemberLevel(std::uint16_t level, std::uint32_t sid,
                                           std::uint32_t memberId);
  static std::vector<std::uint8_t> SetGroupMemberLevelBody(std::uint32_t transactionId,
                                                           std::uint16_t level, std::uint32_t sid,
                                                           std::uint32_t memberId);
  // The group number of a search text: the text read as a decimal number when it holds
  // digits only, else 0.
  static std::uint32_t GroupSearchNumber(const QString& text);
  static void FindGroup(std::uint32_t transactionId, std::uint32_t groupNumber,
                        const QString& text);
  static void SendJoinGroupRequest(std::uint32_t transactionId, std::uint32_t sid,
                                   const QString& message);
  static void AnswerGroupInvite(std::uint32_t transactionId, std::uint32_t itemId,
                                std::uint16_t answer);
  // Contact groups (CustomGroupRequests.cpp).
  static void RequestCustomGroups(std::uint32_t since);
  // Friends and friend groups (FriendRequests.cpp). The friend requests return the
  // transaction number they used (0 when nothing was sent).
  static void SearchContacts(const std::vector<std::uint32_t>& contactIds);
  static std::uint32_t MoveFriendsToGroup(std::uint32_t groupId,
                                          const std::vector<std::uint32_t>& contactIds);
  static std::uint32_t SendFriendRequest(std::uint32_t contactId, std::uint32_t groupId,
                                         const QString& message);
  static void SendFriendRequestBody(std::uint32_t transactionId, std::uint32_t contactId,
                                    std::uint32_t groupId, const QString& message);
  static std::uint32_t AnswerFriendRequest(std::uint32_t requesterId, std::uint32_t requestId,
                                           std::uint32_t groupId, std::uint16_t answer,
                                           const QString& message);
  static void AnswerFriendRequestBody(std::uint32_t transactionId, std::uint32_t requesterId,
                                      std::uint32_t requestId, std::uint32_t groupId,
                                      std::uint16_t answer, const QString& message);
  static std::uint32_t DeleteFriend(std::uint32_t contactId, std::uint16_t keepFlag);
  static void DeleteFriendBody(std::uint32_t transactionId, std::uint32_t contactId,
                               std::uint16_t keepFlag);
  static void RequestFriendGroups(std::uint32_t since);
  static void AddFriendGroup(std::uint32_t transactionId, const QString& name);
  static void UpdateFriendGroups(std::uint32_t transactionId,
                                 const std::vector<FriendGroupChange>& groups);
  static void DeleteFriendGroup(const std::vector<std::uint32_t>& groupIds,
                                std::uint32_t transactionId);
  static void RequestFriendSync(std::uint32_t since);
  // The do-not-notify list and the personal settings (SettingsRequests.cpp).
  static void SetMessageNoHint(std::uint32_t operation, const std::vector<std::uint32_t>& ids);
  static void SendPersonalSettings(const std::vector<std::uint32_t>& values);
  // Quick replies and public files (ReplyRequests.cpp).
  static void AddMyReply(const QuickReplyPhraseRecord& reply);
  static void ModifyMyReplies(const std::vector<QuickReplyPhraseRecord>& replies);
  static void RequestPrivateReplies(std::uint32_t since);
  static void RequestPublicReplies(std::uint32_t since);
  static void RequestPublicFiles(std::uint32_t since);
  // Multi-person conversations (ConversationRequests.cpp): 21 brings people in (present
  // members, the sender included, then the people brought in); 23 names members who leave.
  static void SendMultiChatInvite(std::uint32_t creatorId, std::uint32_t chatId,
                                  std::span<const std::uint32_t> present,
                                  std::span<const std::uint32_t> added);
  static void SendMultiChatMembers(std::uint32_t creatorId, std::uint32_t chatId,
                                   std::span<const std::uint32_t> ids);
  // Own picture upload (39 small, 127 big), window shake (45) and data-line files (224-226)
  // (NoticeRequests.cpp); read marks (215, ReadMarks.cpp).
  static bool SendAvatarFile(const QString& path, std::uint16_t command);
  static void SendWindowShake(std::uint32_t ownId, std::uint32_t peerId);
  static bool SendDataLineFile(const struct DataLineItem& entry);
  static void SendMessagesRead(std::span<const struct MessageBoxReference> items);
  // Visitors (VisitorRequests.cpp): the waiting count (248), a transfer (250; mode 0 gives
  // the visitor back, 1 hands it to the member), a remark (246), a page of a visitor's stored
  // messages (282; the transaction id taken).
  static void RequestPendingVisitors();
  static void TransferVisitor(std::uint32_t mode, std::uint32_t memberId, std::uint32_t visitorId);
  static void SendStreamBody(std::uint32_t visitorId, const QString& remark);
  static std::uint32_t RequestVisitorMessages(std::uint32_t page, std::uint32_t visitorId);
  static void RequestVisitorMessagesBody(std::uint32_t transactionId, std::uint32_t visitorId,
                                         std::uint32_t page);
  // Runs the handler of a received packet or message; origin 1 from the server, 0 for an own
  // message handed back as not sent.
  static void Dispatch(const InboundPacket& message, int origin);

  // File offers and offline files (TransferRequests.cpp). The offer and notice builders send
  // the base name of the path and its size (0 when the file is gone); they send nothing and
  // return false for an empty path or a name that does not fit the 1024-byte field. The notice
  // builders also refuse a missing file.
  static bool SendFileRequest(const QString& path, std::uint32_t senderId,
                              std::uint32_t receiverId, std::uint32_t fileId);
  static bool SendFileInfo(const QString& path, std::uint32_t senderId, std::uint32_t receiverId,
                           std::uint32_t fileId, std::uint16_t command);
  static void AcceptFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId);
  static void CancelFile(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t fileId);
  static void SwitchToOfflineFile(std::uint32_t senderId, std::uint32_t receiverId,
                                  std::uint32_t fileId);
  static bool SendFileNotice(const std::vector<std::uint32_t>& receiverIds,
                             const std::vector<std::uint32_t>& memberIds, const QString& path,
                             std::uint32_t fileId, std::uint32_t creatorId,
                             std::uint32_t conversationId, std::uint32_t senderId);
  static bool SendOfflineFileNotice(const std::vector<std::uint32_t>& receiverIds,
                                    const std::vector<std::uint32_t>& memberIds,
                                    const QString& path, std::uint32_t fileId,
                                    std::uint32_t creatorId, std::uint32_t conversationId,
                                    std::uint32_t senderId, bool withoutMembers);
  // Folder transfers (TransferRequests.cpp); the folder's base name is sent.
  static bool SendFolderRequest(const QString& folderName, std::uint64_t size,
                                std::uint32_t senderId, std::uint32_t receiverId,
                                std::uint32_t transferId);
  static void AcceptFolder(std::uint32_t senderId, std::uint32_t receiverId,
                           std::uint32_t transferId);
  static void CancelFolder(std::uint32_t senderId, std::uint32_t receiverId,
                           std::uint32_t transferId);
  static bool SendFolderNotice(const QString& folderName, std::uint64_t size,
                               std::uint32_t transferId, std::uint32_t creatorId,
                               std::uint32_t conversationId, std::uint32_t ownId,
                               const std::vector<std::uint32_t>& offeredIds,
                               const std::vector<std::uint32_t>& offlineIds);
  // Remote assistance (TransferRequests.cpp): type 0 asks for help, 1 offers it.
  static void SendRemoteAssistRequest(std::uint16_t type, std::uint32_t ownId,
                                      std::uint32_t peerId);
  static void SendRemoteAssistReply(std::uint32_t code, std::uint32_t ownId, std::uint32_t peerId,
                                    std::uint32_t idHigh, std::uint32_t idLow);
  // Voice calls and meetings (CallRequests.cpp).
  static void SendVoiceInvite(std::uint32_t ownId, std::uint32_t peerId);
  static void SendVoiceControl(std::uint32_t senderId, std::uint32_t receiverId,
                               std::uint32_t code, std::uint32_t parameter,
                               std::uint16_t shortParameter, std::uint32_t callIdLow,
                               std::uint32_t callIdHigh);
  static void SendConferenceRequest(std::uint32_t creatorId, std::uint32_t conversationId,
                                    std::uint16_t value);
  // False (nothing sent) when the password's UTF-8 form is longer than 32 bytes.
  static bool SendConferencePassword(std::uint32_t creatorId, std::uint32_t conversationId,
                                     const QString& password);
  static void CreateConference(std::uint32_t creatorId, std::uint32_t conversationId);
  static void SendConferenceMembers(std::uint32_t creatorId, std::uint32_t conversationId,
                                    const std::vector<std::uint32_t>& firstIds,
                                    const std::vector<std::uint32_t>& secondIds);
  static void JoinConference(std::uint32_t creatorId, std::uint32_t conversationId,
                             std::uint16_t value);
  static void SendConferenceUpdate(std::uint32_t creatorId, std::uint32_t conversationId,
                                   const std::vector<std::uint32_t>& ids);
  static void EndConference(std::uint32_t creatorId, std::uint32_t conversationId,
                            std::uint32_t userId);

  // The main connection.
  static std::shared_ptr<CCommunicate> Main();
  static void SetMain(std::shared_ptr<CCommunicate> communicate);
  static QString GetMainAccount();
  static QString GetMainErrorText();

 protected:
  // Converts account and digest and builds the login request; false (with the text set when
  // there is one) when the disk is full or a text does not convert.
  bool BuildLogin(std::uint32_t status, std::uint16_t clientSource, bool debugSource,
                  std::array<std::uint8_t, kLoginRequestSize>& request);
  bool IsAborted() const { return m_aborted; }

  CSocketEx m_socket;

 private:
  bool OnRouteAnswer(const RouteAnswer& answer, const sockaddr_in& from);
  void QueryVersions(const sockaddr_in& address);
  void PromoteRouteServer(const ServerEndpoint& login);

  mutable std::mutex m_mutex;  // guards the texts and tables below
  ServerTable m_servers;
  QString m_account;
  QString m_passwordHash;
  QString m_errorText;
  std::vector<RouteServer> m_routeServers;
  bool m_hostZero = false;
  std::atomic<bool> m_loginAccepted{false};
  std::atomic<bool> m_aborted{false};
  CSocketEx m_routeSocket;
};
