#pragma once
// The columns of the contact table that the store reads, in one select list, the reader that
// fills a record from a row of it, and the reading of every person and department.

#include <QHash>
#include <QString>

#include <vector>

#include "ContactInfo.h"

class CSqlite;

// "id,parent_id,orgid,type,account,nickname,name,description,avatar,sex,email,mobile,tel,
// update_time,domain_name"
QString ContactSelectList();
// Fills the record from the current row of a query over ContactSelectList(); the signature
// goes into both signature fields, the stored avatar is checked against the built-in count.
// domains, when given, makes equal domain texts share one string.
void ReadContactColumns(const CSqlite& db, ContactInfo& info, int builtInAvatars,
                        QHash<QString, QString>* domains = nullptr);

// The persons and departments of the contact table (types 2 and 1), each in table order, read
// into the emptied vectors (an empty person vector is first sized to the counted rows); equal
// domain texts share one string. Any thread, on its own connection. False when the table could
// not be read (logged).
bool ReadContactTable(CSqlite& db, int builtInAvatars, std::vector<ContactInfo>& persons,
                      std::vector<ContactInfo>& departments);
