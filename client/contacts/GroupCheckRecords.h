#pragma once
// The group verification messages the main window keeps for the process: invitations to a
// group (31), requests to join a group the user administers (32), answers to the user's own
// requests (33) and notices that someone joined (34), and their settled forms (35-38). Each
// is the friendlog row it was filed as (VerifyMessage: record id, type, group, operator, request
// key, stamp and four texts). The unread count lives here too and in setup.ini [CheckMsg] Num
// of the user folder. The answers the user gave that wait for the service's result are kept
// here as well, so a result settles its record whether the list is open or not.
//
// The verification list shows copies of the records; every change tells the watcher, and the
// list copies the records again, so an answer always reaches the item of its own request key.
// UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "FriendMainWindowCalls.h"
#include "GroupVerifyFields.h"
#include "VerifyMessage.h"

struct PublicGroupInfo;

class CGroupCheckRecords {
 public:
  static constexpr std::int32_t kInvitation = 31;
  static constexpr std::int32_t kJoinRequest = 32;
  static constexpr std::int32_t kJoinAnswered = 33;
  static constexpr std::int32_t kMemberJoined = 34;
  static constexpr std::int32_t kInvitationSettled = 36;
  static constexpr std::int32_t kJoinRefused = 37;
  static constexpr std::int32_t kJoinApproved = 38;
  static constexpr std::int32_t kOwnJoinRequest = 39;

  const std::vector<VerifyMessage>& Records() const { return m_records; }
  // Told after the records changed (the open list copies them again).
  void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

  // Files a received message of the type (31 invitation, 32 join request, 33 answered
  // request, 34 joined member) in table friendlog and keeps it, counted unread unless quiet
  // (a replay). The user's own join request (32 from ownId) becomes a history row of type 39
  // only; an answered request becomes 34 when the applicant was agreed and is not yet a member
  // of the stored group, leaves no trace when the user's own request was refused, and only
  // settles the request when the user is a member of the group and the applicant one already.
  // A request key and operator kept before are written to the history again but neither kept
  // nor counted. An agreed answer and a joined member settle the group's open invitations and
  // the member's pending requests.
  GroupVerifyFiling File(std::int32_t type, const GroupVerifyFields& fields, std::uint32_t time,
                         bool quiet = false, std::int32_t ownId = 0);
  // Keeps a friend verification message (the contact as partner, the event's type, request
  // id as group, time and text as remark), counts it unread, writes it to friend_request.db
  // and sorts the records newest first. The same contact's event of the same type and time is
  // kept once: false for the repeat (logged).
  bool FileFriendMessage(const FriendVerifyEvent& event);
  // Keeps a record read back from the table (no count, no row written).
  void Keep(const VerifyMessage& record);

  // Newest stamp first.
  void SortByStamp();
  // The first record with the record id takes the type, in memory and in its friendlog row;
  // false when no record has the id or the row was not written.
  bool SetMessageHandled(std::int32_t recordId, std::int32_t type);
  // Applies a result to the record with the request key (result 0 done, 3 already refused, 4
  // already approved; answer 0 approve, 1 refuse), and with result and answer 0 settles the
  // record's whole group for userId (0: nobody's requests). True when the last row write
  // succeeded (false when nothing was written).
  bool HandleCheckResult(std::uint16_t result, std::uint32_t key, std::uint16_t answer,
                         std::uint32_t userId);
  // The user answers the open record (an invitation or a join request) with the id: its answer
  // is awaited from now on, under the id the service knows it by (the group's id for an
  // invitation, the request key for a join request), which is returned. None for a record
  // that is not open or whose answer is awaited already.
  std::optional<std::uint32_t> AwaitAnswer(std::int32_t recordId);
  // The service's result of an awaited answer, carrying the id the answer was sent with: the
  // record answered first with that id is settled as HandleCheckResult settles it, and an
  // accepted invitation (result 0, 1 or 4: the user is a member) becomes 36 with its group.
  // Then the answer is no longer awaited, so a failed one may be given again. A result that
  // no awaited answer carries changes nothing and is logged. True when a row was written.
  bool ApplyAnswerResult(std::uint16_t result, std::uint32_t id, std::uint16_t answer);

  // The user dismissed the request: the first record of the same partner, time, type and
  // group leaves the list and its stored row goes (friend_request.db for friend requests,
  // friendlog for group records, which would come back at the next start otherwise).
  void Dismiss(const VerifyMessage& request);
  // Every request leaves the list and the store.
  void DismissAll();

  int UnreadCount() const { return m_unread; }
  // Read at start: the friend requests of friend_request.db newest first, then the group
  // records of friendlog newest first; the unread count from setup.ini, or the number of
  // records when it holds none.
  void Load();
  // One verification message was read on another terminal: the count goes one down (written);
  // false when it was 0 already.
  bool LowerUnreadCount();
  // The count goes to 0, in memory and in setup.ini (written even when it was 0).
  void ResetUnreadCount();

  // The history's wording of a group verification record: the first and second texts (the
  // operator's and the group's names) and, for an answered request, the answer's verb. Types
  // outside 31-38 give an empty text.
  static QString FormatCheckMessage(const QString& first, const QString& second, std::int32_t type,
                                    const QString& answer);

 private:
  void WriteUnreadCount() const;
  // The id is the group's master or among its members (0 never is).
  static bool IsIdInGroup(const PublicGroupInfo& group, std::int32_t id);
  // Keeps the record and counts it unless quiet or the user's own (39); a repeat of a kept
  // request key and operator is neither kept nor counted.
  GroupVerifyFiling AddGroupVerifyRecord(const VerifyMessage& record, bool quiet);
  void Changed() const;
  // Settles the record (HandleCheckResult's rules, an accepted invitation as well) and, when it
  // was accepted, its whole group for userId; the write of the last row.
  bool Settle(std::vector<VerifyMessage>::iterator record, std::uint16_t result,
              std::uint16_t answer, std::uint32_t userId);

  struct AwaitedAnswer {
    std::uint32_t id;  // as the answer carried it to the service
    std::int32_t recordId;
  };

  std::vector<VerifyMessage> m_records;
  std::vector<AwaitedAnswer> m_awaited;  // in the order the answers went out
  int m_unread = 0;
  std::function<void()> m_changed;
};
