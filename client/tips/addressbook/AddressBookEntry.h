#pragma once
// One row of the address book (table addressbook of the main database): a group (type 0, pid
// 0) or a contact (type 1) of the group pid. Only the built-in group has candel false.

#include <QString>

#include <cstdint>

struct AddressBookEntry {
  std::int32_t id = -1;  // -1 before the row is stored
  std::int32_t pid = 0;
  std::int32_t type = 0;
  QString mobilephone;
  QString fax;
  QString faxextension;
  QString telephone;
  QString remark;
  QString name;
  bool candel = true;

  bool IsGroup() const { return type == 0; }
};
