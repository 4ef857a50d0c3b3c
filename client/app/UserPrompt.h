#pragma once
// The questions and notices of the start-up windows go through one replaceable function, so
// that tests answer them instead of a person. By default it is the program's message box.

#include <QString>

#include <functional>

class QWidget;

// buttons: 0 OK only, 1 OK and Cancel (the message box's button sets). Returns 1 for OK, 2
// for Cancel.
using UserPromptFunction =
    std::function<int(QWidget* parent, const QString& text, const QString& caption, int buttons)>;

int AskUser(QWidget* parent, const QString& text, int buttons = 0,
            const QString& caption = QStringLiteral("提示"));
// Replaces the prompt; an empty function restores the message box.
void SetUserPrompt(UserPromptFunction prompt);
