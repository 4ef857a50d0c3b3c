#pragma once
// The recording stand-in of the incoming-event handling and the message box (CallRecorder.h).

#include <QStringList>

#include "CallRecorder.h"
#include "IncomingEventCalls.h"

class IncomingEventStandIn final : public IncomingEventCalls {
 public:
  void LoadMessageBox() override { Record(u"load the message box"); }
  void OpenMessageBox(int mode) override {
    Record(QStringLiteral("open the message box (mode %1)").arg(mode));
  }
  void StartUpgrade() override { Record(u"look for a newer version"); }
  void SendVisitorSessionList() override { Record(u"send the visitor session list"); }
  void OnIncomingMessage(std::unique_ptr<ReceivedMessage> message) override {
    Record(QStringLiteral("show a message of kind %1 from %2")
               .arg(message->kind)
               .arg(message->sender));
  }
  void OnMessageNotDelivered(WPARAM code, std::unique_ptr<ReceivedMessage>) override {
    Record(QStringLiteral("report an undelivered message (%1)").arg(code));
  }
  void OnMultiChatJoined(std::unique_ptr<MultiChatInviteRecord>) override {
    Record(u"open the conversation the user was added to");
  }
  void OnMultiChatMemberLeft(std::unique_ptr<MultiChatMemberRecord>) override {
    Record(u"remove the member who left the conversation");
  }
  void OnPresenceListDone() override { Record(u"apply the presence list"); }
  void OnAvatarChanged(WPARAM size, std::int32_t contactId) override {
    Record(QStringLiteral("reload the avatar of contact %1 (%2)").arg(contactId).arg(size));
  }
  void OnShake(std::unique_ptr<WindowShakeRecord>) override { Record(u"shake the chat window"); }
  void OnBroadcastNotice(WPARAM wParam, LPARAM lParam) override {
    Record(QStringLiteral("show a broadcast or system notice (%1, %2)").arg(wParam).arg(lParam));
  }
  void OnMarkedChanged() override { Record(u"repaint the chat windows and panes"); }
  void OnServerNotification(WPARAM subCode, LPARAM value, PostedPayload record) override {
    Record(QStringLiteral("handle server notice %1 (%2)")
               .arg(subCode)
               .arg(record ? QStringLiteral("a record") : QString::number(value)));
  }
  void OnBubbleTip(std::unique_ptr<TipText>) override { Record(u"show a bubble tip"); }
  void OnGroupVerifyAnswer(WPARAM command, std::unique_ptr<PacketCopy>) override {
    Record(QStringLiteral("handle the group verification %1").arg(command));
  }
  void OnFriendAnswer(WPARAM command, std::unique_ptr<PacketCopy>) override {
    Record(QStringLiteral("handle the friend answer %1").arg(command));
  }
  void OnUnreadCountChanged(WPARAM wParam, LPARAM lParam) override {
    Record(QStringLiteral("show the unread count (%1, %2)").arg(wParam).arg(lParam));
  }
  void OnNewMail(bool second, WPARAM wParam, LPARAM lParam) override {
    Record(QStringLiteral("queue a new-mail event %1 (%2, %3)")
               .arg(second ? 2 : 1)
               .arg(wParam)
               .arg(lParam));
  }
  void OnVisitorList(std::unique_ptr<VisitorInfoList> visitors) override {
    Record(QStringLiteral("store %1 visitors").arg(visitors->size()));
  }
  void OnVisitorStates(std::unique_ptr<VisitorStateList> states) override {
    Record(QStringLiteral("apply %1 visitor states").arg(states->size()));
  }
  void OnVisitorChatLog(std::unique_ptr<ReceivedMessage>) override {
    Record(u"store a visitor message in the chat log");
  }
  void OnVisitorPacket(WPARAM command, std::unique_ptr<PacketCopy>) override {
    Record(QStringLiteral("handle visitor packet %1").arg(command));
  }
  void OnVisitorAvatar(std::int32_t visitorId) override {
    Record(QStringLiteral("show the new avatar of visitor %1").arg(visitorId));
  }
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
  void OnGroupVerifyMessage(GroupVerifyKind kind, const GroupVerifyFields&, int,
                            std::uint32_t) override {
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
};
