#pragma once
// What the notes window and the note dialogs ask of the program: the clock and the local time
// zone the reminders run on, and the message boxes they ask or tell the user through. The
// program answers with the system's clock and zone and the skinned message box
// (NotesForAppCenter); tests answer with a clock they move and scripted answers. UI thread.

#include <QString>
#include <QTimeZone>

#include <cstdint>

class QWidget;

class NoteHost {
 public:
  enum class Buttons {
    kOk,        // "确定"
    kOkCancel,  // "确定" and "取消"
    kYesNo,     // "是" and "否"
  };

  virtual ~NoteHost() = default;

  // Seconds since 1970 (UTC).
  virtual std::int64_t Now() = 0;
  virtual QTimeZone TimeZone() = 0;
  // A message box titled "提示" over the window; 1 for "确定" and "是", another value for the
  // other answers and for closing the box.
  virtual int Ask(QWidget* over, const QString& text, Buttons buttons) = 0;
};
