// The generated organisations of the benchmarks: each shape gives the departments, depth, sizes,
// names, fields and second departments it asks for, the same every time, and a shape that the
// people cannot fill is refused with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "GeneratedOrganisation.h"

namespace {

// Generates organisations from a table of shapes and measures them, then checks that impossible
// shapes are refused. For each shape the departments are walked first, for their ids, nesting and
// names, and the people after them, because the people's checks lean on the department count; the
// sizes gathered on the way are compared with the table at the end. Shapes that cannot be filled
// have to fail twice, with a reason from Problem and an exception from GenerateOrganisation.
bool HasNonAscii(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

}  // namespace

TEST(GeneratedOrganisationTest, EachShapeGivesWhatItAsksFor) {
  OrgShape sized;
  sized.departments = 40;
  OrgShape deep;
  deep.departments = 60;
  deep.depth = 7;
  OrgShape unequal;
  unequal.departments = 100;
  unequal.largestDepartment = 900;
  OrgShape small = OrgShape::Real();
  small.departments = 300;
  small.largestDepartment = 2000;
  struct Case {
    const char* what;
    int people;
    OrgShape shape;
    int departments;
    // minSize is a lower bound for the smallest department, while maxSize has to be met exactly by
    // the largest.
    int minSize, maxSize;  // every department's people
    // In the last case 3000 departments take the ids 1 to 3000, which run past 1001, so the people
    // start at 4001.
    std::uint32_t firstPersonId;
  } const cases[] = {
      {"plain: departments of 50, the last one the rest", 1030, {}, 21, 30, 50, 1001},
      {"a count of departments: sizes as equal as can be", 1030, sized, 40, 25, 26, 1001},
      {"nested seven deep", 1030, deep, 60, 17, 18, 1001},
      {"unequal sizes up to the largest", 5000, unequal, 100, 1, 900, 1001},
      {"the real shape, smaller", 10000, small, 300, 1, 2000, 1001},
      {"the real shape", 50000, OrgShape::Real(), 3000, 1, 8000, 4001},
  };
  // In the plain case 1030 people fill twenty departments of 50 and leave 30 for the 21st. Spread
  // over 40, 1030 / 40 = 25.75 gives departments of 25 or 26.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GeneratedOrganisation org = GenerateOrganisation(c.people, c.shape);
    ASSERT_EQ(static_cast<int>(org.departments.size()), c.departments);
    ASSERT_EQ(static_cast<int>(org.people.size()), c.people);
    // Parents come first and the depth stays within the shape's, which the deepest reaches.
    int deepest = 0;
    for (std::size_t d = 0; d < org.departments.size(); ++d) {
      const GeneratedDepartment& department = org.departments[d];
      EXPECT_EQ(department.id, d + 1);
      if (department.parentId == 0) {
        EXPECT_EQ(department.level, 1);
      } else {
        // Fatal, because the next line uses the parent as an index: department p sits at p - 1,
        // which is in range and already checked when p is below the current id.
        ASSERT_LT(department.parentId, department.id);
        EXPECT_EQ(department.level, org.departments[department.parentId - 1].level + 1);
      }
      deepest = std::max(deepest, department.level);
      EXPECT_EQ(HasNonAscii(department.name), c.shape.cjkNames) << department.name;
    }
    EXPECT_EQ(deepest, c.shape.depth);

    std::map<std::uint32_t, int> sizes;
    int twice = 0;
    for (std::size_t n = 0; n < org.people.size(); ++n) {
      const GeneratedPerson& person = org.people[n];
      // People and departments share one number space: no person takes a department's id.
      EXPECT_EQ(person.id, c.firstPersonId + n);
      EXPECT_GT(person.id, org.departments.size());
      // Counts first departments alone, so the sizes add up to the number of people. A department
      // without anybody gets no key and shows up as a missing entry.
      ++sizes[person.departmentId];
      if (person.secondDepartmentId != 0) {
        ++twice;
        EXPECT_NE(person.secondDepartmentId, person.departmentId);
        EXPECT_LE(person.secondDepartmentId, org.departments.size());
      }
      EXPECT_EQ(HasNonAscii(person.name), c.shape.cjkNames) << person.name;
      EXPECT_EQ(!person.email.empty() && !person.mobile.empty() && !person.nickname.empty(),
                c.shape.filledFields);
    }
    EXPECT_EQ(static_cast<int>(sizes.size()), c.departments);  // none is empty
    int smallest = c.people, largest = 0;
    for (const auto& [department, size] : sizes) {
      smallest = std::min(smallest, size);
      largest = std::max(largest, size);
    }
    EXPECT_GE(smallest, c.minSize);
    EXPECT_EQ(largest, c.maxSize);
    if (c.shape.largestDepartment > 0) {
      EXPECT_EQ(smallest, 1);
      // Most departments are small, as in a real organisation.
      const auto belowTenth = std::count_if(sizes.begin(), sizes.end(), [&](const auto& entry) {
        // For a largest department of 900 the limit is 90, and more than 50 of the 100 departments
        // have to stay below it.
        return entry.second < c.shape.largestDepartment / 10;
      });
      EXPECT_GT(belowTenth, c.departments / 2);
    }
    const double share = 100.0 * twice / c.people;
    // The tolerance is a tenth of the share asked for: 20 percent would allow 18 to 22, and 0
    // percent allows nobody at all.
    EXPECT_NEAR(share, c.shape.secondDepartmentPercent, c.shape.secondDepartmentPercent / 10.0);
    if (c.shape.cjkNames) {
      // size() counts bytes, and a common CJK character takes three in UTF-8, so 31 bytes can be
      // as few as eleven characters.
      EXPECT_GT(org.people.front().name.size(), 30u);
    }
  }
  // The same count and shape give the same organisation.
  const GeneratedOrganisation first = GenerateOrganisation(4000, small);
  const GeneratedOrganisation again = GenerateOrganisation(4000, small);
  ASSERT_EQ(first.people.size(), again.people.size());
  for (std::size_t n = 0; n < first.people.size(); ++n) {
    EXPECT_EQ(first.people[n].name, again.people[n].name);
    EXPECT_EQ(first.people[n].departmentId, again.people[n].departmentId);
    EXPECT_EQ(first.people[n].secondDepartmentId, again.people[n].secondDepartmentId);
  }
}

