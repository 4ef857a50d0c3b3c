/*
 * Carries out three independent steps that read ini files and pass the outcome on: to the tips, to
 * the same-domain step, or to the global default font face. They share no state among themselves.
 */
#include "MainWindowOpening.h"

#include <QApplication>
#include <QFont>

#include <memory>

#include "AppPaths.h"
#include "Communicate.h"
#include "Log.h"
#include "MainWindowGlobals.h"
#include "ProfileIni.h"
#include "SameDomainServer.h"
#include "SessionPaths.h"
#include "TipsCalls.h"

namespace MainWindowOpening {

bool ReadNewFeatureSwitch() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("systemswitch.ini"));
  const QString section = QStringLiteral("systemswitch");
  // A missing file or key reads as 0, so the show runs only where the value is exactly 1.
  if (ProfileIni::GetInt(path, section, QStringLiteral("ShowNewFeature"), 0) != 1) return false;
  TipsCalls::Current().PrepareNewFeatureShow();
  // Writing 0 makes the next call return false, so one setting of the switch gives one show.
  ProfileIni::WriteString(path, section, QStringLiteral("ShowNewFeature"), QStringLiteral("0"));
  return true;
}

void UseSameDomainServer() {
  const std::shared_ptr<CCommunicate> connection = CCommunicate::Main();
  // Without a connection the step still runs, with an empty server table.
  ApplySameDomainServer(AppPaths::DataFileWithDefault(QStringLiteral("conf/server.ini")),
                        SessionPaths::Account(),
                        connection ? connection->Servers() : ServerTable{});
}

void ReadDefaultFont() {
  // Set before renew.ini is read, so the application's family stands when FontSet is missing or
  // empty. The log tells the cases apart: 0 for this face, 1 for a chosen one.
  g_strDefaultFontFace = QApplication::font().family();
  LogInfo(u"%s 0 \r\n", g_strDefaultFontFace);
  const QString chosen =
      ProfileIni::GetString(AppPaths::ProgramPath(QStringLiteral("renew.ini")),
                            QStringLiteral("FontSet"), QStringLiteral("default"), QString(), 1024);
  if (chosen.isEmpty()) return;
  g_strDefaultFontFace = chosen;
  LogInfo(u"%s 1 \r\n", g_strDefaultFontFace);
}

}  // namespace MainWindowOpening
