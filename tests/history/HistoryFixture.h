#pragma once
// A signed-in account whose main database holds a small history of every kind: people, a
// department and visitors of every source, one-to-one and visitor conversations, notices,
// multi-person conversations and groups, files, system messages, broadcasts and verification
// messages, with copies of the message rows in memory for plain reference answers.

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "SignedInAccount.h"
#include "SqlValue.h"

namespace HistoryIds {
constexpr std::int32_t kOwn = 1000;
constexpr std::int32_t kBob = 1001;    // "Bob", description "HR"
constexpr std::int32_t kBlank = 1002;  // empty nickname
constexpr std::int32_t kSales = 1003;  // a department
constexpr std::int32_t kCarol = 1004;
constexpr std::int32_t kDave = 1005;           // only ever received messages
constexpr std::int32_t kWebVisitor = 5001;     // type 1 without a WeChat profile
constexpr std::int32_t kWeChatVisitor = 5002;  // type 2, remark and WeChat name
constexpr std::int32_t kAppVisitor = 5003;     // type 3, Hebei/Baoding, no remark
constexpr std::int32_t kAppVisitor4 = 5004;    // type 4, remark, Beijing/Beijing
constexpr std::int32_t kQuietVisitor = 5006;   // type 3, remark, no place, no messages
constexpr std::int32_t kWebVisitor2 = 5005;    // type 1 with a WeChat profile
constexpr std::int32_t kMultiLog = 1;          // a multi-person conversation's multilog id
constexpr std::int32_t kGroupLog = 2;          // a public group's multilog id
constexpr std::int32_t kGroupSid = 77;
}  // namespace HistoryIds

// One message row as stored.
struct StoredMessage {
  std::int32_t id = 0;
  std::int32_t sender = 0;
  std::int32_t receiver = 0;    // singlelog
  std::int32_t chatType = 1;    // singlelog
  std::int32_t multiLogId = 0;  // multilogatt
  std::int32_t messageType = 1;
  QString style;
  QString content;
  std::int64_t time = 0;
};

class HistoryFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kBaseTime = 1765000000;

  void SetUp() override;

  void Exec(const QString& sql, const SqlParams& params = {});
  // Inserts and records a message row; the row id is the engine's (or the given one).
  std::int32_t AddSingle(std::int32_t sender, std::int32_t receiver, std::int32_t chatType,
                         const QString& content, std::int64_t time, std::int32_t id = 0);
  std::int32_t AddMulti(std::int32_t multiLogId, std::int32_t sender, const QString& content,
                        std::int64_t time);

  // The recorded rows that pass, in ascending (time, id) order.
  std::vector<StoredMessage> Singles(const std::function<bool(const StoredMessage&)>& pass) const;
  std::vector<StoredMessage> Multis(const std::function<bool(const StoredMessage&)>& pass) const;

  std::vector<StoredMessage> m_singles;
  std::vector<StoredMessage> m_multis;

 private:
  SignedInAccount m_account;
};

// SQLite's LIKE '%text%' with the backslash escape: a substring test with ASCII letters
// folded.
bool LikeContains(const QString& haystack, const QString& needle);
