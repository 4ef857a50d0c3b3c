/*
 * Stands in for the main window behind the group and recent-list panes: its overrides turn their
 * arguments into text lines instead of opening windows. Flags are written as 0 or 1, and id lists
 * go through Join, which separates them with commas. A test acts on a pane and then compares the
 * lines from TakeCalls. PickContacts adds no line and answers from the picks queue, and
 * OfflineFileRoute adds none either.
 */
#pragma once
// A main window for the group panes' tests: every call the panes make of it is written down
// as one line ("chat 1002 1", "group 0 10001 1001,1004 0", "history 77 1", "files 10001
// 1001,1004 /a.txt;/docs/", ...); the picker
// answers with the queued choices (cancel when none is queued).

#include <QStringList>

#include <deque>

#include "contactviews/panes/ContactPaneHost.h"

class RecordingGroupPaneHost : public ContactPaneHost {
 public:
  void OpenChatWindow(std::int32_t id, bool files) override {
    calls << QStringLiteral("chat %1 %2").arg(id).arg(files ? 1 : 0);
  }
  void OpenGroupChat(std::int32_t creator, std::int32_t chat,
                     const std::vector<std::int32_t>& members, bool files) override {
    calls << QStringLiteral("group %1 %2 %3 %4")
                 .arg(creator)
                 .arg(chat)
                 .arg(Join(members))
                 .arg(files ? 1 : 0);
  }
  // Only the ids are written down; the contact records passed with them are ignored.
  void BroadcastTo(const std::vector<std::int32_t>& ids, const std::vector<ContactInfo>&) override {
    calls << QStringLiteral("broadcast ") + Join(ids);
  }
  void MailToContacts(const std::vector<std::int32_t>& ids) override {
    calls << QStringLiteral("mail ") + Join(ids);
  }
  void OpenHistoryFor(std::int32_t id, bool group) override {
    calls << QStringLiteral("history %1 %2").arg(id).arg(group ? 1 : 0);
  }
  void ShowContactCard(std::int32_t id) override { calls << QStringLiteral("card %1").arg(id); }
  void SendFilesToPublicGroup(std::uint32_t sid, const std::vector<std::int32_t>& members,
                              const std::vector<QString>& files,
                              const std::vector<QString>& folders) override {
    QStringList names;
    for (const QString& path : files) names << path;
    // The trailing slash marks a folder, since files and folders end up in one list.
    for (const QString& path : folders) names << path + u'/';
    // The last two values are filled in by a single arg call, so a path that contains "%3" is not
    // mistaken for a placeholder.
    calls << QStringLiteral("files %1 %2 %3").arg(sid).arg(Join(members), names.join(u';'));
  }
  void OpenMessageList(int kind) override { calls << QStringLiteral("list %1").arg(kind); }
  void OpenGroupCheckList() override { calls << QStringLiteral("check list"); }
  void OpenMessageManager() override { calls << QStringLiteral("manager"); }
  void RemoveUnreadKey(const QString& key, bool noticesOnly) override {
    calls << QStringLiteral("unread %1 %2").arg(key).arg(noticesOnly ? 1 : 0);
  }
  void ShowTipsBlocked(bool group, std::int32_t id) override {
    calls << QStringLiteral("blocked %1 %2").arg(group ? 1 : 0).arg(id);
  }
  std::optional<std::vector<std::int32_t>> PickContacts(int, const std::vector<ContactInfo>&,
                                                        MemberPickerKey) override {
    if (picks.empty()) return std::nullopt;
    // A queued entry may itself be empty, which lets a test place a cancel between two real
    // choices.
    auto pick = picks.front();
    picks.pop_front();
    return pick;
  }
  bool OfflineFileRoute() override { return true; }

  // Hands over the lines so far and empties the record, so the next call returns only what
  // happened since.
  QStringList TakeCalls() {
    QStringList taken = calls;
    calls.clear();
    return taken;
  }
  static QString Join(const std::vector<std::int32_t>& ids) {
    QStringList texts;
    for (const std::int32_t id : ids)
      texts << QString::number(id);
    return texts.join(u',');
  }

  QStringList calls;
  std::deque<std::optional<std::vector<std::int32_t>>> picks;
};
