#pragma once
// The group panes' questions and dialogs as the pane shows them: the pane's prompts
// (PanePrompts, which tests answer) over the pane, and the contact picker of the main window.

#include "contactviews/dialogs/PaneDialogs.h"

class ContactPaneHost;
class QWidget;

class PanePromptDialogs final : public PaneDialogs {
 public:
  PanePromptDialogs(QWidget* parent, ContactPaneHost& host) : m_parent(parent), m_host(host) {}

  int Ask(const QString& text, const QString& title, int buttons) override;
  void Tell(const QString& text, const QString& title) override;
  std::optional<QString> AskName(const QString& current, int mode, std::int32_t id) override;
  std::optional<std::vector<std::int32_t>> PickContacts(int mode,
                                                        const std::vector<ContactInfo>& preset,
                                                        MemberPickerKey forGroup) override;

 private:
  QWidget* m_parent;
  ContactPaneHost& m_host;
};
