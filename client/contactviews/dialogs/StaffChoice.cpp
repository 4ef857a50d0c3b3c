/*
 * Turns store persons and visitors into the lists of a transfer dialog. Colleagues are gathered as
 * copies of their records, and rows are then built from such records, each pairing the item text
 * with a record adjusted for drawing. A visitor passes through VisitorToContact first, and
 * VisitorRow then overrides the flag and signature. Search results are indexes, so they hold only
 * for the candidate vector that was searched.
 */
#include "contactviews/dialogs/StaffChoice.h"

#include <variant>

#include "ContactListFunctions.h"
#include "ContactStore.h"

namespace {

constexpr std::uint16_t kWeChatVisitor = 1;
constexpr std::int32_t kOnline = 2;

// Both the type and the variant must say WeChat; otherwise the result is null and the callers
// treat the visitor as an ordinary one.
const VisitorWeixinInfo* WeChatDetails(const VisitorInfo& visitor) {
  if (visitor.type != kWeChatVisitor) return nullptr;
  return std::get_if<VisitorWeixinInfo>(&visitor.details);
}

}  // namespace

std::vector<ContactInfo> CollectOnlineStaff(const CContactStore& store) {
  std::vector<ContactInfo> staff;
  const std::int32_t own = store.OwnRecord().m_nId;
  for (int row = 0; row < store.PersonCount(); ++row) {
    const ContactInfo& person = store.PersonAt(row);
    if (person.m_bIsVisitor || person.m_nId == own) continue;
    if (person.m_nState == kOnline || person.m_nPhoneState == kOnline) staff.push_back(person);
  }
  return staff;
}

QString GeneratedVisitorName(const VisitorInfo& visitor) {
  if (const VisitorWeixinInfo* weChat = WeChatDetails(visitor)) return weChat->name;
  const QString province = visitor.last_login_province.trimmed();
  const QString city = visitor.last_login_city.trimmed();
  // For visitor 7, no place gives "访客7", 北京 and 北京 give "北京的访客7", and 广东 and 深圳 give "广东深圳的访客7".
  // With one of the two empty, the last form shows just the other.
  if (province.isEmpty() && city.isEmpty()) return QStringLiteral("访客%1").arg(visitor.id);
  if (province == city) return QStringLiteral("%1的访客%2").arg(province).arg(visitor.id);
  return QStringLiteral("%1%2的访客%3").arg(province, city).arg(visitor.id);
}

ContactInfo VisitorToContact(const VisitorInfo& visitor) {
  ContactInfo contact;
  contact.m_nId = visitor.id;
  contact.m_nType = 2;
  contact.m_strDescription = visitor.remark;
  // Visitor state 1 becomes the contact state 2 that CollectOnlineStaff also tests for; other
  // states become 0.
  contact.m_nState = visitor.state == 1 ? kOnline : 0;
  contact.EditDetails().m_strProvince = visitor.last_login_province;
  contact.EditDetails().m_strCity = visitor.last_login_city;
  contact.m_nUpdateTime = static_cast<std::int32_t>(visitor.update_time);
  contact.m_nOrgId = static_cast<std::int32_t>(visitor.orgid);
  contact.m_bVisitorSessionOpen = visitor.session_state == 1 ? 1 : 0;
  contact.m_nVisitorType = visitor.type;
  contact.m_bIsVisitor = 1;
  if (const VisitorWeixinInfo* weChat = WeChatDetails(visitor)) {
    contact.m_strName = weChat->name;
    contact.m_nSex = weChat->sex;
  } else {
    contact.m_strName = QStringLiteral("访客%1").arg(visitor.id);
  }
  contact.m_nAvatar = VisitorAvatar(visitor.type);
  return contact;
}

StaffChoiceRow VisitorRow(const VisitorInfo& visitor) {
  StaffChoiceRow row;
  const QString generated = GeneratedVisitorName(visitor);
  row.record = VisitorToContact(visitor);
  row.record.m_bIsVisitor = 0;
  if (!visitor.remark.isEmpty()) {
    // Visitor 7 with remark "VIP" and no place shows "VIP", with "(访客7)" as signature in both
    // description fields.
    row.text = visitor.remark;
    row.record.m_strDescription = row.record.m_strDescriptionCopy =
        QStringLiteral("(%1)").arg(generated);
  } else {
    row.text = generated;
    row.record.m_strDescription.clear();
    row.record.m_strDescriptionCopy.clear();
  }
  return row;
}

StaffChoiceRow StaffRow(const ContactInfo& candidate) {
  StaffChoiceRow row;
  CopyContactInfo(candidate, row.record);
  const QString& signature = candidate.m_strDescription;
  row.text = signature.isEmpty() ? candidate.m_strName
                                 : QStringLiteral("%1\n%2").arg(candidate.m_strName, signature);
  row.record.m_strDescriptionCopy = signature;
  return row;
}

// An empty text is contained in every string, so it finds all candidates.
std::vector<int> SearchStaff(const std::vector<ContactInfo>& candidates, const QString& text) {
  std::vector<int> found;
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
    const ContactInfo& c = candidates[i];
    if (c.m_strName.contains(text) || c.m_strAccount.contains(text) ||
        c.m_strRealName.contains(text)) {
      found.push_back(i);
    }
  }
  return found;
}
