/*
 * Words a proposed export name from the tree node and the record rows, and finds an unused path
 * for a text file. RawName chooses the wording by kind and selection; DefaultName makes it usable,
 * cuts it, and falls back to the product's name unless CanCreate can really make such a file.
 * SendRecordPath makes its folder first and leaves the numbering to UniqueTextName, which only
 * looks for a free path and creates no file.
 */
#include "ExportNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "HistoryKind.h"
#include "ShellHelpers.h"
#include "StatementSupport.h"
#include "TextHelpers.h"

namespace {

QString CategoryText(std::int32_t kind) {
  switch (kind) {
    case HistoryKind::kSingle:
      return QStringLiteral("会话消息记录");
    case HistoryKind::kMultiPerson:
      return QStringLiteral("多人会话记录");
    case HistoryKind::kBroadcast:
      return QStringLiteral("广播消息记录");
    case HistoryKind::kVisitorWeb:
      return QStringLiteral("微信粉丝消息记录");
    case HistoryKind::kVisitorWeChat:
      return QStringLiteral("移动网站消息记录");
    case HistoryKind::kVisitorApp:
      return QStringLiteral("企业APP消息记录");
    default:
      return {};
  }
}

QString ChatWith(const QString& name) {
  return QStringLiteral("与 %1 的聊天记录").arg(name);
}

// Works on the selection, or on all rows when nothing is selected. senders takes the first sender
// and then each row that differs from it, so a size of 1 means one common sender. Senders 7, 7, 7
// give one entry and that person's name; 7, 9, 9 give three entries and the category text, as do
// no rows at all.
QString BroadcastName(const ExportNameInput& input) {
  const std::vector<ExportNameInput::Row>& rows =
      input.selected.empty() ? input.all : input.selected;
  std::vector<std::int32_t> senders;
  for (const ExportNameInput::Row& row : rows) {
    if (senders.empty() || row.sender != senders.front()) senders.push_back(row.sender);
  }
  return senders.size() == 1
             ? QStringLiteral("%1 的广播消息记录").arg(input.nameOf(senders.front()))
             : CategoryText(HistoryKind::kBroadcast);
}

// Whether a file of that name can be made in the temporary folder.
bool CanCreate(const QString& name) {
  if (name.isEmpty()) return false;
  const QString folder = GetTempFolder();
  if (folder.isEmpty()) return false;
  QFile probe(QDir(folder).filePath(name));
  // NewOnly makes the open fail when the name is already taken, so the remove below deletes only
  // the probe made here.
  if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}

}  // namespace

QString ExportNames::RawName(const ExportNameInput& input) {
  const bool category = input.nodeId == -1;
  const bool oneRow = input.selected.size() == 1;
  if (input.kind == HistoryKind::kBroadcast)
    return input.byPartner && category ? CategoryText(input.kind) : BroadcastName(input);
  if (input.byPartner && category) return CategoryText(input.kind);
  if (input.kind == HistoryKind::kMultiPerson)
    return oneRow ? input.selected.front().subject : CategoryText(input.kind);
  if (!HistoryKind::IsSingleLog(input.kind)) return {};
  if (!category) return ChatWith(input.nameOf(input.nodeId));
  if (!oneRow) return CategoryText(input.kind);
  const ExportNameInput::Row& row = input.selected.front();
  if (input.kind == HistoryKind::kSingle) return ChatWith(input.nameOf(row.first));
  // For the visitor kinds the row's first number names the chat only if isVisitor is set and
  // accepts it; otherwise the sender does. nameOf is called untested, so it must be set.
  return ChatWith(
      input.nameOf(input.isVisitor && input.isVisitor(row.first) ? row.first : row.sender));
}

QString ExportNames::DefaultName(const ExportNameInput& input, const QString& productName) {
  QString name = RawName(input);
  MakeValidFileName(name);
  name = name.trimmed();
  if (name == u".msr") name.clear();
  if (name.size() > kMaxNameLength) name.truncate(kMaxNameLength);
  return CanCreate(name) ? name : productName + QStringLiteral("消息记录");
}

QString ExportNames::UniqueTextName(const QString& folder, const QString& name) {
  QString valid = name;
  MakeValidFileName(valid);
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  constexpr qsizetype kMaxBase = 250;
  QString base = prefix + valid;
  if (base.size() > kMaxBase) {
    // keep is 250 minus the prefix length: a 60-character prefix and a 240-character name give 240
    // - 300 + 250 = 190. A prefix of 250 or more leaves no room, and the name is cut to 100.
    const qsizetype keep = valid.size() - base.size() + kMaxBase;
    valid.truncate(keep > 0 ? keep : 100);
    base = prefix + valid;
  }
  QString path = base + QStringLiteral(".txt");
  for (int n = 1; QFileInfo::exists(path); ++n)
    path = base + QStringLiteral("(%1).txt").arg(n);
  return path;
}

QString ExportNames::SendRecordPath(std::int32_t kind) {
  const QString folder = UserFolderPath() + QStringLiteral("/sendRcord");
  QDir().mkpath(folder);
  QString base;
  switch (kind) {
    case HistoryKind::kSingle:
      base = QStringLiteral("会话消息");
      break;
    case HistoryKind::kMultiPerson:
      base = QStringLiteral("多人会话");
      break;
    case HistoryKind::kBroadcast:
      base = QStringLiteral("广播消息");
      break;
    default:
      base = QStringLiteral("消息记录");
  }
  return UniqueTextName(folder, base);
}
