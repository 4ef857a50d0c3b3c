/*
 * Builds a visitor's contact record from the server's visitor data. Make starts from the previous
 * record when it belongs to the same visitor, lets SetSource fill in what depends on the source,
 * then lays the remark, place, times and session flags over it. Whatever these steps skip keeps
 * its previous or default value.
 */
#include "VisitorContactRecord.h"

#include <variant>

#include "Log.h"
#include "contactviews/panes/VisitorList.h"

namespace VisitorContact {
namespace {

constexpr std::int32_t kOwnPicture = 10000;
constexpr std::int32_t kMobileSiteAvatar = 68;
constexpr std::int32_t kAppAvatar = 69;  // 70 for the second app channel
constexpr std::int32_t kOnline = 2;

QString NumberedName(std::int32_t id) {
  return QStringLiteral("访客") + QString::number(id);
}

// Name, group and avatar by source; false for a source outside 1 to 4.
bool SetSource(const VisitorInfo& visitor, ContactInfo& record) {
  switch (visitor.type) {
    case 1:
      record.m_nParentId = VisitorList::kWeChatGroup;
      record.m_nAvatar = kOwnPicture;
      // Null when the variant holds another kind of details. Visitor 15 is then named "访客15", and
      // sex and follow time stay as they were.
      if (const auto* weixin = std::get_if<VisitorWeixinInfo>(&visitor.details)) {
        record.m_strName = weixin->name;
        record.m_nSex = weixin->sex;
        record.m_nFollowTime = static_cast<std::int32_t>(weixin->subscribe_time);
      } else {
        record.m_strName = NumberedName(visitor.id);
        LogInfo(u"微信访客lpSpecialInfo NULL\r\n");
      }
      return true;
    case 2:
      record.m_nParentId = VisitorList::kMobileSiteGroup;
      record.m_nAvatar = kMobileSiteAvatar;
      record.m_strName = NumberedName(visitor.id);
      return true;
    case 3:
    case 4:
      record.m_nParentId = VisitorList::kAppGroup;
      // Type 3 gives 69 and type 4 gives 70.
      record.m_nAvatar = kAppAvatar + (visitor.type - 3);
      record.m_strName = NumberedName(visitor.id);
      if (const auto* app = std::get_if<VisitorAppInfo>(&visitor.details))
        record.EditDetails().m_strAddress = app->last_login_address;
      else
        LogInfo(u"APP访客lpSpecialInfo NULL\r\n");
      return true;
    default:
      LogInfo(u"nVisitorType Error\r\n");
      return false;
  }
}

}  // namespace

ContactInfo Make(const VisitorInfo& visitor, const ContactInfo* previous, std::int32_t now) {
  ContactInfo record;
  // A record with another id, or of a contact that is no visitor, is not carried over.
  if (previous && previous->m_nId == visitor.id && previous->m_bIsVisitor) record = *previous;
  record.m_nId = visitor.id;
  record.m_nType = 2;
  record.m_bIsVisitor = 1;
  record.m_nVisitorType = visitor.type;
  // For an unknown source the name, group and avatar remain those of the record started from.
  SetSource(visitor, record);
  record.m_strDescription = visitor.remark;
  ContactDetails& details = record.EditDetails();
  details.m_strProvince = visitor.last_login_province;
  details.m_strCity = visitor.last_login_city;
  // The time only moves forward: 400 arriving after 500 leaves 500.
  if (visitor.last_send_time > record.m_pReserved) record.m_pReserved = visitor.last_send_time;
  // A session state above 1 also leaves the reply flag and the online state untouched.
  if (visitor.session_state > 1) {
    LogInfo(u"it->second.nSessionState ERROR!\r\n");
  } else {
    record.m_bVisitorSessionOpen = static_cast<std::uint8_t>(visitor.session_state);
    if (visitor.reply_state <= 1) {
      record.m_bVisitorReplied = static_cast<std::uint8_t>(visitor.reply_state);
      // Reply state 1 shows the visitor as online (2), 0 as offline; larger values change neither
      // field.
      record.m_nState = visitor.reply_state == 1 ? kOnline : 0;
    }
  }
  record.m_nUpdateTime = now;
  return record;
}

}  // namespace VisitorContact
