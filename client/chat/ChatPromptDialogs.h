#pragma once
// The questions and notices of a conversation window, titled "提示": the contact panes' prompts
// (PanePrompts, which tests answer) over the window, with the name entry (the meeting
// password). The window has no contact picker of its own yet; it answers as cancelled. UI
// thread.

#include "contactviews/dialogs/PaneDialogs.h"

class QWidget;

class ChatPromptDialogs final : public PaneDialogs {
 public:
  explicit ChatPromptDialogs(QWidget* parent) : m_parent(parent) {}

  int Ask(const QString& text, const QString& title, int buttons) override;
  void Tell(const QString& text, const QString& title) override;
  std::optional<QString> AskName(const QString& current, int mode, std::int32_t id) override;
  std::optional<std::vector<std::int32_t>> PickContacts(int mode,
                                                        const std::vector<ContactInfo>& preset,
                                                        MemberPickerKey forGroup) override;

 private:
  QWidget* m_parent;
};
