#pragma once
// What the settings windows ask of the user besides their own controls: the program's message
// box and the desktop's folder and file choosers. The program's prompts are the real ones;
// tests register their own to answer and record. UI thread.

#include <QString>

#include <optional>

class CContactStore;

class QWidget;

class SetupPrompts {
 public:
  virtual ~SetupPrompts() = default;
  // The program's message box (ShowMsgBox) with the caption "提示": buttons 0 one "确定", 1
  // "确定" and "取消"; its result (1 "确定", 2 closed otherwise).
  virtual int Tell(QWidget* parent, const QString& text, int buttons, int layout) = 0;
  // A folder, or nothing when the chooser was cancelled.
  virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title) = 0;
  // A wave file below the folder first shown, or nothing.
  virtual std::optional<QString> ChooseWaveFile(QWidget* parent, const QString& folder) = 0;

  // Senders of a file-receive rule from the contact picker, the ids of the rule given as
  // already chosen: the ids and the display names, each joined with ";"; nothing when the
  // picker was cancelled.
  struct Senders {
    QString ids;
    QString names;
  };
  virtual std::optional<Senders> ChooseSenders(QWidget* parent, const QString& currentIds) = 0;

  // The program's prompts, or those registered.
  static SetupPrompts& Program();
  // A caller-owned replacement; null gives back the program's.
  static void SetProgram(SetupPrompts* prompts);
  // The organisation the program's contact picker shows; null: no picker.
  static void SetContactStore(const CContactStore* store);
};
