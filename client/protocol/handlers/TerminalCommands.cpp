// Mail domains (79) and the account's signed-in terminals (95, 85).

#include <QDateTime>

#include <cstring>
#include <memory>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "PostQueue.h"
#include "TerminalRecords.h"

namespace {

// Offsets inside a list entry count from the entry itself: u16 kind at 0, then the login id at 2,
// address at 6, location at 10, time at 14 and the u16 state at 18, so 20 bytes. The 40 bytes of a
// notice count from the start of the packet, header included; its last field lies at 36 to 39.
constexpr std::size_t kTerminalEntrySize = 20;
constexpr std::size_t kTerminalNoticeSize = 40;

// A NUL-terminated UTF-8 text that must end inside the body.
bool ReadNulText(const std::uint8_t*& cursor, std::size_t& remaining, QString& out) {
  // The search stops at the bytes that arrived, so a text without its terminator fails instead of
  // running past the body.
  const void* nul = std::memchr(cursor, 0, remaining);
  if (!nul) return false;
  // The length passed on includes the NUL, so that the next text starts behind it: "ab" and its
  // NUL give 2 - 0 + 1 = 3.
  return ReadUtf8Field(static_cast<const std::uint8_t*>(nul) - cursor + 1, cursor, remaining, out);
}

void PostDomainRecord(const Msg<MultiDomainRecord>& message, std::int32_t groupId, QString first,
                      QString second) {
  PostToWindow(GetMainWindowHandle(), message, 0,
               std::make_unique<MultiDomainRecord>(
                   MultiDomainRecord{groupId, std::move(first), std::move(second)}));
}

// Posts the group record first, then one record per domain, then the done message; a group id of 0
// gives the empty message alone. When the body ends early, the records already posted stand and no
// done message follows, so a receiver must not count on getting one.
void OnMultiDomainList(const InboundPacket& message) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t groupId = 0;
  if (!ReadU32(groupId, remaining, cursor)) return;
  if (groupId == 0) {
    PostToWindow(GetMainWindowHandle(), kMsgDomainListEmpty, 0, 0);
    return;
  }
  const auto group = static_cast<std::int32_t>(groupId);
  QString name, remark;
  if (!ReadNulText(cursor, remaining, name) || !ReadNulText(cursor, remaining, remark)) return;
  PostDomainRecord(kMsgDomainGroupRecord, group, name, remark);
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor)) return;
  // The count comes from the packet and is not checked beforehand. A count larger than the entries
  // present ends the loop at the first text that can't be read.
  for (std::uint32_t i = 0; i < count; ++i) {
    QString domain, display;
    if (!ReadNulText(cursor, remaining, domain) || !ReadNulText(cursor, remaining, display)) {
      LogError(__FILE__, __LINE__, u"mail domain %u of %u cut off\r\n", i, count);
      return;
    }
    PostDomainRecord(kMsgDomainRecord, group, domain, display);
  }
  PostToWindow(GetMainWindowHandle(), kMsgDomainListDone, 0, static_cast<LPARAM>(count));
}

void OnLoginTerminals(const InboundPacket& message) {
  const std::uint8_t* body = message.Body();
  const std::size_t size = message.BodySize();
  if (size < 4) return;
  const std::uint32_t count = LoadU32BE(body);
  std::vector<LoginTerminalRecord> others;
  // Both limits hold: the announced count and the whole entries that fit. A count of 3 in a body
  // of 50 bytes gives two entries, since 4 + 2 * 20 = 44 fits and 4 + 3 * 20 = 64 does not.
  for (std::uint32_t i = 0; i < count && 4 + (i + 1) * kTerminalEntrySize <= size; ++i) {
    const std::uint8_t* entry = body + 4 + i * kTerminalEntrySize;
    LoginTerminalRecord record;
    record.terminalKind = LoadU16BE(entry);
    record.loginId = LoadU32BE(entry + 2);
    record.address = LoadU32BE(entry + 6);
    record.locationCode = LoadU32BE(entry + 10);
    record.loginTime = LoadU32BE(entry + 14);
    record.state = LoadU16BE(entry + 18);
    record.locationText = QString::number(record.locationCode);
    // The own terminal's record is stored apart, so it does not appear in the list of the others.
    if (record.loginId == OwnUserId) {
      SignInValues::SetOwnLoginTerminal(record);
    } else {
      // One record per login id: a later entry of the same terminal replaces the earlier.
      std::erase_if(others, [&](const auto& other) { return other.loginId == record.loginId; });
      others.push_back(record);
    }
  }
  // The new list takes the place of the old one, so a count of 0 clears it. A body too short for
  // the count has returned above and leaves the old list as it was.
  LoginTerminals::ReplaceOthers(std::move(others));
  LoginTerminals::Refresh();
}

bool IsPhone(std::uint16_t kind) {
  return kind >= 2 && kind <= 7;
}

void OnLoginTerminalNotice(const InboundPacket& message) {
  if (message.Size() < kTerminalNoticeSize) {
    LogError(__FILE__, __LINE__, u"terminal notice too short (%u bytes)\r\n",
             message.MessageLength());
    return;
  }
  const std::uint8_t* packet = message.Data();
  // The fields follow the member order of TerminalNotice. The u16 kind ends at 25 and the address
  // begins at 28; the two bytes between them are not read.
  const TerminalNotice notice{LoadU32BE(packet + 12), LoadU32BE(packet + 16),
                              LoadU32BE(packet + 20), LoadU16BE(packet + 24),
                              LoadU32BE(packet + 28), LoadU32BE(packet + 32),
                              LoadU32BE(packet + 36)};
  LoginTerminalRecord record;
  record.terminalKind = notice.kind;
  record.address = notice.address;
  // The sign-in time is this computer's clock at reception, not a value read from the notice.
  record.loginTime = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  // List entries carry the state in 16 bits, so the 32-bit one is cut to the same range.
  record.state = static_cast<std::int32_t>(notice.state & 0xFFFF);
  record.loginId = notice.loginId;
  record.locationText = QString::number(notice.location);
  // The record is stored for each notice that is long enough; the tests on user, state and kind
  // below only decide whether the main window gets the event.
  LoginTerminals::UpdateOther(record);
  LoginTerminals::Refresh();
  if (notice.userId == OwnUserId && (notice.state == 0 || notice.state == 2) &&
      IsPhone(notice.kind)) {
    // Stored before the event is posted, so that whoever handles the event already finds the new
    // state.
    LoginTerminals::SetOtherTerminalState(static_cast<std::int32_t>(notice.state));
    PostToWindow(GetMainWindowHandle(), kMsgTerminalEvent, 0,
                 std::make_unique<TerminalNotice>(notice));
  }
}

}  // namespace

namespace CommandHandlers {

void OnTerminalPacket(const InboundPacket& message, int /*origin*/) {
  switch (message.Command()) {
    case CMDG_MAIL_DOMAINS:
      OnMultiDomainList(message);
      break;
    case CMDG_TERMINAL_EVENT:
      OnLoginTerminalNotice(message);
      break;
    case CMDG_TERMINALS:
      OnLoginTerminals(message);
      break;
    default:
      break;
  }
}

}  // namespace CommandHandlers
