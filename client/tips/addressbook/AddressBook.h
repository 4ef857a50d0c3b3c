#pragma once
// The signed-in user's address book: private groups of outside contacts, kept in table
// addressbook of the main database and never sent anywhere. The built-in group "我的联系人"
// is made when the table has none and cannot be deleted; group names are unique; a contact
// needs a name that is not blank and belongs to a group. Every change is written first and
// the book changes only when its statement succeeded. Every value is bound. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "AddressBookEntry.h"

class AddressBook {
 public:
  enum class Result { kDone, kUnchanged, kEmpty, kExists, kNotAllowed, kFailed };

  static inline const QString kBuiltInGroup = QStringLiteral("我的联系人");

  explicit AddressBook(QString databasePath);

  // Reads the rows, making the built-in group first when the table has none; false when the
  // database could not be read (the book is then empty).
  bool Load();

  // Groups in row order, and the contacts of a group in row order. A contact whose group is
  // gone is not listed.
  std::vector<AddressBookEntry> Groups() const;
  std::vector<AddressBookEntry> Contacts(std::int32_t groupId) const;
  const AddressBookEntry* Find(std::int32_t id) const;

  // The name is trimmed; blank: kEmpty; the name of a group there is: kExists.
  Result AddGroup(const QString& name, std::int32_t* id = nullptr);
  // Blank: kEmpty; its own name: kUnchanged; another group's: kExists.
  Result RenameGroup(std::int32_t id, const QString& name);
  // The groups with every contact in them, in one statement; the built-in group: kNotAllowed
  // and nothing deleted.
  Result DeleteGroups(const std::vector<std::int32_t>& ids);
  // A contact of the group (its pid is set): a name blank after trimming is kEmpty, kept
  // untrimmed otherwise.
  Result AddContact(std::int32_t groupId, AddressBookEntry contact, std::int32_t* id = nullptr);
  // The contact's texts (name, telephone, mobile phone, remark) change.
  Result UpdateContact(const AddressBookEntry& contact);
  Result DeleteContacts(const std::vector<std::int32_t>& ids);
  // The contacts go to the group in one statement; contacts already there are left.
  Result MoveContacts(const std::vector<std::int32_t>& ids, std::int32_t groupId);

  // A contact's label: the name, and the mobile number in brackets on a second line.
  static QString Label(const AddressBookEntry& entry);

 private:
  AddressBookEntry* FindEntry(std::int32_t id);
  bool GroupNamed(const QString& name, std::int32_t except) const;

  QString m_path;
  std::vector<AddressBookEntry> m_rows;
};
