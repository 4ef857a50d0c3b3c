#pragma once
// One file-receive rule: files from the listed senders are saved into path.

#include <QString>

struct FileRule {
  QString id;
  QString section;  // the "r<n>" section of Rules.ini it was read from or written to
  QString sender;   // sender ids separated by ';'
  QString path;
  QString position;  // place in the user's order, decimal
};
