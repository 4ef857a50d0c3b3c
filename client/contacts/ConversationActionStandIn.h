/*
 * Turns what the contact panes ask for into lines of text for the call recorder, so that the
 * requests can be seen without a window opening. An object makes itself the registered
 * implementation when constructed and withdraws when destroyed, so it must live as long as its
 * calls are to be recorded.
 */
#pragma once
// The recording stand-in of the windows the contact panes open in other subsystems
// (CallRecorder.h), registered while it lives; windows that register their own afterwards
// replace it.

#include <QStringList>

#include "CallRecorder.h"
#include "ConversationActionCalls.h"

class ConversationActionStandIn final : public ConversationActionCalls {
 public:
  ConversationActionStandIn() { Register(this); }
  ~ConversationActionStandIn() override {
    // Windows may have registered their own implementation since; clearing without this test would
    // remove theirs.
    if (&Current() == this) Register(nullptr);
  }
  ConversationActionStandIn(const ConversationActionStandIn&) = delete;
  ConversationActionStandIn& operator=(const ConversationActionStandIn&) = delete;

  void OpenHistory(std::int32_t id, bool group) override {
    // The first arg fills %1, the second %2: id 42 with group true gives "open the history of
    // group conversation 42".
    Record(QStringLiteral("open the history of %1 %2")
               .arg(group ? QStringLiteral("group conversation") : QStringLiteral("contact"))
               .arg(id));
  }
  void ShowContactCard(std::int32_t contactId) override {
    Record(QStringLiteral("show the card of %1").arg(contactId));
  }
  void MailToContacts(const std::vector<std::int32_t>& contactIds) override {
    Record(QStringLiteral("write mail to %1").arg(Join(contactIds)));
  }
  void OpenBroadcastComposer(const std::vector<std::int32_t>& recipients) override {
    Record(QStringLiteral("compose a broadcast to %1").arg(Join(recipients)));
  }
  void OpenMessageList(int listKind) override {
    Record(QStringLiteral("open the message list %1").arg(listKind));
  }
  void OpenGroupCheckList() override { Record(u"open the group verification list"); }
  void OpenMessageManager() override { Record(u"open the message manager"); }

 private:
  // Ids 3 and 7 give "3,7"; an empty list gives an empty text.
  static QString Join(const std::vector<std::int32_t>& ids) {
    QStringList texts;
    for (const std::int32_t id : ids)
      texts << QString::number(id);
    return texts.join(u',');
  }
  static void Record(QStringView what) { CallRecorder::Record(u"conversation windows", what); }
};
