/*
 * Answers the group panes' questions, notices and name entry through the registered PanePrompts,
 * over the pane's widget, and hands the contact picker to the pane host. The titles and button
 * sets that callers pass are dropped here.
 */
#include "contactviews/dialogs/PanePromptDialogs.h"

#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneHost.h"

namespace {
// The face of the questions and notices (the program's message box).
constexpr int kQuestionFace = 3;
constexpr int kNoticeFace = 1;
}  // namespace

int PanePromptDialogs::Ask(const QString& text, const QString& /*title*/, int /*buttons*/) {
  // Yes becomes 1 and a refusal 2, the cancel value PaneDialogs promises.
  return PanePrompts::Current().Ask(m_parent, text, kQuestionFace) ? 1 : 2;
}

void PanePromptDialogs::Tell(const QString& text, const QString& /*title*/) {
  PanePrompts::Current().Notify(m_parent, text, kNoticeFace);
}

std::optional<QString> PanePromptDialogs::AskName(const QString& current, int mode,
                                                  std::int32_t id) {
  // Id 0 stands for a new group, so the flag follows from it.
  return PanePrompts::Current().EnterName(m_parent, mode, current, id == 0, id);
}

std::optional<std::vector<std::int32_t>> PanePromptDialogs::PickContacts(
    int mode, const std::vector<ContactInfo>& preset, MemberPickerKey forGroup) {
  return m_host.PickContacts(mode, preset, forGroup);
}
