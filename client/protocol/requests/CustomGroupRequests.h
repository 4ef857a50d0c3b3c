#pragma once
// The user's contact groups on the server: the records the contact-group pane hands over,
// the requests that add (98), change (100) and delete (102) groups, the list request (104)
// and the maps of sent additions and changes that their answers confirm.

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// One contact group (a row of customgroup in user.db).
struct ContactGroupRecord {
  std::uint32_t pc_id = 0;  // the client-made key the server's answers use
  std::uint32_t sid = 0;
  std::uint32_t orderid = 0;
  std::uint32_t create_time = 0;
  std::uint32_t update_time = 0;
  std::int32_t id = 0;
  std::uint32_t chatid = 0;
  QString name;
  QString member;
};

// A sent addition: its transaction number and whether answer 99 confirmed it.
struct PendingCustomGroupAdd {
  std::uint32_t transactionId = 0;
  bool confirmed = false;
};

// Group key -> sent addition; group key -> transaction number of the change that carried it.
// User-interface thread only.
std::map<std::uint32_t, PendingCustomGroupAdd>& PendingCustomGroupAdds();
std::map<std::uint32_t, std::uint32_t>& PendingCustomGroupUpdates();

// Request 98 {transaction, key, server id, name, members, order}; returns the transaction.
std::uint32_t AddCustomGroup(const ContactGroupRecord& group);
// Request 100 {transaction, n, n × {key, server id, name, members, order, chat id}}; returns
// the transaction, 0 (nothing sent) for an empty list.
std::uint32_t UpdateCustomGroups(const std::vector<ContactGroupRecord>& groups);
// Request 102 {transaction, n, n × {key, server id}}; 0 for an empty list.
std::uint32_t DeleteCustomGroups(const std::vector<ContactGroupRecord>& groups);

// The newest update_time of customgroup in user.db; 0 without rows or on failure (logged).
std::uint32_t GetCustomGroupMaxTime();
// The rows that are changed on this client and not yet confirmed (update_time 0).
std::vector<ContactGroupRecord> GetUnconfirmedCustomGroups();
// At sign-in and after a re-login: sends every unconfirmed group again (98 for a group
// without a server id, 100 for the others), then asks for the list one day back from the
// newest confirmed change.
void RequestCustomGroupsAtSignIn();

// Contact groups (CustomGroupRequests.cpp).
void RequestCustomGroups(std::uint32_t since);
