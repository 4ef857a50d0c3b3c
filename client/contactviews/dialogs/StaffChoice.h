#pragma once
// What the customer-service transfer dialog shows and chooses from, free of any window: the
// colleagues a visitor can be handed to, the visitor's row and the colleagues' rows, and the
// search over the colleagues. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

#include "ContactInfo.h"
#include "VisitorInfo.h"

class CContactStore;

// One row of the dialog's lists: the item text (a second line after "\n") and its record.
struct StaffChoiceRow {
  QString text;
  ContactInfo record;
};

// Every person of the store's person list, in its order, who is not a visitor, not the own
// account and online on the computer (state 2) or the phone (phone state 2).
std::vector<ContactInfo> CollectOnlineStaff(const CContactStore& store);
// The name a visitor is shown by: a WeChat visitor's nickname; else from its province and city:
// "访客%d", "%s的访客%d" (equal texts) or "%s%s的访客%d".
QString GeneratedVisitorName(const VisitorInfo& visitor);
// The visitor as a contact record (visitor flag set).
ContactInfo VisitorToContact(const VisitorInfo& visitor);
// The visitor's row: its remark with the generated name in brackets as signature, or the
// generated name; the record is drawn as a person (visitor flag cleared).
StaffChoiceRow VisitorRow(const VisitorInfo& visitor);
// A colleague's row: the display name, and the signature as second line when there is one.
StaffChoiceRow StaffRow(const ContactInfo& candidate);
// The candidates whose display name, account or full name contains the text (case-sensitive),
// by index, in candidate order.
std::vector<int> SearchStaff(const std::vector<ContactInfo>& candidates, const QString& text);
