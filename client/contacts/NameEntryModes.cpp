/*
 * Supplies the name entry dialog's texts and limits by mode and decides whether a confirmed text
 * is accepted. ConfirmNameEntry looks up the mode again for its checkName flag and leaves the
 * comparison to the caller's isUnique; IsNameFree makes such a comparison over a list of groups.
 */
#include "NameEntryModes.h"

#include <algorithm>

NameEntryMode NameEntryModeOf(int mode, bool isNew) {
  const QString addGroup = QStringLiteral("添加新组");
  const QString renameContactGroup = QStringLiteral("重命名联系人组");
  const QString groupName = QStringLiteral("分组名称：");
  const QString editGroupName = QStringLiteral("编辑分组名：");
  switch (mode) {
    case 1:
      return {isNew ? addGroup : renameContactGroup, isNew ? groupName : editGroupName, 20};
    case 2:
      return {isNew ? addGroup : renameContactGroup, isNew ? groupName : editGroupName, 60};
    case 3:
      return {isNew ? QStringLiteral("设置密码") : QStringLiteral("验证密码"),
              isNew ? QStringLiteral("请输入密码（可选）：") : QStringLiteral("请输入密码："), 10,
              false, true};
    case 4:
      return {isNew ? QStringLiteral("添加分组") : QStringLiteral("重命名分组"),
              isNew ? groupName : QStringLiteral("编辑分组名称："), 20};
    case 5:
      return {QStringLiteral("修改备注名称"), QStringLiteral("请输入备注名称："), 30, false};
    default:
      return {};
  }
}

bool IsNameFree(const QString& name, bool isNew, std::int32_t id,
                std::span<const std::pair<std::int32_t, QString>> groups) {
  return std::none_of(groups.begin(), groups.end(), [&](const auto& group) {
    // Renaming a group to its present name is no clash, because its own entry is passed over.
    if (!isNew && group.first == id) return false;
    return group.second == name;
  });
}

NameEntryOutcome ConfirmNameEntry(int mode, bool isNew, bool signedIn, const QString& editText,
                                  const std::function<bool(const QString&)>& isUnique,
                                  QString& text) {
  // Returns before text is assigned, so the caller's string keeps its old value.
  if (!signedIn) return NameEntryOutcome::NotSignedIn;
  text = editText.trimmed();
  // An empty isUnique counts as no check, since calling it would throw. On NameTaken, text already
  // holds the trimmed name.
  if (NameEntryModeOf(mode, isNew).checkName && isUnique && !isUnique(text))
    return NameEntryOutcome::NameTaken;
  return NameEntryOutcome::Done;
}
