#pragma once
// The panes' questions and dialogs answered by the test: every question and notice is written
// down as "title|text"; questions take the queued answers (1 when none is queued), the name
// entry and the picker their queued results (cancel when none is queued). Each dialog also
// notes what it was opened with, the picker also the group key it would be registered under.

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "contactviews/dialogs/PaneDialogs.h"

class RecordingPaneDialogs : public PaneDialogs {
 public:
  int Ask(const QString& text, const QString& title, int buttons) override {
    shown << title + u'|' + text;
    askedButtons.push_back(buttons);
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Tell(const QString& text, const QString& title) override { shown << title + u'|' + text; }
  std::optional<QString> AskName(const QString& current, int mode, std::int32_t) override {
    shown << QStringLiteral("name %1|%2").arg(mode).arg(current);
    if (names.empty()) return std::nullopt;
    auto name = names.front();
    names.pop_front();
    return name;
  }
  std::optional<std::vector<std::int32_t>> PickContacts(int mode,
                                                        const std::vector<ContactInfo>& preset,
                                                        MemberPickerKey forGroup) override {
    pickedFor.push_back(forGroup);
    QStringList ids;
    for (const ContactInfo& info : preset)
      ids << QString::number(info.m_nId);
    shown << QStringLiteral("pick %1|%2").arg(mode).arg(ids.join(u','));
    if (picks.empty()) return std::nullopt;
    auto pick = picks.front();
    picks.pop_front();
    return pick;
  }

  QStringList TakeShown() {
    QStringList taken = shown;
    shown.clear();
    return taken;
  }

  QStringList shown;
  std::vector<int> askedButtons;
  std::vector<MemberPickerKey> pickedFor;  // the key of each picker opened
  std::deque<int> answers;
  std::deque<std::optional<QString>> names;
  std::deque<std::optional<std::vector<std::int32_t>>> picks;
};
