/*
 * Adds one row to the file log through InsertOnPath, with the values bound in the order of the
 * column list. The unsigned file id is widened to 64 bits so that large ids stay positive.
 */
#include "FileLogStatements.h"

#include "StatementSupport.h"

std::int32_t InsertFileLog(const FileLogRow& row) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO filelognew (sender,partner,type,fileid,filename,filesize,"
                      u"logtime) VALUES(?,?,?,?,?,?,?)"_qs,
                      {row.sender, row.partner, row.type, static_cast<std::int64_t>(row.fileId),
                       row.fileName, row.fileSize, row.logTime});
}
