#include "DisplayNames.h"

#include "StatementSupport.h"

namespace {

void LoadContactNames(CSqlite& db, std::map<std::int32_t, QString>& names) {
  if (!RunQuery(db, u"SELECT id,nickname,type,description,avatar FROM contact;"_qs)) return;
  while (db.NextRow() == 0) {
    const std::int32_t id = db.GetInt(u"id"_qs);
    QString name = db.GetText(u"nickname"_qs);
    if (name.isEmpty()) name = QString::number(id);
    const QString description = db.GetText(u"description"_qs);
    if (db.GetInt(u"type"_qs) == 1)
      names[id] = u"部门(%1)"_qs.arg(name);
    else if (!description.isEmpty())
      names[id] = u"%1(%2)"_qs.arg(name, description);
    else
      names[id] = name;
  }
}

QString VisitorPlace(const CSqlite& db) {
  const QString province = db.GetText(u"last_login_province"_qs).trimmed();
  const QString city = db.GetText(u"last_login_city"_qs).trimmed();
  if (province == city) return city;
  return province + city;
}

void LoadVisitorNames(CSqlite& db, std::map<std::int32_t, QString>& names) {
  if (RunQuery(db,
               u"SELECT id,remark,last_login_province,last_login_city FROM visitor WHERE "
               u"type<>1;"_qs)) {
    while (db.NextRow() == 0) {
      const std::int32_t id = db.GetInt(u"id"_qs);
      const QString remark = db.GetText(u"remark"_qs);
      const QString place = VisitorPlace(db);
      const QString number = QString::number(id);
      if (!place.isEmpty())
        names[id] = remark.isEmpty() ? u"%1的访客%2"_qs.arg(place, number)
                                     : u"%1（%2的访客%3）"_qs.arg(remark, place, number);
      else
        names[id] =
            remark.isEmpty() ? u"访客%1"_qs.arg(number) : u"%1（访客%2）"_qs.arg(remark, number);
    }
  }
  // WeChat visitors are named by their WeChat name.
  if (!RunQuery(db,
                u"SELECT  visitor.id,visitor.remark,visitor_weixin_info.name FROM "
                u"visitor,visitor_weixin_info WHERE visitor.id=visitor_weixin_info.id;"_qs))
    return;
  while (db.NextRow() == 0) {
    const std::int32_t id = db.GetIntAt(0);
    const QString remark = db.GetTextAt(1);
    QString name = db.GetTextAt(2);
    if (name.isEmpty()) name = u"访客%1"_qs.arg(id);
    names[id] = remark.isEmpty() ? name : u"%1（%2）"_qs.arg(remark, name);
  }
}

}  // namespace

void LoadDisplayNameMap(std::int32_t kind, std::map<std::int32_t, QString>& names) {
  if (kind != 1 && kind != 2) return;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  if (kind == 1)
    LoadContactNames(db, names);
  else
    LoadVisitorNames(db, names);
}
