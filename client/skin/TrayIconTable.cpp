/*
 * Holds the tray icon's fixed choices: file names by slot and style, the menu lines, and the cut
 * that keeps a tip within its limit.
 */
#include "TrayIconTable.h"

QString TrayIconName(int slot, int trayStyle) {
  switch (slot) {
    case kTrayOffline:
      return QStringLiteral("status_trayoffline.ico");
    case kTrayAway:
      // Only the away and online icons depend on the style; a style other than 1 or 2 gets the
      // status icon.
      return trayStyle == 1   ? QStringLiteral("tray_boyleave.ico")
             : trayStyle == 2 ? QStringLiteral("tray_girlleave.ico")
                              : QStringLiteral("status_trayleave.ico");
    case kTrayOnline:
      return trayStyle == 1   ? QStringLiteral("tray_boy.ico")
             : trayStyle == 2 ? QStringLiteral("tray_girl.ico")
                              : QStringLiteral("status_trayonline.ico");
    case kTrayBlank:
      return QStringLiteral("kiv_traynull.ico");
    case kTrayOfflineMessage:
      return QStringLiteral("kiv_offmessage.ico");
    case kTrayFriendCheck:
      return QStringLiteral("friend_check.ico");
    case kTrayGroupCheck:
      return QStringLiteral("group_check.ico");
    default:
      return QString();
  }
}

const std::vector<TrayMenuLine>& TrayMenuLines() {
  // Built on the first call and shared afterwards, so callers may keep the reference.
  static const std::vector<TrayMenuLine> lines = {
      {QStringLiteral("在线"), 32777, 2},        {QStringLiteral("离开"), 32975, 1},
      {QStringLiteral("离线"), 32998, 3},        {QString(), 0, -1},
      {QStringLiteral("显示主面板"), 32997, -1}, {QString(), 0, -1},
      {QStringLiteral("退出"), 32996, -1},
  };
  return lines;
}

QString CutTrayTip(const QString& text) {
  if (text.size() <= kTrayTipMax) return text;
  // When the 127th character opens a surrogate pair, its other half would be cut off, so 126
  // characters are kept.
  const int length = text.at(kTrayTipMax - 1).isHighSurrogate() ? kTrayTipMax - 1 : kTrayTipMax;
  return text.left(length);
}
