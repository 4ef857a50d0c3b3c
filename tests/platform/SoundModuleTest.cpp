// The sound module: the program maps no sound library until it plays its first sound, then the
// module brings them; without a usable module every sound is silence, said once.

#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include "AudioPlayer.h"
#include "ModuleAudioPlayer.h"
#include "ModuleEventSoundPlayer.h"
#include "ProgramModule.h"
#include "SoundModule.h"
#include "SoundModuleFixture.h"
#include "WavFixture.h"

namespace {

// Taken before any test runs.
const bool kCanberraMappedAtStart = Mapped("libcanberra.so");
const bool kPulseMappedAtStart = Mapped("libpulse-simple.so");

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_warnings;

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) g_warnings.append(text);
}

TEST(SoundModule, TheSoundLibrariesComeWithTheFirstSound) {
  EXPECT_FALSE(kCanberraMappedAtStart);
  EXPECT_FALSE(kPulseMappedAtStart);
  // Names the folder in which the module is looked for; the checks below show that this alone
  // loads nothing.
  ProgramModule::SetFolder(ProgramFolder());
  EXPECT_EQ(SoundModule::Path(), ProgramFolder() + QStringLiteral("/pqsound.so"));
  // Measuring a clip loads nothing.
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("1_2.wav"));
  ASSERT_TRUE(WriteWavFile(clip, 900));
  const std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
  ASSERT_NE(dynamic_cast<ModuleAudioPlayer*>(player.get()), nullptr);
  ASSERT_TRUE(player->Open(clip));
  EXPECT_EQ(player->LengthMs(), 900);
  ModuleEventSoundPlayer sounds;
  // Stopping when nothing has played must not bring in the module either.
  sounds.Stop();
  // These checks have to come before Play, because the libraries are mapped from then on.
  EXPECT_EQ(Mapped("libcanberra.so"), kCanberraMappedAtStart);
  EXPECT_EQ(Mapped("libpulse-simple.so"), kPulseMappedAtStart);
  sounds.Play(ProgramFolder() + QStringLiteral("/sound/msg.wav"), false);
  EXPECT_NE(SoundModule::Factory(), nullptr);
  EXPECT_TRUE(Mapped("libcanberra.so"));
  EXPECT_TRUE(Mapped("libpulse-simple.so"));
  sounds.Stop();
}

// In place of the module: nothing, a file that is no library, a plug-in of Qt's own (of another
// kind), and a relative folder.
TEST(SoundModule, WithoutItsModuleSoundsAreSilenceSaidOnce) {
  const QTemporaryDir folder;
  const QString missing = folder.filePath(QStringLiteral("missing"));
  const QString notALibrary = folder.filePath(QStringLiteral("text"));
  const QString otherPlugin = folder.filePath(QStringLiteral("other"));
  // The folder named missing is deliberately not created; the other two need theirs to hold a
  // file.
  ASSERT_TRUE(QDir().mkpath(notALibrary) && QDir().mkpath(otherPlugin));
  {
    // The inner block closes the file, so its text is on disk before anything tries to load it.
    QFile text(notALibrary + QStringLiteral("/pqsound.so"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    ASSERT_EQ(text.write("not a library"), 13);
  }
  // A genuine Qt plug-in loads without error, so this case gets past loading and fails on the kind
  // of object offered, hence its different message.
  ASSERT_TRUE(QFile::copy(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                              QStringLiteral("/imageformats/libqgif.so"),
                          otherPlugin + QStringLiteral("/pqsound.so")));
  const QString clip = folder.filePath(QStringLiteral("1_2.wav"));
  ASSERT_TRUE(WriteWavFile(clip, 1200));
  struct Case {
    QString folder;
    const char* said;
  };
  const Case cases[] = {
      {missing, "sound module not loaded"},
      {notALibrary, "sound module not loaded"},
      {otherPlugin, "offers no sound players"},
      {QStringLiteral("relative"), "sound module path is not absolute"},
  };
  const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
  for (const Case& c : cases) {
    const QString path = c.folder + QStringLiteral("/pqsound.so");
    SCOPED_TRACE(path.toStdString());
    g_warnings.clear();
    // Naming another folder must start a fresh attempt: the result of the previous case may not be
    // reused, and the warning is due once more.
    ProgramModule::SetFolder(c.folder);
    {
      ModuleEventSoundPlayer sounds;
      EventSoundPlayer::Register(&sounds);
      // Two rounds, then the clip's Play and the Factory call below, all need the module, yet
      // together they may give one warning.
      for (int i = 0; i < 2; ++i) {
        EventSoundPlayer::Current().Play(ProgramFolder() + QStringLiteral("/sound/call.wav"), true);
        EventSoundPlayer::Current().Stop();
      }
    }
    // The player took itself back when it went.
    EXPECT_EQ(dynamic_cast<ModuleEventSoundPlayer*>(&EventSoundPlayer::Current()), nullptr);
    // Opening and measuring a clip work without the module: the length is still 1200, while Play
    // returns false and the position stays 0.
    const std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
    ASSERT_TRUE(player->Open(clip));
    EXPECT_EQ(player->LengthMs(), 1200);
    EXPECT_FALSE(player->Play());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->PositionMs(), 0);
    player->Stop();
    EXPECT_EQ(SoundModule::Factory(), nullptr);
    // Counted after the last attempt, so a repeated warning from any of the calls above would
    // show. The text must also name the path that was tried.
    ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join(u'\n').toStdString();
    EXPECT_TRUE(g_warnings[0].contains(QLatin1String(c.said)) && g_warnings[0].contains(path))
        << g_warnings[0].toStdString();
  }
  qInstallMessageHandler(previous);
  ProgramModule::SetFolder(ProgramFolder());
  // With the right folder back, the module loads again, so the earlier failures do not stick.
  EXPECT_NE(SoundModule::Factory(), nullptr);
}

}  // namespace
