#include "InstallApp.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

#include "InstallLog.h"
#include "LanguageStrings.h"
#include "PayloadManifest.h"
#include "VantorixInstallDlg.h"

int CInstallApp::Run(QApplication& app) {
  const QStringList arguments = app.arguments();
  if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--make-manifest")) {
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