TEST(GeneratedOrganisationTest, AShapeThePeopleCannotFillIsRefused) {
  const auto with = [](auto change) {
    OrgShape shape;
    change(shape);
    return shape;
  };
  struct Case {
    const char* what;
    int people;
    OrgShape shape;
  } const cases[] = {
      {"nobody", 0, {}},
      {"more departments than people", 10, with([](OrgShape& s) { s.departments = 11; })},
      {"too deep", 100, with([](OrgShape& s) { s.depth = 13; })},
      {"no depth", 100, with([](OrgShape& s) { s.depth = 0; })},
      {"a largest department above everybody", 100,
       with([](OrgShape& s) { s.largestDepartment = 101; })},
      {"departments too small for everybody", 100, with([](OrgShape& s) {
         // Four departments of at most 20 hold 80 of the 100 people.
         s.departments = 4;
         s.largestDepartment = 20;
       })},
      {"no room for one person in each other department", 100, with([](OrgShape& s) {
         // The largest takes 50 and the other 59 need one person each: 109, with 100 people to
         // place.
         s.departments = 60;
         s.largestDepartment = 50;
       })},
      {"a share above everybody", 100, with([](OrgShape& s) { s.secondDepartmentPercent = 101; })},
      {"a second department of one", 40, with([](OrgShape& s) { s.secondDepartmentPercent = 20; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.shape.Problem(c.people).empty());
    EXPECT_THROW(GenerateOrganisation(c.people, c.shape), std::invalid_argument);
  }
  // Shows that Problem also accepts a shape, so the refusals above are not its answer to
  // everything.
  EXPECT_TRUE(OrgShape::Real().Problem(50000).empty());
}
