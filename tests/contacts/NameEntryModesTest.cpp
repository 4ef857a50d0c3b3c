// The name entry dialog's modes and the check that runs when the user confirms it.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "NameEntryModes.h"

TEST(NameEntryModes, EachModeHasItsTitleLabelLimitAndCheck) {
  struct Row {
    int mode;
    bool isNew;
    const char* title;
    const char* label;
    int limit;
    bool check;
    bool password;
  } rows[] = {
      {1, true, "添加新组", "分组名称：", 20, true, false},
      {1, false, "重命名联系人组", "编辑分组名：", 20, true, false},
      {2, true, "添加新组", "分组名称：", 60, true, false},
      {2, false, "重命名联系人组", "编辑分组名：", 60, true, false},
      {3, true, "设置密码", "请输入密码（可选）：", 10, false, true},
      {3, false, "验证密码", "请输入密码：", 10, false, true},
      {4, true, "添加分组", "分组名称：", 20, true, false},
      {4, false, "重命名分组", "编辑分组名称：", 20, true, false},
      {5, true, "修改备注名称", "请输入备注名称：", 30, false, false},
      {5, false, "修改备注名称", "请输入备注名称：", 30, false, false},
      {9, true, "", "", 60, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.mode << (row.isNew ? " new" : " rename"));
    const NameEntryMode mode = NameEntryModeOf(row.mode, row.isNew);
    EXPECT_EQ(mode.title, QString::fromUtf8(row.title));
    EXPECT_EQ(mode.label, QString::fromUtf8(row.label));
    EXPECT_EQ(mode.limit, row.limit);
    EXPECT_EQ(mode.checkName, row.check);
    EXPECT_EQ(mode.password, row.password);
  }
}

TEST(NameEntryModes, ANameIsFreeUnlessAnotherGroupCarriesItExactly) {
  const std::vector<std::pair<std::int32_t, QString>> groups = {
      {1, QStringLiteral("同事")}, {2, QStringLiteral("Friends")}, {3, QStringLiteral("😀 \"x\"")}};
  EXPECT_FALSE(IsNameFree(QStringLiteral("同事"), true, 0, groups));
  EXPECT_FALSE(IsNameFree(QStringLiteral("😀 \"x\""), true, 0, groups));
  EXPECT_TRUE(IsNameFree(QStringLiteral("friends"), true, 0, groups));  // case counts
  // Renaming a group to its own name passes; to another group's name does not.
  EXPECT_TRUE(IsNameFree(QStringLiteral("同事"), false, 1, groups));
  EXPECT_FALSE(IsNameFree(QStringLiteral("Friends"), false, 1, groups));
  EXPECT_TRUE(IsNameFree(QString(), true, 0, groups));
  EXPECT_FALSE(IsNameFree(QString(), true, 0, std::vector<std::pair<std::int32_t, QString>>{
                                                  {5, QString()}}));
}

TEST(NameEntryModes, ConfirmingTrimsAndRefusesWhileSignedOutOrForATakenName) {
  QStringList asked;
  const auto takenIsUsed = [&asked](const QString& name) {
    asked << name;
    return name != QStringLiteral("used");
  };
  struct Case {
    int mode;
    bool signedIn;
    QString typed;
    NameEntryOutcome outcome;
    QString text;  // the dialog's text afterwards
    bool checked;
  } cases[] = {
      {1, true, QStringLiteral("  a  b \t"), NameEntryOutcome::Done, QStringLiteral("a  b"), true},
      {4, true, QStringLiteral(" used "), NameEntryOutcome::NameTaken, QStringLiteral("used"),
       true},
      {3, true, QStringLiteral("used"), NameEntryOutcome::Done, QStringLiteral("used"), false},
      {5, true, QStringLiteral("used"), NameEntryOutcome::Done, QStringLiteral("used"), false},
      {1, false, QStringLiteral("new"), NameEntryOutcome::NotSignedIn, QStringLiteral("initial"),
       false},
      {3, false, QStringLiteral("pw"), NameEntryOutcome::NotSignedIn, QStringLiteral("initial"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    asked.clear();
    QString text = QStringLiteral("initial");
    EXPECT_EQ(ConfirmNameEntry(c.mode, true, c.signedIn, c.typed, takenIsUsed, text), c.outcome);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(!asked.isEmpty(), c.checked);
  }
}
