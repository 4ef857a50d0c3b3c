#pragma once
// A signed-in account whose main database holds a history of every kind that export and import
// carry: one-to-one and visitor conversations, two multi-person conversations and a group,
// broadcasts and system messages, with CJK, emoji outside the BMP, quotes, line breaks, a style
// whose face holds a quote, times after 2038 and pictures in the user's picture folders.
// Helpers read every table back as sorted rows, export a whole category, import a file, and
// make crafted files.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "ExportRequest.h"
#include "MsrExportFile.h"
#include "SignedInAccount.h"
#include "SqlValue.h"

namespace TransferIds {
constexpr std::int32_t kOwn = 1000;
constexpr std::int32_t kBob = 1001;
constexpr std::int32_t kCarol = 1004;
constexpr std::int32_t kVisitor = 5001;
constexpr std::int64_t kAfter2038 = 2200000000;  // 2039-09-18
inline const QString kAccount = QStringLiteral("tester@demo.pelquardo");
}  // namespace TransferIds

class HistoryTransferFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  void Exec(const QString& sql, const SqlParams& params = {});
  // Every row of a table (its columns but the id) as text, sorted; multilogatt rows carry their
  // conversation's create_id and chat_id instead of multilog_id.
  std::vector<QStringList> Rows(const QString& table) const;
  std::int64_t Count(const QString& table) const;

  // A whole category (tree menu on the category node) into path.
  TransferOutcome ExportCategory(std::int32_t kind, const QString& path) const;
  // The file checked and imported; the check's result is expected to be kOk.
  TransferOutcome Import(const QString& path) const;
  // Deletes every message, conversation and broadcast and the pictures.
  void DeleteHistory();

  // A file with the key row and no rows: the tables are filled with Fill.
  QString CraftFile(const QString& name, std::int32_t chattype, std::int32_t id = TransferIds::kOwn,
                    const QString& account = TransferIds::kAccount) const;
  void Fill(const QString& path, const QString& sql, const SqlParams& params = {}) const;

  QString Folder() const;  // a folder for the files of a test
  QString UserFolder() const;
  QByteArray m_png;   // recvpic/pic1.png
  QByteArray m_jpeg;  // sendpic/pic2.jpg
  QString m_pngPath;
  QString m_jpegPath;

 private:
  SignedInAccount m_account;
};
