#pragma once
// The settings' prompts for tests, registered while the object lives: every message told is
// recorded and answered with the next of the answers given (1, "确定", when none is left);
// the folder and wave-file choosers and the contact picker give what the test set.

#include <QStringList>

#include <deque>
#include <optional>

#include "SetupPrompts.h"

class RecordingPrompts : public SetupPrompts {
 public:
  RecordingPrompts() { SetProgram(this); }
  ~RecordingPrompts() override { SetProgram(nullptr); }

  int Tell(QWidget*, const QString& text, int, int) override {
    told << text;
    if (answers.empty()) return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder; }
  std::optional<QString> ChooseWaveFile(QWidget*, const QString&) override { return waveFile; }
  std::optional<Senders> ChooseSenders(QWidget*, const QString&) override { return senders; }

  QStringList told;
  std::deque<int> answers;
  std::optional<QString> folder;
  std::optional<QString> waveFile;
  std::optional<Senders> senders;
};
