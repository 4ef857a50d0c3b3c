#include "InstallApp.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

#include "InstallLog.h"
#include "LanguageStrings.h"
#include "LinkedLibraries.h"
#include "PayloadManifest.h"
#include "VantorixInstallDlg.h"

namespace {

// Why the folder cannot be shipped as a payload, or an empty text: its client must be a program
// without the test build's sanitizers, whose run-times a user's machine does not have.
QString PayloadFault(const QString& folder) {
  const QString client = QDir(folder).filePath(QStringLiteral("Pelquardo"));
  QStringList needed;
  if (!LinkedLibraries::Read(client, &needed))
    return QStringLiteral("%1 is not a program").arg(client);
  const QString sanitizer = LinkedLibraries::SanitizerRuntime(needed);
  if (!sanitizer.isEmpty())
    return QStringLiteral("%1 links %2: a payload is a build without the sanitizers")
        .arg(client, sanitizer);
  return QString();
}

}  // namespace

int CInstallApp::Run(QApplication& app) {
  const QStringList arguments = app.arguments();
  if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--make-manifest")) {
    const QString fault = PayloadFault(arguments.at(2));
    if (!fault.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(fault));
      return 1;
    }
    if (!PayloadManifest::Write(arguments.at(2))) {
      std::fprintf(stderr, "cannot write the manifest of %s\n", qPrintable(arguments.at(2)));
      return 1;
    }
    return 0;
  }
  if (!LanguageStrings::LoadLanguage(QApplication::applicationFilePath())) {
    return 1;
  }
  {
    CVantorixInstallDlg wizard(
        InstallerContext::FromSystem(LanguageStrings::GetFolders().installer));
    wizard.DoModal();
  }
  InstallLog::Close();
  return 0;
}
