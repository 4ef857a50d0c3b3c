#pragma once
// The account's other signed-in terminals (this terminal's record is
// SignInValues::OwnLoginTerminal), kept by login id so that every terminal can be shown and
// taken offline, and the records the terminal and mail-domain handlers post.

#include <QString>

#include <cstdint>
#include <vector>

#include "SignInValues.h"

// kMsgDomainGroupRecord {group id, group name, remark}; kMsgDomainRecord {group id, domain
// name, display name}.
struct MultiDomainRecord {
  std::int32_t groupId = 0;
  QString first;
  QString second;
};

// kMsgTerminalEvent (in wparam): the fields of notice 85 in host order.
struct TerminalNotice {
  std::uint32_t userId = 0;
  std::uint32_t state = 0;
  std::uint32_t loginId = 0;
  std::uint16_t kind = 0;
  std::uint32_t address = 0;
  std::uint32_t location = 0;
  std::uint32_t flag = 0;  // 1: the main window shows nothing
};

namespace LoginTerminals {

// Replaces the list of other terminals.
void ReplaceOthers(std::vector<LoginTerminalRecord> records);
// Replaces the record with the same login id, or adds it.
void UpdateOther(const LoginTerminalRecord& record);
std::vector<LoginTerminalRecord> Others();

// The state of the other terminal that a phone notice reported last.
void SetOtherTerminalState(std::int32_t state);
std::int32_t OtherTerminalState();

// Tells the main window and the login-management dialog that the terminals changed; the
// handlers call it on the process thread after every change.
void Refresh();

}  // namespace LoginTerminals
