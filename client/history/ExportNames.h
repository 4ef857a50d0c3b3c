#pragma once
// The names an export proposes or takes: the default name of the save dialog for a tree node
// or the chosen rows, and the free name of a send-record text file.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the default name depends on: the node, the record list's rows and the names.
struct ExportNameInput {
  struct Row {
    std::int32_t first = 0;   // the row's first number: partner, multilog or broadcast id
    std::int32_t sender = 0;  // the row's sender
    QString subject;          // a multi-person conversation's subject
  };
  std::int32_t kind = 0;
  std::int32_t nodeId = -1;  // -1: a category node
  bool byPartner = false;
  std::vector<Row> selected;
  std::vector<Row> all;
  std::function<QString(std::int32_t)> nameOf;
  std::function<bool(std::int32_t)> isVisitor;
};

class ExportNames {
 public:
  static constexpr int kMaxNameLength = 30;

  // The file name the save dialog proposes, made usable as a file name, at most 30 characters;
  // "<product>消息记录" when nothing usable is left.
  static QString DefaultName(const ExportNameInput& input, const QString& productName);
  // The name before it is made usable (empty for kinds without one).
  static QString RawName(const ExportNameInput& input);

  // <folder>/<name>.txt, or <name>(n).txt with the first n free; the name made usable and
  // cut so that the path stays within 250 characters before the extension.
  static QString UniqueTextName(const QString& folder, const QString& name);
  // The send record's file for a node kind: <user folder>/sendRcord/<会话消息|多人会话|广播消息|
  // 消息记录>.txt (a free name); the folder is made when missing.
  static QString SendRecordPath(std::int32_t kind);
};
