#pragma once
// The closing notice of a one-to-one file, folder or offline-file transfer: a pure choice of
// text from the item's direction, kind and state and the event that ended or changed it.
// Only the first matching row counts; some events show a tip instead of a notice.

#include <QString>

struct FileNoticeFacts {
  bool outgoing = false;
  bool offline = false;
  bool folder = false;
  int stage = 0;  // the item's state when the event arrives
  int event = 0;
  bool windowCreated = true;
  QString time;  // the current time as the notice writes it
  QString name;
  QString size;  // the size text
};

struct FileNotice {
  QString text;  // the notice line; empty for none
  QString tip;   // a tip next to the toolbar instead of a line
};

FileNotice ChooseFileNotice(const FileNoticeFacts& facts);
