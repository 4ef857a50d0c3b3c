#pragma once
// The prompt service of the panes and windows in tests: answers the questions in order (yes
// when none is queued) and writes down what was shown; registered while it lives.

#include <QStringList>

#include <deque>

#include "contactviews/dialogs/PanePrompts.h"

class AnsweringPrompts : public PanePrompts {
 public:
  AnsweringPrompts() { PanePrompts::Register(this); }
  ~AnsweringPrompts() override { PanePrompts::Register(nullptr); }
  AnsweringPrompts(const AnsweringPrompts&) = delete;
  AnsweringPrompts& operator=(const AnsweringPrompts&) = delete;
  void Notify(QWidget*, const QString& text, int) override { shown << u"notice: "_qs + text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << u"question: "_qs + text;
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  QStringList shown;
  std::deque<bool> answers;
};
