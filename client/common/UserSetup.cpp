/*
 * Copies setup.ini of the signed-in user into plain fields and writes single keys back. Load sets
 * filePath first, since the reads and writes go through it, then fills the fields section by
 * section; LoadQuickReplies and the writers reuse that path. CheckSoundPaths and
 * EnsureReceiveFolder repair paths that Load took over without looking at the disk, so they belong
 * after it.
 */
#include "UserSetup.h"

#include <QDir>
#include <QFileInfo>

#include "AppPaths.h"
#include "ProfileIni.h"
#include "SessionPaths.h"

namespace {

constexpr int kTextBufferSize = 1024;

QString DefaultSound(const char* name) {
  return AppPaths::ProgramPath(QStringLiteral("sound/") + QLatin1String(name));
}

// Needs a known user folder: with an empty one the result would be "/recvfiles/".
QString DefaultReceiveFolder() {
  return SessionPaths::UserFolder() + QStringLiteral("/recvfiles/");
}

}  // namespace

UserSetup& UserSetup::Instance() {
  static UserSetup setup;
  return setup;
}

std::int32_t UserSetup::ReadInt(const QString& section, const QString& key,
                                std::int32_t def) const {
  return ProfileIni::GetInt(filePath, section, key, def);
}

QString UserSetup::ReadText(const QString& section, const QString& key, const QString& def) const {
  return ProfileIni::GetString(filePath, section, key, def, kTextBufferSize);
}

// Reads word0 up to word(count-1) and drops the empty ones, so positions can shift: with count 3
// and word1 empty, word2 lands at index 1. A count of zero or less leaves the list empty.
void UserSetup::ReadReplyWords(std::int32_t count) {
  replyWords.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    const QString word = ReadText(QStringLiteral("ReplaySetup"), QStringLiteral("word%1").arg(i));
    if (!word.isEmpty()) replyWords.append(word);
  }
}

void UserSetup::Load() {
  const QString userFolder = SessionPaths::UserFolder();
  // Without a user folder the path stays empty, and WriteString then writes nothing.
  filePath = userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("/setup.ini");

  // The selected reply text is never kept across a load.
  replyText.clear();
  const QString replay = QStringLiteral("ReplaySetup");
  ReadReplyWords(ReadInt(replay, QStringLiteral("ncount"), 0));

  const QString base = QStringLiteral("BaseSetup");
  // From here on the defaults in these calls replace the start values of the class, and the two
  // can differ: folderSize starts at 0 but is 500 after a load that finds no key.
  loginState = ReadInt(base, QStringLiteral("loginstate"), 2);
  useKey = ReadInt(base, QStringLiteral("usekey"), 1);
  pop = ReadInt(base, QStringLiteral("pop"), 0);
  front = ReadInt(base, QStringLiteral("front"), 1);
  autoHide = ReadInt(base, QStringLiteral("autohide"), 1);
  popNewMail = ReadInt(base, QStringLiteral("popnewmail"), 1);
  popSetMailInbox = ReadInt(base, QStringLiteral("popsetmailinbox"), 1);
  popSetMailOutbox = ReadInt(base, QStringLiteral("popsetmailoutbox"), 0);
  popSetMailTrashbox = ReadInt(base, QStringLiteral("popsetmailtrashbox"), 0);
  popSetMailFaxbox = ReadInt(base, QStringLiteral("popsetmailfaxbox"), 1);
  popSetMailCheckbox = ReadInt(base, QStringLiteral("popsetmailcheckbox"), 1);
  popSetMailMonitorbox = ReadInt(base, QStringLiteral("popsetmailmonitorbox"), 0);
  popSetMailCustombox = ReadInt(base, QStringLiteral("popsetmailcustombox"), 1);
  isMainDef = ReadInt(base, QStringLiteral("ismaindef"), 1);
  mainKey = ReadText(base, QStringLiteral("mainkey"));
  isMapDef = ReadInt(base, QStringLiteral("ismapdef"), 1);
  mapKey = ReadText(base, QStringLiteral("mapkey"));
  isHide = ReadInt(base, QStringLiteral("ishide"), 1);
  nShowTip = ReadInt(base, QStringLiteral("nshowtip"), 1);
  noFlash = ReadInt(base, QStringLiteral("noflash"), 0);

  autoState = ReadInt(replay, QStringLiteral("autostate"), 1);
  leaveState = ReadInt(replay, QStringLiteral("leavestate"), 1);
  replayTime = ReadInt(replay, QStringLiteral("replaytime"), 5);
  nCancel = ReadInt(replay, QStringLiteral("ncancel"), 1);
  replayTate = ReadInt(replay, QStringLiteral("replaytate"), 1);
  nCount = ReadInt(replay, QStringLiteral("ncount"), 1);
  nSelect = ReadInt(replay, QStringLiteral("nselect"), 1);

  const QString voice = QStringLiteral("VoiceSetup");
  // The key is "isopen", unlike the field; renaming it would lose the setting in existing files.
  voiceOn = ReadInt(voice, QStringLiteral("isopen"), 1);
  msgOpen = ReadInt(voice, QStringLiteral("msgopen"), 1);
  msgPath = ReadText(voice, QStringLiteral("msgpath"));
  // Testing the result, instead of passing the default to ReadText, also covers a key that is
  // present with an empty value.
  if (msgPath.isEmpty()) msgPath = DefaultSound("msg.wav");
  onlineOpen = ReadInt(voice, QStringLiteral("onlineopen"), 0);
  onlinePath = ReadText(voice, QStringLiteral("onlinepath"));
  if (onlinePath.isEmpty()) onlinePath = DefaultSound("online.wav");

  const QString file = QStringLiteral("FileSetup");
  savePath = ReadText(file, QStringLiteral("savepath"));
  if (savePath.isEmpty()) savePath = DefaultReceiveFolder();
  autoReceive = ReadInt(file, QStringLiteral("autoreceive"), 0);
  // The cast to 32 bits comes before the widening to the 64-bit field, so a stored -1 becomes
  // 4294967295.
  folderSize = static_cast<std::uint32_t>(ReadInt(file, QStringLiteral("foldersize"), 500));
  autoClean = ReadInt(file, QStringLiteral("autoclean"), 1);

  const QString chat = QStringLiteral("ChatRule");
  nColor = ReadInt(chat, QStringLiteral("ncolor"), 0);
  nBold = ReadInt(chat, QStringLiteral("nbold"), 0);
  nItalic = ReadInt(chat, QStringLiteral("nitalic"), 0);
  nUnderline = ReadInt(chat, QStringLiteral("nunderline"), 0);
  nDelLine = ReadInt(chat, QStringLiteral("ndelline"), 0);
  nHeight = ReadInt(chat, QStringLiteral("nheight"), 200);
  strFont = ReadText(chat, QStringLiteral("strfont"), QStringLiteral("宋体"));
  nSendKey = ReadInt(chat, QStringLiteral("nsendkey"), 2);
  nHideKey = ReadInt(chat, QStringLiteral("nhidekey"), 0);
  // "nselect" also exists in ReplaySetup and Head; only the section keeps the three apart.
  traySelect = ReadInt(QStringLiteral("Tray"), QStringLiteral("nselect"), 0);
  nTray = ReadInt(QStringLiteral("Tray"), QStringLiteral("ntray"), 0);
  headSelect = ReadInt(QStringLiteral("Head"), QStringLiteral("nselect"), 0);
  openType = ReadInt(QStringLiteral("BookMark"), QStringLiteral("opentype"), 0);
  shake = ReadInt(QStringLiteral("ChatSetup"), QStringLiteral("shake"), 1);
}

