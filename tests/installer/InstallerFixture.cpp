/*
 * Gives installer tests a place to work and a way to see what the workers reported. Construction
 * derives the install paths from the temporary folder and then sets the string table, which is
 * reached through static calls and so shared by the whole test process. Payloads are written below
 * the same folder, and reports sent to the recorder are kept as copies that its query methods scan
 * in order of arrival.
 */
#include "InstallerFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "LanguageStrings.h"
#include "PayloadManifest.h"

bool ReportRecorder::event(QEvent* e) {
  if (e->type() == WorkerReport::EventType()) {
    const auto* report = static_cast<WorkerReport*>(e);
    // The fields are copied because Qt deletes a posted event once it is delivered; a kept pointer
    // would dangle.
    reports.push_back({report->message, report->kind, report->value, report->text});
    return true;
  }
  return QObject::event(e);
}

bool ReportRecorder::HasResult() const {
  return Result() != nullptr;
}

// The pointer leads into the vector, so a report recorded later can invalidate it when the vector
// grows.
const ReportRecorder::Report* ReportRecorder::Result() const {
  for (const Report& report : reports) {
    if (report.kind == WorkerReport::Result) {
      return &report;
    }
  }
  return nullptr;
}

std::vector<int> ReportRecorder::Percentages() const {
  std::vector<int> values;
  for (const Report& report : reports) {
    if (report.kind == WorkerReport::Percent) {
      values.push_back(report.value);
    }
  }
  return values;
}

QStringList ReportRecorder::Statuses() const {
  QStringList texts;
  for (const Report& report : reports) {
    if (report.kind == WorkerReport::Status) {
      texts.append(report.text);
    }
  }
  return texts;
}

InstallerFixture::InstallerFixture() {
  EXPECT_TRUE(m_dir.isValid());
  paths = InstallPaths::Below(m_dir.path() + QStringLiteral("/home"));
  SetWorkerStrings();
}

void InstallerFixture::WriteFile(const QString& relative, const QByteArray& content) const {
  const QString path = m_dir.filePath(relative);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

QString InstallerFixture::MakePayload(const QString& name, const QStringList& files) const {
  const QString folder = m_dir.filePath(name);
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this method
  // must return a QString.
  EXPECT_TRUE(QDir().mkpath(folder));
  for (const QString& file : files) {
    WriteFile(name + QLatin1Char('/') + file, ("content of " + file).toUtf8());
  }
  EXPECT_TRUE(PayloadManifest::Write(folder));
  return folder;
}

QStringList InstallerFixture::Listing(const QString& folder) {
  QStringList entries;
  const QDir root(folder);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    entries.append(root.relativeFilePath(it.next()));
  }
  // The iterator promises no order, so sorting is what makes two listings comparable.
  entries.sort();
  return entries;
}

void InstallerFixture::SetWorkerStrings() {
  QStringList table;
  for (int i = 0; i < 72; ++i) {
    table.append(QStringLiteral("text %1").arg(i));
  }
  table[32] = QStringLiteral("写入卸载信息");
  table[33] = QStringLiteral("创建菜单项");
  table[34] = QStringLiteral("复制 %s");
  table[41] = QStringLiteral("删除 %s");
  table[64] = QStringLiteral("安装失败");
  table[65] = QStringLiteral("卸载失败");
  table[66] = QStringLiteral("Pelquardo");
  table[67] = QStringLiteral("Pelquardo");
  table[68] = QStringLiteral("1.0.0");
  table[69] = QStringLiteral("tewuk");
  table[70] = QStringLiteral("Install");
  table[71] = QStringLiteral("https://example.invalid/");
  LanguageStrings::SetTable(table);
}
