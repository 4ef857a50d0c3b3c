/*
 * Sends every question through one replaceable function held for the whole process, and falls back
 * to the message box while it is empty.
 */
#include "UserPrompt.h"

#include "ShowMsgBox.h"

namespace {
UserPromptFunction& Prompt() {
  static UserPromptFunction prompt;
  return prompt;
}
}  // namespace

int AskUser(QWidget* parent, const QString& text, int buttons, const QString& caption) {
  if (Prompt()) return Prompt()(parent, text, caption, buttons);
  return ShowMsgBox(parent, text, 0, caption, 1, buttons);
}

void SetUserPrompt(UserPromptFunction prompt) {
  Prompt() = std::move(prompt);
}
