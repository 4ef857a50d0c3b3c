#include "SkinChange.h"

#include "AppPaths.h"
#include "ContactPaneCalls.h"
#include "InstanceChannel.h"
#include "ProfileIni.h"
#include "SkinCheck.h"
#include "SkinFiles.h"
#include "SkinWindows.h"

bool ApplyChosenSkin(const QString& name, const QString& ownAccount) {
  if (name.isEmpty()) return false;
  if (AppPaths::ProgramPath(QStringLiteral("skin/") + name) + u'/' == g_strSkinFolder) return false;
  // Checks the name and the four pack files, and points the skin paths at the folder.
  if (!CheckSkinFiles(name).isEmpty()) return false;
  // The choice is written before the colours are read: the tint follows the chosen name.
  ProfileIni::WriteString(AppPaths::ProgramPath(QStringLiteral("skin/skin.ini")),
                          QStringLiteral("SKINSET"), QStringLiteral("vantorixq"), name);
  LoadSkinColors();
  NotifySkinChanged();
  ContactPaneCalls::Current().ReloadCurrentPaneSkin();
  InstanceChannel::SendToOthers(ownAccount, InstanceCommand::ReloadSkin);
  return true;
}
