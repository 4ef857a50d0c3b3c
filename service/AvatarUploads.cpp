#include "AvatarUploads.h"

#include <ctime>

#include "AvatarTable.h"
#include "BodyBytes.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "PersonQueries.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

AvatarUploads::AvatarUploads(Directory& directory) : m_directory(directory) {
  CreateAvatarTable(m_directory.Database());
  // The avatar server reads the table through a connection of its own: wait for its reads
  // to end instead of failing a write.
  sqlite3_busy_timeout(m_directory.Database(), 2000);
}

void AvatarUploads::OnUpload(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  const std::uint16_t command = request.Command();
  if (request.BodySize() < 4) return;
  const std::uint32_t size = LoadU32BE(request.Body());
  if (size > request.BodySize() - 4 || size > kMaxPicture) {
    ServiceLog("avatar: upload %u of user %u refused (%u bytes announced)", command, senderId,
               size);
    return;
  }
  const std::span picture(request.Body() + 4, size);
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  // A first picture changes the person's contact row (its avatar index): the row's new
  // update time, above every update time of the organisation, brings it to the contact lists
  // asked for since any time a client holds.
  const bool first = !HasAvatar(m_directory.Database(), senderId);
  StoreAvatar(m_directory.Database(), senderId, command == CMDG_AVATAR_UPLOAD ? 0 : 1, picture,
              now);
  if (first) {
    SqlStatement touch(m_directory.Database(),
                       "UPDATE person SET update_time=MAX(?,(SELECT MAX(p.update_time)+1 FROM "
                       "person p WHERE p.org_id=person.org_id)) WHERE id=?");
    touch.Bind(1, std::int64_t{now});
    touch.Bind(2, std::int64_t{senderId});
    touch.Step();
  }
  if (command != CMDG_AVATAR_UPLOAD) return;
  const auto organisation = OrganisationOf(m_directory, senderId);
  if (!organisation) return;
  BodyBytes push;
  push.U32(senderId).U32(size).Bytes(picture);
  for (std::uint32_t person : PeopleOf(m_directory, *organisation))
    if (person != senderId && hub.IsOnline(person))
      hub.SendTo(person, CMDG_AVATAR_FILE, push.Get());
}
