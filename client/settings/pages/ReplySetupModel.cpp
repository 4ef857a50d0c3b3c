/*
 * Holds the idle change of status and the auto-reply with its phrases. The phrase methods each end
 * in SavePhrases, which writes the list and the selection at once; Save writes the other choices
 * and then calls it too, so a selection changed without editing is also stored. sendingDisabled
 * has to be set before Load, which uses it to decide whether the auto-reply shows as on.
 */
#include "ReplySetupModel.h"

#include "UserSetup.h"

namespace {
const QString kReplay = QStringLiteral("ReplaySetup");
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

void ReplySetupModel::Load(const UserSetup& setup) {
  cancelOnActivity = setup.nCancel == 1;
  autoState = setup.autoState == 1;
  minutes = QString::number(setup.replayTime);
  // The stored flag has the opposite sense: 1 means away, anything else loads as offline. Save
  // turns it round again with Flag(!toOffline).
  toOffline = setup.leaveState != 1;
  autoReply = setup.replayTate == 1 && !sendingDisabled;
  phrases.clear();
  // Bounded by the count and by the list, so a count of 5 with 3 words loads 3 phrases and never
  // reads past the end.
  for (int i = 0; i < setup.nCount && i < setup.replyWords.size(); ++i)
    phrases.append(setup.replyWords.at(i));
  // An index outside the loaded phrases, such as 3 with three phrases, becomes -1, which means no
  // selection.
  selected = setup.nSelect >= 0 && setup.nSelect < phrases.size() ? setup.nSelect : -1;
}

void ReplySetupModel::SetMinutes(const QString& typed) {
  QString digits;
  for (QChar c : typed)
    if (c >= u'0' && c <= u'9') digits += c;
  minutes = digits.left(kMinutesLength);
}

QString ReplySetupModel::Refusal() const {
  // Empty minutes convert to 0 and are refused, but only while the automatic change is on.
  if (!autoState || minutes.toInt() >= 1) return {};
  return QStringLiteral("请输入大于0的自动切换状态时间！");
}

void ReplySetupModel::Save(UserSetup& setup) const {
  setup.WriteString(kReplay, QStringLiteral("autostate"), Flag(autoState));
  if (autoState) setup.WriteString(kReplay, QStringLiteral("replaytime"), minutes);
  // A temporary restriction of the account does not switch the auto-reply off for good.
  if (!sendingDisabled) setup.WriteString(kReplay, QStringLiteral("replaytate"), Flag(autoReply));
  setup.WriteString(kReplay, QStringLiteral("ncancel"), Flag(cancelOnActivity));
  setup.WriteString(kReplay, QStringLiteral("leavestate"), Flag(!toOffline));
  SavePhrases(setup);
}

void ReplySetupModel::AddPhrase(UserSetup& setup, const QString& text) {
  const QString phrase = text.trimmed().left(kPhraseLength);
  if (!phrase.isEmpty()) {
    phrases.append(phrase);
    // The new phrase is last and becomes the selected one; blank text leaves both list and
    // selection alone.
    selected = static_cast<int>(phrases.size()) - 1;
  }
  SavePhrases(setup);
}

void ReplySetupModel::ModifySelected(UserSetup& setup, const QString& text) {
  const QString phrase = text.trimmed().left(kPhraseLength);
  if (selected >= 0 && selected < phrases.size() && !phrase.isEmpty()) phrases[selected] = phrase;
  SavePhrases(setup);
}

void ReplySetupModel::DeleteSelected(UserSetup& setup) {
  if (selected >= 0 && selected < phrases.size()) phrases.removeAt(selected);
  // The phrases behind the removed one move up, so the old index would point at a different
  // phrase.
  selected = -1;
  SavePhrases(setup);
}

void ReplySetupModel::SavePhrases(UserSetup& setup) const {
  const bool any = selected >= 0 && selected < phrases.size();
  setup.WriteString(kReplay, QStringLiteral("select"), any ? phrases.at(selected) : QString());
  setup.WriteInt(kReplay, QStringLiteral("nselect"), any ? selected : -1);
  setup.nSelect = any ? selected : -1;
  // Words are numbered from 0, so three phrases fill word0 to word2 and ncount becomes 3. After a
  // deletion the old last word is not overwritten here; ncount marks where the list ends.
  for (int k = 0; k < phrases.size(); ++k)
    setup.WriteString(kReplay, QStringLiteral("word%1").arg(k), phrases.at(k));
  setup.WriteInt(kReplay, QStringLiteral("ncount"), static_cast<int>(phrases.size()));
  // Comes after the last write, so that whatever it reads from the stored keys is the new list.
  setup.LoadQuickReplies();
}
