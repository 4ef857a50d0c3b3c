// The service's send restrictions applied to a message's receivers: persons and departments
// (also a department further up) bar a receiver, a set of only 0 bars everybody, and the files'
// sets bar files only.

#include <gtest/gtest.h>

#include "KnownPeople.h"
#include "RestrictionState.h"
#include "SendPermission.h"

namespace {

using namespace RestrictionState;

// Gives each test a small directory in which bob sits two levels deep, and leaves the restriction
// sets empty afterwards. The sets live outside the fixture, so they outlast a single test.
class SendPermissionTest : public ::testing::Test {
 protected:
  SendPermissionTest() {
    // bob works in department 50, which lies in department 40.
    m_people.Person(kBob).m_nParentId = 50;
    ContactInfo& team = m_people.Person(50);
    team.m_nId = 50;
    team.m_nType = 1;
    team.m_nParentId = 40;
    ContactInfo& division = m_people.Person(40);
    division.m_nId = 40;
    division.m_nType = 1;
  }
  // Empties kinds 1 to 4, since a set left filled would still bar receivers in whichever test runs
  // next.
  ~SendPermissionTest() override {
    for (int kind = 1; kind <= 4; ++kind)
      ReplaceSet(kind, {});
  }
  KnownPeople m_people;
};

TEST_F(SendPermissionTest, BarredReceiversAreNamedAndTheOthersAllowed) {
  struct Case {
    const char* name;
    int kind;
    std::set<std::uint32_t> barred;
    bool forFiles;
    // True as soon as one receiver is barred, even if others remain in allowed: barring bob alone
    // gives true with {kCarol}.
    bool forbidden;
    std::vector<std::int32_t> allowed;
    // The barred receivers joined by "、", or the single word for everybody when the set holds 0.
    QString names;
  };
  const Case cases[] = {
      {"nobody barred", kMessagePersons, {}, false, false, {kBob, kCarol}, {}},
      {"bob barred", kMessagePersons, {kBob}, false, true, {kCarol}, QStringLiteral("bob")},
      {"both barred", kMessagePersons, {kBob, kCarol}, false, true, {}, QStringLiteral("bob、carol")},
      {"bob's department", kMessageDepartments, {50}, false, true, {kCarol}, QStringLiteral("bob")},
      {"a department above bob's", kMessageDepartments, {40}, false, true, {kCarol},
       QStringLiteral("bob")},
      {"everybody", kMessagePersons, {0}, false, true, {}, QStringLiteral("所有人")},
      {"everybody by department", kMessageDepartments, {0}, false, true, {}, QStringLiteral("所有人")},
      {"files barred, a message asked", kFilePersons, {kBob}, false, false, {kBob, kCarol}, {}},
      {"files barred, files asked", kFilePersons, {kBob}, true, true, {kCarol}, QStringLiteral("bob")},
      {"messages barred, files asked", kMessagePersons, {kBob}, true, false, {kBob, kCarol}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must start from empty sets: the {0} put under kMessagePersons would otherwise
    // still bar everybody in the later case that expects a message to reach both.
    for (int kind = 1; kind <= 4; ++kind)
      ReplaceSet(kind, {});
    ReplaceSet(c.kind, c.barred);
    const SendPermission permission = CheckSendPermission({kBob, kCarol}, c.forFiles);
    EXPECT_EQ(permission.forbidden, c.forbidden);
    // Compares order too, so the allowed receivers must keep the order they were passed in.
    EXPECT_EQ(permission.allowed, c.allowed);
    EXPECT_EQ(permission.names, c.names);
  }
}

}  // namespace
