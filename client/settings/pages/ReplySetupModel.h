#pragma once
// What the status page holds: the automatic change to away or offline after idle minutes,
// cancelled again by activity, and the auto-reply with its phrase list ([ReplaySetup]
// autostate, replaytime, leavestate, ncancel, replaytate, word<n>, ncount, nselect, select).
// The phrase list is written each time it changes, the rest when the frame confirms.

#include <QString>
#include <QStringList>

class UserSetup;

class ReplySetupModel {
 public:
  static constexpr int kMinutesLength = 3;
  static constexpr int kPhraseLength = 50;

  bool autoState = true;
  QString minutes;  // the minutes box's text, digits only
  bool cancelOnActivity = true;
  bool toOffline = false;  // the status list shows "离线" (else "离开")
  bool autoReply = true;
  // Sending is disabled for the account (login result 4): the auto-reply is off and stays as
  // stored.
  bool sendingDisabled = false;
  QStringList phrases;
  int selected = -1;

  void Load(const UserSetup& setup);
  // The minutes box as typed: its digits alone, at most three.
  void SetMinutes(const QString& typed);
  // "请输入大于0的自动切换状态时间！" while the change is on and the minutes are below 1.
  QString Refusal() const;
  void Save(UserSetup& setup) const;

  // The phrase list: each change writes it at once. A blank phrase is not added or kept.
  void AddPhrase(UserSetup& setup, const QString& text);
  void ModifySelected(UserSetup& setup, const QString& text);
  void DeleteSelected(UserSetup& setup);
  void SavePhrases(UserSetup& setup) const;
};
