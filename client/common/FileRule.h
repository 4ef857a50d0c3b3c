#pragma once
// One file-receive rule: files from the listed senders are saved into path.

#include <QString>

struct FileRule {
  QString id;       // the ids of the senders, people and departments, separated by ';'
  QString section;  // the "r<n>" section of Rules.ini it was read from or written to
  QString sender;   // their display names (a department's path), in the same order
  QString path;
  QString position;  // place in the user's order, decimal
};
