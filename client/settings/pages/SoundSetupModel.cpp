/*
 * Reads the sound settings into plain flags and paths, checks them and writes them back. Save
 * tests no file itself, so Refusal has to be asked before it.
 */
#include "SoundSetupModel.h"

#include <QFileInfo>

#include <utility>

#include "UserSetup.h"

namespace {
const QString kVoice = QStringLiteral("VoiceSetup");
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}
bool IsFile(const QString& path) {
  // An empty path is turned down first; isFile is also false for a folder, so a path that exists
  // but names a folder counts as missing.
  return !path.isEmpty() && QFileInfo(path).isFile();
}
}  // namespace

void SoundSetupModel::Load(const UserSetup& setup) {
  // Only the value 1 means on; any other number loads as off.
  soundOn = setup.voiceOn == 1;
  messageOn = setup.msgOpen == 1;
  messagePath = setup.msgPath;
  onlineOn = setup.onlineOpen == 1;
  onlinePath = setup.onlinePath;
}

QString SoundSetupModel::Refusal() const {
  if (!soundOn) return {};
  const std::pair<bool, QString> sounds[] = {{onlineOn, onlinePath}, {messageOn, messagePath}};
  for (const auto& [on, path] : sounds) {
    if (on && !IsFile(path)) return QStringLiteral("文件 %1 不存在！").arg(path);
  }
  return {};
}

void SoundSetupModel::Save(UserSetup& setup) const {
  if (!soundOn) {
    setup.WriteString(kVoice, QStringLiteral("isopen"), Flag(false));
    return;
  }
  if (onlineOn) setup.WriteString(kVoice, QStringLiteral("onlinepath"), onlinePath);
  setup.WriteString(kVoice, QStringLiteral("onlineopen"), Flag(onlineOn));
  if (messageOn) setup.WriteString(kVoice, QStringLiteral("msgpath"), messagePath);
  setup.WriteString(kVoice, QStringLiteral("msgopen"), Flag(messageOn));
  setup.WriteString(kVoice, QStringLiteral("isopen"), Flag(true));
}
