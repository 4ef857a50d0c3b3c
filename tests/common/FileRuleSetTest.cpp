/*
 * Checks how a per-account set of file rules is kept in step with its INI file. The fixture
 * chooses the account before it loads the set, since the file's path holds the account name. Tests
 * then either go through the set's own add, remove and update calls, or write sections straight
 * into the file and load a second set from it. Raw values are read back beside the in-memory list,
 * so both sides of a change are seen.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "FileRuleSet.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "TestSupport.h"

namespace {

class FileRuleSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionPaths::SetAccount(QStringLiteral("bob"));
    m_rules.Load();
  }
  void TearDown() override { SessionPaths::SetAccount(QString()); }

  // The fallback -99 marks an absent key, so it can't be mistaken for the 0 and -1 that a new file
  // holds.
  int RulesValue(const char* key) const {
    return ProfileIni::GetInt(m_rules.IniPath(), QStringLiteral("RULES"), QLatin1String(key), -99);
  }
  bool Add(const QString& sender) {
    auto rule = std::make_unique<FileRule>();
    rule->id = QStringLiteral("7");
    rule->sender = sender;
    rule->path = QStringLiteral("/tmp/in");
    return m_rules.AddRule(std::move(rule));
  }

  // Declared before m_rules, so the data folder exists before the set is built and is destroyed
  // after it.
  ScopedDataFolder m_data;
  FileRuleSet m_rules;
};

TEST_F(FileRuleSetTest, NewAccountStartsWithAnEmptyRulesFile) {
  EXPECT_EQ(m_rules.IniPath(), m_data.file(QStringLiteral("rules/bob/Rules.ini")));
  EXPECT_TRUE(QFileInfo::exists(m_rules.IniPath()));
  EXPECT_EQ(RulesValue("Count"), 0);
  EXPECT_EQ(RulesValue("MaxNum"), -1);
  EXPECT_TRUE(m_rules.Rules().empty());
}

TEST_F(FileRuleSetTest, RemovedSectionIsReusedBeforeANewOne) {
  ASSERT_TRUE(Add(QStringLiteral("1")));
  ASSERT_TRUE(Add(QStringLiteral("2")));
  ASSERT_TRUE(Add(QStringLiteral("3")));
  EXPECT_EQ(RulesValue("MaxNum"), 2);
  EXPECT_EQ(m_rules.Rules()[2]->section, QStringLiteral("r2"));
  EXPECT_EQ(m_rules.Rules()[2]->position, QStringLiteral("2"));

  // Removing the middle rule leaves r0 and r2. Count drops to 2, but MaxNum stays 2 because it is
  // the highest section index, and the gap at 1 is the free slot.
  ASSERT_TRUE(m_rules.RemoveRule(*m_rules.Rules()[1]));
  EXPECT_EQ(RulesValue("Count"), 2);
  int slot = -1;
  EXPECT_TRUE(m_rules.FindFreeSlot(slot));
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(RulesValue("MaxNum"), 2);

  // The new rule fills section r1 yet stands last in the list, so list order doesn't follow
  // section numbers. With r0 to r2 taken, the next search gives 3 and MaxNum then reads 3, while
  // Count stays at the three real rules.
  ASSERT_TRUE(Add(QStringLiteral("4")));
  EXPECT_EQ(m_rules.Rules().back()->section, QStringLiteral("r1"));
  EXPECT_TRUE(m_rules.FindFreeSlot(slot));
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(RulesValue("MaxNum"), 3);
  EXPECT_EQ(RulesValue("Count"), 3);

  FileRuleSet reloaded;
  reloaded.Load();
  ASSERT_EQ(reloaded.Rules().size(), 3u);
}

TEST_F(FileRuleSetTest, LoadOrdersByNumericPositionAndSkipsRulesWithoutSender) {
  const QString ini = m_rules.IniPath();
  const auto writeRule = [&](const char* section, const char* sender, const QString& position) {
    ProfileIni::WriteSection(ini, QLatin1String(section),
                             {{QStringLiteral("id"), QStringLiteral("1")},
                              {QStringLiteral("sender"), QLatin1String(sender)},
                              {QStringLiteral("path"), QLatin1String(section)},
                              {QStringLiteral("position"), position}});
  };
  // Positions 10 and 9 sort as numbers, so r2 comes before r0; as text "10" would come first. r3
  // has no position and goes last, and r1 has no sender and isn't loaded.
  writeRule("r0", "1001", QStringLiteral("10"));
  writeRule("r1", "", QStringLiteral("0"));
  writeRule("r2", "1002", QStringLiteral("9"));
  writeRule("r3", "1003", QString());
  ProfileIni::WriteString(ini, QStringLiteral("RULES"), QStringLiteral("MaxNum"),
                          QStringLiteral("3"));
  ProfileIni::WriteString(ini, QStringLiteral("RULES"), QStringLiteral("Count"),
                          QStringLiteral("3"));

  FileRuleSet rules;
  rules.Load();
  ASSERT_EQ(rules.Rules().size(), 3u);
  EXPECT_EQ(rules.Rules()[0]->section, QStringLiteral("r2"));
  EXPECT_EQ(rules.Rules()[1]->section, QStringLiteral("r0"));
  EXPECT_EQ(rules.Rules()[2]->section, QStringLiteral("r3"));

  // Slot 1 is free although the file has a section r1: without a sender it holds no rule.
  int slot = -1;
  EXPECT_TRUE(rules.FindFreeSlot(slot));
  EXPECT_EQ(slot, 1);

  FileRule changed = *rules.Rules()[0];
  changed.path = QStringLiteral("/new");
  EXPECT_TRUE(rules.UpdateRule(changed));
  EXPECT_EQ(ProfileIni::GetString(ini, QStringLiteral("r2"), QStringLiteral("path")),
            QStringLiteral("/new"));
  // The section name tells the update where to write, so a rule without one is refused.
  changed.section.clear();
  EXPECT_FALSE(rules.UpdateRule(changed));
}

TEST(SplitToStringListTest, SkipsEmptyPieces) {
  // Pieces are appended to what the list already holds; the doubled and the trailing semicolon add
  // nothing.
  QStringList list{QStringLiteral("kept")};
  SplitToStringList(QStringLiteral("1001;;1002;"), u';', list);
  EXPECT_EQ(list,
            (QStringList{QStringLiteral("kept"), QStringLiteral("1001"), QStringLiteral("1002")}));
}

}  // namespace
