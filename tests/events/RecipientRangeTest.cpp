// Who the send restrictions refuse and where received files go: a contact is in range by its
// id or by a department above it (two levels up included), a set of {0} refuses everybody as
// "所有人"; the first receive rule that names the sender or one of his departments decides, a
// matching rule with an empty path and no match give the receive folder.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "ReceiveFolder.h"
#include "RecipientRange.h"
#include "RestrictionState.h"

namespace {

// Contacts 1002 (bob) and 1003 (carol) in department 7, which lies under 5, under 3, under
// the root; 1004 knows no department; 66 names nobody. Department 9 loops onto itself.
RecipientLookup Organisation() {
  static const std::map<std::int32_t, std::int32_t> parents{{7, 5}, {5, 3}, {3, 0}, {9, 9}};
  return {[](std::int32_t id) {
            ContactInfo info;
            if (id == 66) return info;
            info.m_nId = id;
            info.m_nParentId = id == 1004 ? 12 : id == 1005 ? 9 : 7;
            info.m_strName = id == 1002 ? QStringLiteral("bob") : QStringLiteral("用户%1").arg(id);
            return info;
          },
          [](std::int32_t department) -> std::optional<std::int32_t> {
            const auto found = parents.find(department);
            if (found == parents.end()) return std::nullopt;
            return found->second;
          }};
}

class RecipientRangeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int kind = 1; kind <= 4; ++kind)
      RestrictionState::ReplaceSet(kind, {});
  }
  static void Restrict(int kind, std::set<std::uint32_t> ids) {
    RestrictionState::ReplaceSet(kind, std::move(ids));
  }
};

// A rule names its senders by id; the names beside them are only shown.
std::unique_ptr<FileRule> Rule(const char* ids, const char* path) {
  auto rule = std::make_unique<FileRule>();
  rule->id = QString::fromUtf8(ids);
  rule->sender = QStringLiteral("1002;8;5;3");
  rule->path = QString::fromUtf8(path);
  return rule;
}

}  // namespace

TEST_F(RecipientRangeTest, AContactIsInRangeByItsIdOrADepartmentAboveIt) {
  struct Case {
    const char* name;
    std::int32_t id;
    std::set<std::uint32_t> persons;
    std::set<std::uint32_t> departments;
    bool inRange;
  };
  const Case cases[] = {
      {"named person", 1003, {1003}, {}, true},
      {"other person", 1002, {1003}, {}, false},
      {"own department", 1003, {}, {7}, true},
      {"department two levels up", 1003, {}, {3}, true},
      {"unrelated department", 1003, {}, {8}, false},
      {"department not in the list", 1004, {}, {3}, false},
      {"looping departments end", 1005, {}, {3}, false},
      {"nobody", 66, {}, {7}, false},
      {"id -1", -1, {}, {7}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restrict(RestrictionState::kMessagePersons, c.persons);
    Restrict(RestrictionState::kMessageDepartments, c.departments);
    EXPECT_EQ(IsContactInRange(c.id, RestrictionScope::Messages, Organisation()), c.inRange);
    // The file scope has sets of its own.
    EXPECT_FALSE(IsContactInRange(c.id, RestrictionScope::Files, Organisation()));
  }
}

TEST_F(RecipientRangeTest, RefusedRecipientsAreNamedAndTheOthersAllowed) {
  Restrict(RestrictionState::kFilePersons, {1002, 66});
  std::vector<std::int32_t> allowed;
  QString names;
  EXPECT_TRUE(FormatRecipientNames({1002, 1003, 66, 1004}, allowed, names, RestrictionScope::Files,
                                   Organisation()));
  EXPECT_EQ(allowed, (std::vector<std::int32_t>{1003, 1004}));
  // 66 is refused though nobody by that id is known: it adds no name.
  EXPECT_EQ(names, QStringLiteral("bob"));

  Restrict(RestrictionState::kFileDepartments, {5});
  allowed.clear();
  names.clear();
  EXPECT_TRUE(FormatRecipientNames({1002, 1003, 1004}, allowed, names, RestrictionScope::Files,
                                   Organisation()));
  EXPECT_EQ(allowed, (std::vector<std::int32_t>{1004}));
  EXPECT_EQ(names, QStringLiteral("bob、用户1003"));

  allowed.clear();
  names.clear();
  EXPECT_FALSE(FormatRecipientNames({1002, 1003}, allowed, names, RestrictionScope::Messages,
                                    Organisation()));
  EXPECT_EQ(allowed.size(), 2u);
  EXPECT_TRUE(names.isEmpty());
}

TEST_F(RecipientRangeTest, ASetOfOnlyZeroRefusesEverybody) {
  for (const int kind :
       {RestrictionState::kMessagePersons, RestrictionState::kMessageDepartments}) {
    SCOPED_TRACE(kind);
    Restrict(kind, {0});
    std::vector<std::int32_t> allowed;
    QString names;
    EXPECT_TRUE(FormatRecipientNames({1002, 1003}, allowed, names, RestrictionScope::Messages,
                                     Organisation()));
    EXPECT_EQ(names, QStringLiteral("所有人"));
    EXPECT_TRUE(allowed.empty());
    EXPECT_TRUE(IsRecipientRefused(1004, RestrictionScope::Messages, Organisation()));
    Restrict(kind, {});
  }
  // 0 among other ids is just an id.
  Restrict(RestrictionState::kMessagePersons, {0, 1002});
  EXPECT_FALSE(IsRecipientRefused(1003, RestrictionScope::Messages, Organisation()));
  EXPECT_TRUE(IsRecipientRefused(1002, RestrictionScope::Messages, Organisation()));
}

TEST_F(RecipientRangeTest, TheFirstMatchingReceiveRuleDecides) {
  const QString folder = QStringLiteral("/home/u/recvfiles/");
  const std::vector<std::int32_t> bobDepartments = DepartmentChain(1002, Organisation());
  ASSERT_EQ(bobDepartments, (std::vector<std::int32_t>{7, 5, 3}));
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rules;
    const char* folder;
  };
  const Case cases[] = {
      {"no rules", {}, "/home/u/recvfiles/"},
      {"the sender by id", {{"1002", "/data/bob"}}, "/data/bob/"},
      {"a department two levels up", {{"8; 5 ;", "/data/dept"}}, "/data/dept/"},
      {"the first rule wins", {{"3", "/data/top"}, {"1002", "/data/bob"}}, "/data/top/"},
      {"a matching rule with an empty path",
       {{"1002", ""}, {"1002", "/data/bob"}},
       "/home/u/recvfiles/"},
      {"no match", {{"1003;8", "/data/other"}}, "/home/u/recvfiles/"},
      {"a part of an id is no match",
       {{"100", "/data/x"}, {"10022", "/data/y"}},
       "/home/u/recvfiles/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<FileRule>> rules;
    for (const auto& [ids, path] : c.rules)
      rules.push_back(Rule(ids, path));
    EXPECT_EQ(ChooseReceiveFolder(rules, 1002, bobDepartments, folder),
              QString::fromUtf8(c.folder));
  }
  // The receive folder gains its slash.
  EXPECT_EQ(ChooseReceiveFolder({}, 1002, {}, QStringLiteral("/r")), QStringLiteral("/r/"));
}
