/*
 * Builds id-to-name maps from the contact and visitor tables of the main database. Each loader
 * fills PartnerName entries, with a plain name and a longer display name; LoadDisplayNameMap
 * passes on just the display names of one kind, while LoadPartnerNameMap merges both kinds and
 * adds visitors' avatars.
 */
#include "DisplayNames.h"

#include "ContactDirectory.h"
#include "StatementSupport.h"

namespace {

void LoadContactNames(CSqlite& db, std::map<std::int32_t, PartnerName>& names) {
  if (!RunQuery(db, u"SELECT id,nickname,type,description,avatar FROM contact;"_qs)) return;
  while (db.NextRow() == 0) {
    PartnerName entry;
    const std::int32_t id = db.GetInt(u"id"_qs);
    entry.name = db.GetText(u"nickname"_qs);
    if (entry.name.isEmpty()) entry.name = QString::number(id);
    entry.contactType = db.GetInt(u"type"_qs);
    entry.avatar = db.GetInt(u"avatar"_qs);
    const QString description = db.GetText(u"description"_qs);
    // Type 1 is shown with the department label, and its description is ignored.
    if (entry.contactType == 1)
      entry.displayName = u"部门(%1)"_qs.arg(entry.name);
    else if (!description.isEmpty())
      entry.displayName = u"%1(%2)"_qs.arg(entry.name, description);
    else
      entry.displayName = entry.name;
    names[id] = entry;
  }
}

QString VisitorPlace(const CSqlite& db) {
  const QString province = db.GetText(u"last_login_province"_qs).trimmed();
  const QString city = db.GetText(u"last_login_city"_qs).trimmed();
  // Equal values are written once: 北京 and 北京 give 北京, while 广东 and 深圳 give 广东深圳. Both empty give
  // an empty place.
  if (province == city) return city;
  return province + city;
}

std::int32_t VisitorAvatar(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, false);
  return info.m_nId == -1 ? 0 : info.m_nAvatar;
}

// The second query must run after the first, because its entries replace those of the same id. A
// failed first query does not stop it.
void LoadVisitorNames(CSqlite& db, std::map<std::int32_t, PartnerName>& names) {
  if (RunQuery(db,
               u"SELECT id,remark,last_login_province,last_login_city FROM visitor WHERE "
               u"type<>1;"_qs)) {
    while (db.NextRow() == 0) {
      PartnerName entry;
      entry.visitor = true;
      const std::int32_t id = db.GetInt(u"id"_qs);
      const QString remark = db.GetText(u"remark"_qs);
      const QString place = VisitorPlace(db);
      const QString number = QString::number(id);
      const QString anonymous = u"访客%1"_qs.arg(number);
      entry.name = remark.isEmpty() ? anonymous : remark;
      // With id 12, place 北京 and remark 老王 this gives 老王（北京的访客12）; without the remark, 北京的访客12.
      if (!place.isEmpty())
        entry.displayName = remark.isEmpty() ? u"%1的访客%2"_qs.arg(place, number)
                                             : u"%1（%2的访客%3）"_qs.arg(remark, place, number);
      else
        entry.displayName = remark.isEmpty() ? anonymous : u"%1（访客%2）"_qs.arg(remark, number);
      names[id] = entry;
    }
  }
  // WeChat visitors are named by their WeChat name.
  if (!RunQuery(db,
                u"SELECT  visitor.id,visitor.remark,visitor_weixin_info.name FROM "
                u"visitor,visitor_weixin_info WHERE visitor.id=visitor_weixin_info.id;"_qs))
    return;
  while (db.NextRow() == 0) {
    PartnerName entry;
    entry.visitor = true;
    const std::int32_t id = db.GetIntAt(0);
    const QString remark = db.GetTextAt(1);
    // Here the remark goes into the display name alone, unlike above, where it becomes the name
    // itself.
    entry.name = db.GetTextAt(2);
    if (entry.name.isEmpty()) entry.name = u"访客%1"_qs.arg(id);
    entry.displayName = remark.isEmpty() ? entry.name : u"%1（%2）"_qs.arg(remark, entry.name);
    names[id] = entry;
  }
}

}  // namespace

void LoadDisplayNameMap(std::int32_t kind, std::map<std::int32_t, QString>& names) {
  if (kind != 1 && kind != 2) return;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  std::map<std::int32_t, PartnerName> entries;
  if (kind == 1)
    LoadContactNames(db, entries);
  else
    LoadVisitorNames(db, entries);
  // Ids already in the caller's map are overwritten when loaded again; the others stay.
  for (const auto& [id, entry] : entries)
    names[id] = entry.displayName;
}

bool LoadPartnerNameMap(std::map<std::int32_t, PartnerName>& names) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  LoadContactNames(db, names);
  // Visitors' avatars come from the contact lookup, which may read the database itself.
  std::map<std::int32_t, PartnerName> visitors;
  LoadVisitorNames(db, visitors);
  // Closed before the lookups below, so this connection is not held open while they run.
  db.Close();
  for (auto& [id, entry] : visitors) {
    entry.avatar = VisitorAvatar(id);
    // A visitor replaces a contact of the same id.
    names[id] = entry;
  }
  // True means the database opened; a loader whose query failed just adds nothing.
  return true;
}
