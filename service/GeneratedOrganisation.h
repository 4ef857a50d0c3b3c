#pragma once
// The departments and people of a generated organisation (see OrgShape.h), before they are
// written to a directory file. The same count and shape give the same rows.

#include <cstdint>
#include <string>
#include <vector>

#include "OrgShape.h"

struct GeneratedDepartment {
  std::uint32_t id = 0;        // 1, 2, ... in the order they are listed (parents first)
  std::uint32_t parentId = 0;  // 0 at the top
  int level = 1;               // 1 at the top
  std::string name;
};

struct GeneratedPerson {
  std::uint32_t id = 0;  // 1000 + n for user n, 1000 more for each 1,000 departments
  std::uint32_t departmentId = 0;
  std::uint32_t secondDepartmentId = 0;  // 0: in one department only
  std::string account;                   // user<n>@bench.pelquardo, n from 1
  std::string name, nickname, email, mobile;
};

struct GeneratedOrganisation {
  std::vector<GeneratedDepartment> departments;
  std::vector<GeneratedPerson> people;
};

// Throws std::invalid_argument with OrgShape::Problem's reason when the shape cannot be filled.
GeneratedOrganisation GenerateOrganisation(int people, const OrgShape& shape);
