/*
 * Turns the work of the incoming-event handling into lines of text and does none of it. Work
 * arrives by two paths: direct calls reach the overrides, and window messages reach the handlers
 * that the constructor puts into m_routes. Both paths end in the private Record, which hands the
 * line to CallRecorder under the name "incoming events". The wording of a line is its result, so
 * whoever compares recorded lines depends on the exact text.
 */
#pragma once
// The recording stand-in of the incoming-event handling and the message box (CallRecorder.h):
// the calls of the main window and of the connection's routines, and the messages the event
// handling takes (routed to it while it lives).

#include <QStringList>

#include "CallRecorder.h"
#include "IncomingEventCalls.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"
#include "ServerNotices.h"

class IncomingEventStandIn final : public IncomingEventCalls {
 public:
  IncomingEventStandIn() {
    m_routes.On(kMsgReceivedMessage, [](WPARAM, std::unique_ptr<ReceivedMessage> message) {
      // Reads through message without testing it, so the handler must be given a record. The
      // sender is filled in last, so a "%1" inside it stays as it is.
      Record(QStringLiteral("show a message of kind %1 from %2")
                 .arg(message->kind)
                 .arg(message->sender));
    });
    m_routes.On(kMsgUnsentMessage, [](WPARAM code, std::unique_ptr<ReceivedMessage>) {
      Record(QStringLiteral("report an undelivered message (%1)").arg(code));
    });
    m_routes.On(kMsgMultiChatJoined, [](WPARAM, std::unique_ptr<MultiChatInviteRecord>) {
      Record(u"open the conversation the user was added to");
    });
    m_routes.On(kMsgMultiChatMemberLeft, [](WPARAM, std::unique_ptr<MultiChatMemberRecord>) {
      Record(u"remove the member who left the conversation");
    });
    m_routes.On(kMsgPresenceListDone, [](WPARAM, LPARAM) { Record(u"apply the presence list"); });
    m_routes.On(kMsgAvatarChanged, [](WPARAM size, LPARAM contactId) {
      // The id comes widened in an LPARAM; the cast keeps the low 32 bits and prints them signed,
      // so 0xFFFFFFFF shows as -1.
      Record(QStringLiteral("reload the avatar of contact %1 (%2)")
                 .arg(static_cast<std::int32_t>(contactId))
                 .arg(size));
    });
    m_routes.On(kMsgWindowShake, [](WPARAM, std::unique_ptr<WindowShakeRecord>) {
      Record(u"shake the chat window");
    });
    m_routes.On(kMsgBroadcastNotice, [](WPARAM wParam, LPARAM lParam) {
      Record(QStringLiteral("show a broadcast or system notice (%1, %2)").arg(wParam).arg(lParam));
    });
    m_routes.On(kMsgMarkedChanged,
                [](WPARAM, LPARAM) { Record(u"repaint the chat windows and panes"); });
    // The sub-codes the main window leaves: some carry a record (ignored without it), the
    // others a plain number.
    m_routes.On(kMsgServerNotice, [](WPARAM subCode, LPARAM lParam) {
      // The sub-code has to be tested first: it decides whether lParam is a number to print or an
      // address to read through.
      if (!ServerNoticeCarriesRecord(subCode)) {
        Record(QStringLiteral("handle server notice %1 (%2)").arg(subCode).arg(lParam));
      } else if (lParam && *reinterpret_cast<PostedPayload*>(lParam)) {
        // Reached only when lParam is not null and the payload it points to is filled. The payload
        // is looked at but not taken over here.
        Record(QStringLiteral("handle server notice %1 (a record)").arg(subCode));
      }
    });
    m_routes.On(kMsgShowTip,
                [](WPARAM, std::unique_ptr<TipText>) { Record(u"show a bubble tip"); });
    m_routes.On(kMsgGroupPacketQuiet, [](WPARAM command, std::unique_ptr<PacketCopy>) {
      // Only the command from the WPARAM is recorded; the packet's bytes are not read.
      Record(QStringLiteral("handle the group verification %1").arg(command));
    });
    m_routes.On(kMsgFriendPacket, [](WPARAM command, std::unique_ptr<PacketCopy>) {
      Record(QStringLiteral("handle the friend answer %1").arg(command));
    });
    m_routes.On(kMsgUnreadCount, [](WPARAM wParam, LPARAM lParam) {
      Record(QStringLiteral("show the unread count (%1, %2)").arg(wParam).arg(lParam));
    });
    m_routes.OnFamily({kMsgNewMail, kMsgNewMail2}, [](UINT message, WPARAM wParam, LPARAM lParam) {
      // One handler serves both messages and tells them apart by number: kMsgNewMail2 with 5 and 7
      // gives "queue a new-mail event 2 (5, 7)", kMsgNewMail gives 1 in the same place.
      Record(QStringLiteral("queue a new-mail event %1 (%2, %3)")
                 .arg(message == kMsgNewMail2 ? 2 : 1)
                 .arg(wParam)
                 .arg(lParam));
    });
    m_routes.On(kMsgVisitorDetails, [](WPARAM, std::unique_ptr<VisitorInfoList> visitors) {
      Record(QStringLiteral("store %1 visitors").arg(visitors->size()));
    });
    m_routes.On(kMsgVisitorStates, [](WPARAM, std::unique_ptr<VisitorStateList> states) {
      Record(QStringLiteral("apply %1 visitor states").arg(states->size()));
    });
    m_routes.On(kMsgVisitorStoredMessage, [](WPARAM, std::unique_ptr<ReceivedMessage>) {
      Record(u"store a visitor message in the chat log");
    });
    m_routes.On(kMsgVisitorPacket, [](WPARAM command, std::unique_ptr<PacketCopy>) {
      Record(QStringLiteral("handle visitor packet %1").arg(command));
    });
    m_routes.On(kMsgVisitorAvatar, [](WPARAM visitorId, LPARAM) {
      // Narrowed to signed 32 bits like the contact id above.
      Record(QStringLiteral("show the new avatar of visitor %1")
                 .arg(static_cast<std::int32_t>(visitorId)));
    });
  }
  void LoadMessageBox() override { Record(u"load the message box"); }
  void OpenMessageBox(int mode) override {
    Record(QStringLiteral("open the message box (mode %1)").arg(mode));
  }
  void StartUpgrade() override { Record(u"look for a newer version"); }
  void SendVisitorSessionList() override { Record(u"send the visitor session list"); }
  void ApplyVisitorNotices(const std::vector<VisitorNotice>& notices) override {
    // Keeps the order of the notices: visitor 12 with kind 1 and visitor 15 with kind 2 give "12:1
    // 15:2". An empty vector still records a line, with nothing after the words.
    QStringList listed;
    for (const VisitorNotice& notice : notices)
      listed.append(QStringLiteral("%1:%2").arg(notice.visitorId).arg(notice.kind));
    Record(QStringLiteral("apply the visitor notices %1").arg(listed.join(u' ')));
  }
  void OnFriendVerifyMessage(const FriendVerifyEvent& event) override {
    Record(QStringLiteral("show friend verification %1 of contact %2")
               .arg(event.type)
               .arg(event.contactId));
  }
  void ShowGroupNotice(const QString& text) override {
    Record(QStringLiteral("show the group notice \"%1\"").arg(text));
  }
  void OnGroupVerifyMessage(GroupVerifyKind kind, const GroupVerifyFields&, int,
                            std::uint32_t) override {
    // Indexed by the value of GroupVerifyKind, so the texts must stay in the order of the
    // enumerators, and a new kind needs its text here.
    static constexpr const char16_t* kWhat[] = {
        u"show the group invitation", u"show the join request",
        u"show the answer to the join request", u"show that a member joined the group"};
    // The kind must lie between 0 and 3, as the index is not checked.
    Record(kWhat[static_cast<int>(kind)]);
  }
  void SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId, std::uint32_t secondId,
                           std::int64_t) override {
    Record(
        QStringLiteral("drop message-box item %1 (%2, %3)").arg(kind).arg(firstId).arg(secondId));
  }

  void OpenHelpChat() override { Record(u"open the help chat"); }
  void BeginSignatureEdit() override { Record(u"begin editing the signature"); }

 private:
  // Static, so that the lambdas of the constructor can call it without capturing this.
  static void Record(QStringView what) { CallRecorder::Record(u"incoming events", what); }

  MessageRouteSet m_routes;
};
