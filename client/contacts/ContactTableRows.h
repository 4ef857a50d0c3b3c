#pragma once
// The columns of the contact table that the store reads, in one select list, and the reader
// that fills a record from a row of it.

#include <QHash>
#include <QString>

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