// Reads from the filePath already set, so Load or SetFilePath must come first. The chosen reply
// text is dropped here too, and nCount keeps the number from the file even when replyWords ends up
// shorter.
void UserSetup::LoadQuickReplies() {
  const QString replay = QStringLiteral("ReplaySetup");
  replyText.clear();
  nCount = ReadInt(replay, QStringLiteral("ncount"), 0);
  nSelect = ReadInt(replay, QStringLiteral("nselect"), 0);
  ReadReplyWords(nCount);
}

// Goes through WriteString to share its check for an empty filePath.
void UserSetup::WriteInt(const QString& section, const QString& key, std::int32_t value) const {
  WriteString(section, key, QString::number(value));
}

void UserSetup::WriteString(const QString& section, const QString& key, const QString& text) const {
  // An empty text is written as an empty value; it never deletes the key.
  if (!filePath.isEmpty()) {
    // Qt tells a null QString from an empty one; the literal turns the first into the second.
    ProfileIni::WriteString(filePath, section, key, text.isNull() ? QStringLiteral("") : text);
  }
}

// Only a missing file is replaced, but both keys are written even when nothing changed. The
// default itself is not checked for existence.
void UserSetup::CheckSoundPaths() {
  if (!QFileInfo::exists(onlinePath)) onlinePath = DefaultSound("online.wav");
  if (!QFileInfo::exists(msgPath)) msgPath = DefaultSound("msg.wav");
  WriteString(QStringLiteral("VoiceSetup"), QStringLiteral("onlinepath"), onlinePath);
  WriteString(QStringLiteral("VoiceSetup"), QStringLiteral("msgpath"), msgPath);
}

void UserSetup::EnsureReceiveFolder() {
  // An existing folder is kept, whatever its place. With no user folder there is nothing to build
  // the default from, so savePath stays as it is.
  if (QFileInfo(savePath).isDir() || SessionPaths::UserFolder().isEmpty()) return;
  savePath = DefaultReceiveFolder();
  // mkdir makes just the last level, so the user folder must exist already. The new path stays in
  // memory and is not written to setup.ini.
  if (!QFileInfo(savePath).isDir()) QDir().mkdir(savePath);
}
