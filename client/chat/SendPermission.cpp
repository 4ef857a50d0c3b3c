#include "SendPermission.h"

#include <QStringList>

#include <set>

#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "RestrictionState.h"

namespace {

constexpr int kMaxDepartmentDepth = 64;

bool Barred(std::int32_t id, const std::set<std::uint32_t>& persons,
            const std::set<std::uint32_t>& departments, ContactInfo& info) {
  ContactDirectory& directory = ContactDirectory::Current();
  directory.GetContactInfo(id, info, true);
  if (persons.count(static_cast<std::uint32_t>(id)) != 0) return true;
  std::int32_t department = info.m_nParentId;
  for (int depth = 0; depth < kMaxDepartmentDepth && department > 0; ++depth) {
    if (departments.count(static_cast<std::uint32_t>(department)) != 0) return true;
    ContactInfo above;
    directory.GetContactInfo(department, above, true);
    if (above.m_nId == -1 || above.m_nParentId == department) break;
    department = above.m_nParentId;
  }
  return false;
}

bool BarsEverybody(const std::set<std::uint32_t>& ids) {
  return ids.size() == 1 && *ids.begin() == 0;
}

}  // namespace

SendPermission CheckSendPermission(const std::vector<std::int32_t>& receivers, bool forFiles) {
  using namespace RestrictionState;
  const std::set<std::uint32_t> persons = Set(forFiles ? kFilePersons : kMessagePersons);
  const std::set<std::uint32_t> departments =
      Set(forFiles ? kFileDepartments : kMessageDepartments);
  SendPermission permission;
  if (BarsEverybody(persons) || BarsEverybody(departments)) {
    permission.forbidden = !receivers.empty();
    if (permission.forbidden) permission.names = QStringLiteral("所有人");
    return permission;
  }
  QStringList names;
  for (const std::int32_t id : receivers) {
    ContactInfo info;
    if (Barred(id, persons, departments, info)) {
      names << (info.m_nId == -1 ? QString::number(static_cast<std::uint32_t>(id)) : info.m_strName);
    } else {
      permission.allowed.push_back(id);
    }
  }
  permission.forbidden = !names.isEmpty();
  permission.names = names.join(QStringLiteral("、"));
  return permission;
}
