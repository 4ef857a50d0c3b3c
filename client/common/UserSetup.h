#pragma once
// The signed-in user's preferences, kept in setup.ini of the user folder.
//
// Constructed with start values, loaded after sign-in (each value read on its own, so a
// missing key gives its default), read directly by the windows, and written back key by key
// by the pages that change a value (they also set the field themselves). Used from the UI
// thread; worker threads only read fields.

#include <QString>
#include <QStringList>

#include <cstdint>

class UserSetup {
 public:
  // The program-wide object.
  static UserSetup& Instance();

  UserSetup() = default;

  void SetFilePath(const QString& path) { filePath = path; }
  // Points filePath at <user folder>/setup.ini and reads every value.
  void Load();
  // Rereads only the quick-reply list and its selection.
  void LoadQuickReplies();
  // Write one key into filePath; failures are not reported.
  void WriteInt(const QString& section, const QString& key, std::int32_t value) const;
  void WriteString(const QString& section, const QString& key, const QString& text) const;
  // Replaces a notification sound that no longer exists by the program's default and writes
  // both sound paths back.
  void CheckSoundPaths();
  // Makes savePath an existing folder: <user folder>/recvfiles/ when it is not one.
  void EnsureReceiveFolder();

  // [BaseSetup]
  std::int32_t loginState = 2;
  std::int32_t useKey = 1;
  std::int32_t pop = 0;
  std::int32_t front = 1;
  std::int32_t autoHide = 1;
  std::int32_t popNewMail = 1;
  std::int32_t popSetMailInbox = 1;
  std::int32_t popSetMailOutbox = 0;
  std::int32_t popSetMailTrashbox = 0;
  std::int32_t popSetMailFaxbox = 1;
  std::int32_t popSetMailCheckbox = 1;
  std::int32_t popSetMailMonitorbox = 0;
  std::int32_t popSetMailCustombox = 1;
  std::int32_t isMainDef = 1;
  QString mainKey;
  std::int32_t isMapDef = 1;
  QString mapKey;
  std::int32_t isHide = 1;
  std::int32_t nShowTip = 1;
  // [ReplaySetup]
  std::int32_t autoState = 1;
  std::int32_t leaveState = 1;
  std::int32_t replayTime = 5;
  std::int32_t nCancel = 1;
  std::int32_t replayTate = 0;
  std::int32_t nCount = 0;
  std::int32_t nSelect = 0;
  QStringList replyWords;
  QString replyText;
  // [VoiceSetup]
  std::int32_t voiceOn = 1;
  std::int32_t msgOpen = 1;
  QString msgPath;
  std::int32_t onlineOpen = 0;
  QString onlinePath;
  // [FileSetup]
  QString savePath;
  std::uint64_t folderSize = 0;  // megabytes
  std::int32_t autoReceive = 0;
  std::int32_t autoClean = 0;
  // [ChatRule]
  std::int32_t nColor = 0;
  std::int32_t nBold = 0;
  std::int32_t nItalic = 0;
  std::int32_t nUnderline = 0;
  std::int32_t nDelLine = 0;
  std::int32_t nHeight = 200;
  QString strFont = QStringLiteral("宋体");
  std::int32_t nSendKey = 2;
  std::int32_t nHideKey = 0;
  // [Tray], [BaseSetup] noflash, [Head], [BookMark], [ChatSetup]
  std::int32_t nTray = 0;
  std::int32_t traySelect = 0;
  std::int32_t noFlash = 0;
  std::int32_t headSelect = 0;
  std::int32_t openType = 0;
  std::int32_t shake = 0;

  QString filePath;

 private:
  std::int32_t ReadInt(const QString& section, const QString& key, std::int32_t def) const;
  QString ReadText(const QString& section, const QString& key, const QString& def = {}) const;
  void ReadReplyWords(std::int32_t count);
};
