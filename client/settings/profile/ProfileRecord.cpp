/*
 * Moves a profile between the contact table, a ProfileRecord and the body of the details request.
 * Loading and saving each open the database for a single statement with bound values and take a
 * nonzero result as failure. Writing and sending both put the account in place of an empty
 * nickname and clean the signature, so the table and the request carry the same texts.
 */
#include "ProfileRecord.h"

#include "ContactInfo.h"
#include "Log.h"
#include "PersonalDetailsBody.h"
#include "SignatureEdit.h"
#include "Sqlite.h"

std::optional<ProfileRecord> LoadProfileRecord(const QString& dbPath, std::int32_t id) {
  CSqlite db;
  if (db.Open(dbPath) != 0) {
    LogError(__FILE__, __LINE__, u"profile: database %s cannot be opened\r\n", dbPath);
    return std::nullopt;
  }
  if (db.ExecuteQuery(QStringLiteral("SELECT account,nickname,name,description,sex,avatar,email,"
                                     "mobile,tel,address,country,province,city FROM contact "
                                     "WHERE id=?;"),
                      {id}) != 0) {
    LogError(__FILE__, __LINE__, u"profile: %s\r\n", db.GetErrorMessage());
    return std::nullopt;
  }
  // Ends without a log entry, for instance for a visitor, who has no contact row.
  if (db.NextRow() != 0) return std::nullopt;
  ProfileRecord record;
  record.id = id;
  // Columns are read by position, 0 for account to 12 for city; a change to the SELECT list must
  // be matched here.
  record.account = db.GetTextAt(0);
  record.nickname = db.GetTextAt(1);
  record.fullName = db.GetTextAt(2);
  record.signature = db.GetTextAt(3);
  record.sex = db.GetIntAt(4);
  if (record.sex != 1 && record.sex != 2) record.sex = 0;
  record.avatar = db.GetIntAt(5);
  record.email = db.GetTextAt(6);
  record.mobile = db.GetTextAt(7);
  record.tel = db.GetTextAt(8);
  record.address = db.GetTextAt(9);
  record.country = db.GetTextAt(10);
  record.province = db.GetTextAt(11);
  record.city = db.GetTextAt(12);
  return record;
}

bool SaveProfileRecord(const QString& dbPath, const ProfileRecord& record) {
  CSqlite db;
  if (db.Open(dbPath) != 0) {
    LogError(__FILE__, __LINE__, u"profile: database %s cannot be opened\r\n", dbPath);
    return false;
  }
  // The values are bound in the order of the question marks, which differs from the SELECT above;
  // the id comes last.
  if (db.Execute(QStringLiteral("UPDATE contact SET name=?,nickname=?,description=?,account=?,"
                                "sex=?,avatar=?,email=?,mobile=?,tel=?,province=?,city=?,"
                                "country=? WHERE id=?;"),
                 {record.fullName, record.ShownNickname(),
                  CSignatureEdit::CleanSignature(record.signature), record.account, record.sex,
                  record.avatar, record.email, record.mobile, record.tel, record.province,
                  record.city, record.country, record.id}) != 0) {
    LogError(__FILE__, __LINE__, u"profile: %s\r\n", db.GetErrorMessage());
    return false;
  }
  return true;
}

std::vector<std::uint8_t> BuildProfileBody(std::uint32_t transactionId,
                                           const ProfileRecord& record) {
  ContactInfo info;
  info.m_nId = record.id;
  // The names cross over: m_strName takes the nickname, whereas the table's name column holds the
  // full name.
  info.m_strName = record.ShownNickname();
  info.m_strRealName = record.fullName;
  info.m_nAvatar = record.avatar;
  info.m_nSex = record.sex;
  info.m_strEmail = record.email;
  info.m_strMobile = record.mobile;
  info.m_strTel = record.tel;
  return BuildPersonalDetailsBody(transactionId, info,
                                  CSignatureEdit::CleanSignature(record.signature));
}
