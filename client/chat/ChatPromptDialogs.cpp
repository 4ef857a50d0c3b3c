/*
 * Puts the questions, notices and name entry of a conversation window to the shared PanePrompts
 * over the parent widget, and turns the answers into the values PaneDialogs expects. Picking
 * contacts only leaves a record and yields no selection.
 */
#include "ChatPromptDialogs.h"

#include "CallRecorder.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {
// The face of the questions and notices (the program's message box).
constexpr int kQuestionFace = 3;
constexpr int kNoticeFace = 1;
}  // namespace

// The answer is 1 for yes and 2 for anything else, whatever buttons were asked for.
int ChatPromptDialogs::Ask(const QString& text, const QString& /*title*/, int /*buttons*/) {
  return PanePrompts::Current().Ask(m_parent, text, kQuestionFace) ? 1 : 2;
}

void ChatPromptDialogs::Tell(const QString& text, const QString& /*title*/) {
  PanePrompts::Current().Notify(m_parent, text, kNoticeFace);
}

std::optional<QString> ChatPromptDialogs::AskName(const QString& current, int mode,
                                                  std::int32_t id) {
  // An id of 0 also sets the flag passed before it.
  return PanePrompts::Current().EnterName(m_parent, mode, current, id == 0, id);
}

std::optional<std::vector<std::int32_t>> ChatPromptDialogs::PickContacts(
    int mode, const std::vector<ContactInfo>&, MemberPickerKey) {
  CallRecorder::Record(u"conversation windows",
                       QStringLiteral("pick contacts in mode %1").arg(mode));
  return std::nullopt;
}
