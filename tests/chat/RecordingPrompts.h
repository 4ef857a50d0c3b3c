#pragma once
// The prompt service of the conversation windows in tests: writes down every text shown,
// notices and questions alike, and answers every question the same way; registered while it
// lives.

#include <QStringList>

#include "contactviews/dialogs/PanePrompts.h"

class RecordingPrompts : public PanePrompts {
 public:
  explicit RecordingPrompts(bool answer) : answer(answer) { PanePrompts::Register(this); }
  ~RecordingPrompts() override { PanePrompts::Register(nullptr); }
  RecordingPrompts(const RecordingPrompts&) = delete;
  RecordingPrompts& operator=(const RecordingPrompts&) = delete;
  void Notify(QWidget*, const QString& text, int) override { shown << text; }
  bool Ask(QWidget*, const QString& text, int) override {
    shown << text;
    return answer;
  }

  QStringList shown;
  bool answer;
};
