#pragma once
// What the notes tests share: alice signed in with her user folder laid out from the template
// databases (note.db among them) over the generated skin, rows written straight into note.db,
// and the rows read back.

#include <gtest/gtest.h>

#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <ostream>
#include <vector>

#include "GeneratedSkin.h"
#include "NoteRecord.h"
#include "TestSupport.h"

// Texts in failure messages as they read.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

class NotesAccountTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A row as the program writes it; its id.
  std::int32_t AddRow(int type, const QString& alarmtime, const QString& context, int mode = 0,
                      std::int32_t pid = 0);
  // Every row of the note table by id.
  std::vector<NoteRecord> Rows() const;
  std::int64_t At(const char* localTime) const;

  const QTimeZone m_zone{"Asia/Shanghai"};
  QString m_path;

 private:
  GeneratedSkin m_skin;
  ScopedDataFolder m_data;
};
