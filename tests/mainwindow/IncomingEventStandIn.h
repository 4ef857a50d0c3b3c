#pragma once
// The recording stand-in of the incoming-event handling and the message box (CallRecorder.h)
// for the main window's tests, whose library lies below the event handling: the calls of the
// main window and of the connection's routines, and the messages the event handling takes (the
// server notices the main window leaves among them).

#include <QStringList>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "ConnectionMessages.h"
#include "IncomingEventCalls.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"

class IncomingEventStandIn final : public IncomingEventCalls {
 public:
  IncomingEventStandIn() {
    m_routes.On(kMsgReceivedMessage, [](WPARAM, std::unique_ptr<ReceivedMessage> message) {
      Record(QStringLiteral("show a message of kind %1 from %2")
                 .arg(message->kind)
                 .arg(message->sender));
    });
    m_routes.On(kMsgUnsentMessage, [](WPARAM code, std::unique_ptr<ReceivedMessage>) {
      Record(QStringLiteral("report an undelivered message (%1)").arg(code));
    });
    m_routes.On(kMsgGroupPacketQuiet, [](WPARAM command, std::unique_ptr<PacketCopy>) {
      Record(QStringLiteral("handle the group verification %1").arg(command));
    });
    m_routes.On(kMsgFriendPacket, [](WPARAM command, std::unique_ptr<PacketCopy>) {
      Record(QStringLiteral("handle the friend answer %1").arg(command));
    });
    // The server notices the main window leaves: some carry a record (ignored without it), the
    // others a plain number.
    m_routes.On(kMsgServerNotice, [](WPARAM subCode, LPARAM lParam) {
      if (!ServerNoticeCarriesRecord(subCode)) {
        Record(QStringLiteral("handle server notice %1 (%2)").arg(subCode).arg(lParam));
      } else if (lParam && *reinterpret_cast<PostedPayload*>(lParam)) {
        Record(QStringLiteral("handle server notice %1 (a record)").arg(subCode));
      }
    });
  }
  void LoadMessageBox() override { Record(u"load the message box"); }
  void OpenMessageBox(int mode) override {
    Record(QStringLiteral("open the message box (mode %1)").arg(mode));
  }
  void StartUpgrade() override { Record(u"look for a newer version"); }
  void SendVisitorSessionList() override { Record(u"send the visitor session list"); }
  void ApplyVisitorNotices(const std::vector<VisitorNotice>& notices) override {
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
  void OnGroupVerifyMessage(GroupVerifyKind kind, const GroupVerifyFields&, int, std::uint32_t,
                            const GroupVerifyFiling&) override {
    static constexpr const char16_t* kWhat[] = {
        u"show the group invitation", u"show the join request",
        u"show the answer to the join request", u"show that a member joined the group"};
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
  static void Record(QStringView what) { CallRecorder::Record(u"incoming events", what); }
  // The sub-codes of the server notices left by the main window that carry a posted record;
  // the others carry a plain number in lparam.
  static bool ServerNoticeCarriesRecord(WPARAM subCode) {
    switch (subCode) {
      case kNoticeDatabaseUpdate:
      case kNoticeMessageId:
      case kNoticeVisitorSeen:
      case kNoticeShowText:
      case kNoticeShownDepartments:
      case kNoticeRemoteAssistRequest:
      case kNoticeRemoteAssistReply:
        return true;
      default:
        // The voice calls and meetings.
        return subCode >= kNoticeVoiceInvite && subCode <= kNoticeMeetingRemoved;
    }
  }

  MessageRouteSet m_routes;
};
