#pragma once
// A signed-in account on a fresh data folder whose kiv_new.db and friend_request.db are made
// from the template SQL, with small helpers to seed and read rows directly.

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "SqlValue.h"
#include "TestSupport.h"

class StatementFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString MainDb() const;
  QString UserFolder() const;
  // Runs one statement on the main database (or path); fails the test when it fails.
  void Exec(const QString& sql, const std::vector<SqlValue>& params = {});
  void ExecOn(const QString& path, const QString& sql, const std::vector<SqlValue>& params = {});
  // First column of the first row, or the default when there is none.
  std::int64_t QueryInt(const QString& sql, const std::vector<SqlValue>& params = {},
                        const QString& path = QString());
  QString QueryText(const QString& sql, const std::vector<SqlValue>& params = {});

  // Texts that must survive a round trip: quotes, CJK, and a 10,000-character value.
  static std::vector<QString> SampleTexts();

 private:
  std::unique_ptr<ScopedDataFolder> m_data;
};
