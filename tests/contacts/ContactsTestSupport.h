#pragma once
// A signed-in account whose contact table the tests seed row by row, a contact store over it,
// and a listener that records what the store tells the windows.

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "ContactStore.h"
#include "ContactStoreListener.h"
#include "SignedInAccount.h"
#include "SqlValue.h"

struct PresenceMove {
  std::int32_t id;
  int from;
  int to;
  bool operator==(const PresenceMove&) const = default;
};

class RecordingStoreListener : public ContactStoreListener {
 public:
  void ContactListRebuilt() override { ++rebuilt; }
  void PresencesReset() override { ++resets; }
  void PresenceChanged(const PresenceChange& change) override {
    moves.push_back({change.id, change.fromRow, change.toRow});
  }
  int rebuilt = 0;
  int resets = 0;
  std::vector<PresenceMove> moves;
};

// One person or department row of the contact table.
struct ContactRow {
  std::int32_t id = 0;
  std::int32_t parentId = 0;
  std::int32_t type = 2;
  QString account{};
  QString nickname{};
  std::int32_t avatar = 0;
  QString domain = QStringLiteral("demo.pelquardo");
  QString description{};
  QString fullName{};
};

class ContactsFixture : public ::testing::Test {
 protected:
  ContactsFixture();
  ~ContactsFixture() override;

  QString MainDb() const;
  void Exec(const QString& sql, const std::vector<SqlValue>& params = {});
  std::int64_t QueryInt(const QString& sql, const std::vector<SqlValue>& params = {});
  QString QueryText(const QString& sql, const std::vector<SqlValue>& params = {});
  void AddContact(const ContactRow& row);
  // n persons with ids first.. and accounts p<id>@demo.pelquardo, names P<id>.
  void AddPersons(std::int32_t first, int n);

  std::unique_ptr<SignedInAccount> m_account;
  RecordingStoreListener m_heard;
  CContactStore m_store;
};
