/*
 * Matches the sender's own id and department ids, held as decimal strings, against the
 * semicolon-separated ids of the rules, and turns the winning path into a folder ending in a
 * slash.
 */
#include "ReceiveFolder.h"

#include "FileRuleSet.h"
#include "UserSetup.h"

namespace {

QString WithSlash(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace

QString ChooseReceiveFolder(const std::vector<std::unique_ptr<FileRule>>& rules,
                            std::int32_t senderId, const std::vector<std::int32_t>& departments,
                            const QString& receiveFolder) {
  // Matching is by exact text: sender 7 becomes "7", which an entry "007" does not match.
  QStringList names{QString::number(senderId)};
  for (const std::int32_t department : departments)
    names.append(QString::number(department));
  for (const auto& rule : rules) {
    QStringList entries;
    SplitToStringList(rule->id, u';', entries);
    for (const QString& entry : entries) {
      // The first hit ends both loops, so rule order decides, not how near the department is.
      if (!names.contains(entry.trimmed())) continue;
      return WithSlash(rule->path.trimmed().isEmpty() ? receiveFolder : rule->path);
    }
  }
  return WithSlash(receiveFolder);
}

QString GetReceiveFolderForSender(std::int32_t senderId, const RecipientLookup& lookup) {
  UserSetup& setup = UserSetup::Instance();
  setup.EnsureReceiveFolder();
  FileRuleSet rules;
  rules.Load();
  return ChooseReceiveFolder(rules.Rules(), senderId, DepartmentChain(senderId, lookup),
                             setup.savePath);
}
