#pragma once
// A contact's profile as the personal settings show and edit it: the columns of the contact
// row that its pages read, read in one statement; the own record written back in one
// statement (the signature once, so a later page never overwrites it with an older text); the
// body of the personal details request (11) made from it in memory. UI thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ProfileRecord {
  std::int32_t id = 0;
  QString account;
  QString nickname;  // empty: the account is shown and sent in its place
  QString fullName;
  QString signature;
  std::int32_t sex = 0;     // 0 none, 1 male, 2 female
  std::int32_t avatar = 0;  // built-in avatar index; 10000 the own picture
  QString email;
  QString mobile;
  QString tel;
  QString address;
  QString country;
  QString province;
  QString city;

  bool operator==(const ProfileRecord&) const = default;
  // The nickname, or the account when it is empty.
  QString ShownNickname() const { return nickname.isEmpty() ? account : nickname; }
};

// The contact row of the id in the database file; nothing when the file cannot be read or
// holds no such row (logged).
std::optional<ProfileRecord> LoadProfileRecord(const QString& dbPath, std::int32_t id);
// Writes the editable columns of the record's row (the nickname as shown); false when the
// file cannot be opened or the statement fails (logged).
bool SaveProfileRecord(const QString& dbPath, const ProfileRecord& record);
// The body of request 11: transaction id, id, shown nickname, full name, signature without
// line breaks and tabs, avatar, sex, e-mail, mobile, telephone.
std::vector<std::uint8_t> BuildProfileBody(std::uint32_t transactionId,
                                           const ProfileRecord& record);
