/*
 * Supplies the preset large shape, derives department counts and checks whether a shape fits a
 * number of people.
 */
#include "OrgShape.h"

OrgShape OrgShape::Real() {
  OrgShape shape;
  shape.departments = 3000;
  shape.depth = kMaxDepth;
  shape.largestDepartment = 8000;
  shape.cjkNames = true;
  shape.filledFields = true;
  shape.secondDepartmentPercent = 20;
  return shape;
}

int OrgShape::DepartmentsFor(int people) const {
  // Rounds up, so a partly filled department still counts: 101 people give (101 + 49) / 50 = 3.
  return departments > 0 ? departments
                         : (people + kPlainDepartmentSize - 1) / kPlainDepartmentSize;
}

std::string OrgShape::Problem(int people) const {
  if (people < 1) return "the organisation needs at least one person";
  if (departments < 0 || DepartmentsFor(people) > people)
    return "every department needs at least one person";
  if (depth < 1 || depth > kMaxDepth) return "departments nest 1 to 12 levels deep";
  if (largestDepartment < 0 || largestDepartment > people)
    return "the largest department cannot hold more than everybody";
  // The product is taken in long long because it can exceed an int.
  if (largestDepartment > 0 &&
      static_cast<long long>(largestDepartment) * DepartmentsFor(people) < people)
    return "the departments cannot hold everybody at that largest size";
  // Ten people in 4 departments with a largest of 8 leave 2 for the 3 others, so this is refused;
  // a largest of 7 passes.
  if (largestDepartment > 0 && people - largestDepartment < DepartmentsFor(people) - 1)
    return "the other departments need at least one person each";
  if (secondDepartmentPercent < 0 || secondDepartmentPercent > 100)
    return "the share in a second department is a percentage";
  if (secondDepartmentPercent > 0 && DepartmentsFor(people) < 2)
    return "a second department needs two departments";
  return {};
}
