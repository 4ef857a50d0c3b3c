#pragma once
// A change of the main database that the connection threads ask the user-interface thread
// to make (message 3095 with sub-code 17). The record carries only the values; the statement
// is fixed here and the values are bound, so nothing received can change what the statement
// does.
//
// kSetOrgType      update org_conf set org_type=? where id=1        (value = the type)
// kMessageIdSeen   INSERT INTO message_sid_recv (id,sid,type,msgtype,createid,chatid,update_time)
//                  VALUES(NULL,?,0,0,0,0,?)                         (messageId, time)
//
// The record of sub-code 18 (MessageIdRecord) names a received message's id with its type,
// creator and conversation:
//                  INSERT INTO message_sid_recv (id,sid,type,msgtype,createid,chatid,update_time)
//                  VALUES(NULL,?,1,?,?,?,?)

#include <cstdint>

class CSqlite;

struct DatabaseUpdateRecord {
  enum Kind { kSetOrgType, kMessageIdSeen } kind = kSetOrgType;
  std::int64_t value = 0;      // org type
  std::int64_t messageId = 0;  // high half * 2^32 + low half
  std::int64_t time = 0;       // seconds since 1970
};

struct MessageIdRecord {
  std::uint32_t messageType = 0;
  std::uint32_t reserved = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  std::uint32_t numberLow = 0;
  std::uint32_t numberHigh = 0;
  std::uint32_t updateTime = 0;
};

// Runs the record's statement on an open database; SQLite's result code (0 or 101 on success).
int ApplyDatabaseUpdate(CSqlite& database, const DatabaseUpdateRecord& record);
int ApplyMessageIdRecord(CSqlite& database, const MessageIdRecord& record);

// Posts a MessageIdRecord to the main window (3095, sub-code 18).
void PostUiRecord(std::uint32_t numberLow, std::uint32_t numberHigh, std::uint32_t messageType,
                  std::uint32_t updateTime, std::uint32_t creatorId, std::uint32_t chatId);
