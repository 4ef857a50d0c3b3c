/*
 * Creates the Qt application and returns the result of CInstallApp::Run as exit code.
 */
#include <QApplication>
#include <QCoreApplication>

#include "InstallApp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return CInstallApp::Run(app);
}
