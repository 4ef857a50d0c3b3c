#pragma once
// The shape of a generated organisation (standin-service --generate-org N with the --org-*
// options): how many departments there are, how deep they nest, how unequal their sizes are,
// what the names look like, which fields are filled and what share of the people also sits
// in a second department. The defaults give the plain shape: departments of 50 side by side,
// short Latin names, no e-mail, mobile or nickname.

#include <string>

struct OrgShape {
  static constexpr int kPlainDepartmentSize = 50;
  static constexpr int kMaxDepth = 12;

  int departments = 0;        // 0: one per 50 people
  int depth = 1;              // levels of departments, 1 to kMaxDepth
  int largestDepartment = 0;  // 0: every department the same size; else sizes from 1 to it
  bool cjkNames = false;      // long Chinese names of people and departments
  bool filledFields = false;  // e-mail, mobile and nickname filled
  int secondDepartmentPercent = 0;  // of the people, 0 to 100

  // The shape of a large real organisation: 3,000 departments up to 12 levels deep, sizes
  // from 1 to 8,000, long Chinese names, e-mail, mobile and nickname filled, a fifth of the
  // people in two departments.
  static OrgShape Real();

  // The number of departments for this many people.
  int DepartmentsFor(int people) const;
  // Empty when the shape can be generated with this many people, else the reason.
  std::string Problem(int people) const;
};
