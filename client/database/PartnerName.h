#pragma once
// Who an id of the stored history is: a contact (person or department) or a visitor, with the
// name and the label the history lists and pages show for it.

#include <QString>

#include <cstdint>

struct PartnerName {
  std::int32_t contactType = 0;  // contact table's type (0 removed, 1 department, 2 person)
  std::int32_t avatar = 0;
  QString name;         // nickname, or the visitor's name
  QString displayName;  // the label
  bool visitor = false;
  bool operator==(const PartnerName&) const = default;
};
