#pragma once
// What the installer tests share: a temporary home with the install paths below it, a payload
// folder with nested files and its manifest, a string table, and a receiver that records the
// workers' reports.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include "InstallPaths.h"
#include "InstallerThread.h"

class ReportRecorder : public QObject {
 public:
  struct Report {
    int message;
    WorkerReport::Kind kind;
    int value;
    QString text;
  };
  std::vector<Report> reports;
  bool HasResult() const;
  const Report* Result() const;
  std::vector<int> Percentages() const;
  QStringList Statuses() const;

 protected:
  bool event(QEvent* e) override;
};

class InstallerFixture {
 public:
  InstallerFixture();
  QString Root() const { return m_dir.path(); }
  // Writes a file below the root (folders made), with the text as its content.
  void WriteFile(const QString& relative, const QByteArray& content) const;
  // A payload folder below the root holding the files (relative paths), with its manifest.
  QString MakePayload(const QString& name, const QStringList& files) const;
  // Every path below the folder (links not followed), relative, sorted.
  static QStringList Listing(const QString& folder);
  // A string table with the texts the workers use.
  static void SetWorkerStrings();

  InstallPaths paths;

 private:
  QTemporaryDir m_dir;
};
