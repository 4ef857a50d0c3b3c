/*
 * Holds the switch and the two key choices of the hot-key page. Save does not check for a clash
 * itself, so Refusal has to be asked first.
 */
#include "HotKeySetupModel.h"

#include "UserSetup.h"

namespace {
const QString kBase = QStringLiteral("BaseSetup");
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

void HotKeySetupModel::Load(const UserSetup& setup) {
  useKey = setup.useKey == 1;
  mainDefault = setup.isMainDef == 1;
  captureDefault = setup.isMapDef == 1;
  mainKey = setup.mainKey;
  captureKey = setup.mapKey;
}

QString HotKeySetupModel::Refusal() const {
  if (!useKey || mainDefault || captureDefault) return {};
  // Two empty keys would compare equal below, but no key is chosen twice, so they pass.
  if (mainKey.isEmpty() && captureKey.isEmpty()) return {};
  // Ignoring case makes "Ctrl+Alt+a" and "Ctrl+Alt+A" the same key.
  if (mainKey.compare(captureKey, Qt::CaseInsensitive) != 0) return {};
  return QStringLiteral("截图热键不可和主窗口热键一样！");
}

void HotKeySetupModel::Save(UserSetup& setup) const {
  if (!useKey) {
    setup.WriteString(kBase, QStringLiteral("usekey"), Flag(false));
    setup.useKey = 0;
    return;
  }
  setup.WriteString(kBase, QStringLiteral("ismaindef"), Flag(mainDefault));
  // A custom text is written only while it is in use, so choosing the default leaves the stored
  // text for later.
  if (!mainDefault) setup.WriteString(kBase, QStringLiteral("mainkey"), mainKey);
  setup.WriteString(kBase, QStringLiteral("ismapdef"), Flag(captureDefault));
  if (!captureDefault) setup.WriteString(kBase, QStringLiteral("mapkey"), captureKey);
  setup.WriteString(kBase, QStringLiteral("usekey"), Flag(true));
  setup.useKey = 1;
}
