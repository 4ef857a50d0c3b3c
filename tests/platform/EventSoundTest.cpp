// The event sounds: the files generated into the program folder are playable PCM wav files of
// their own, and the system player stays quiet where it cannot play (a missing file is silence
// without a word, a computer without a sound device is logged once however often it plays).

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include "EventSoundPlayer.h"
#include "ModuleEventSoundPlayer.h"
#include "ProgramModule.h"
#include "SoundModule.h"
#include "SoundModuleFixture.h"

namespace {

QString SoundFolder() {
  return ProgramFolder() + QStringLiteral("/sound/");
}

int g_warnings = 0;

void CountWarnings(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtWarningMsg) ++g_warnings;
}

TEST(EventSoundFiles, EachIsAnAudiblePcmWaveOfItsOwn) {
  QList<QByteArray> samples;
  for (const char* name : {"msg.wav", "online.wav", "call.wav", "recv.wav"}) {
    SCOPED_TRACE(name);
    QFile file(SoundFolder() + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    EXPECT_EQ(u32(4), static_cast<quint32>(bytes.size() - 8));
    EXPECT_EQ(u16(20), 1);   // PCM
    EXPECT_EQ(u16(22), 1);   // mono
    EXPECT_EQ(u16(34), 16);  // bits
    EXPECT_EQ(bytes.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(u32(40), static_cast<quint32>(bytes.size() - 44));
    const QByteArray data = bytes.mid(44);
    const double seconds = data.size() / 2.0 / u32(24);
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 2.0);
    int loudest = 0;
    for (int at = 0; at + 1 < data.size(); at += 2)
      loudest = std::max(loudest, std::abs(int{qFromLittleEndian<qint16>(data.constData() + at)}));
    EXPECT_GT(loudest, 8000);
    EXPECT_FALSE(samples.contains(data)) << "the same sound as another";
    samples.append(data);
  }
}

// The system player, made by the sound module.
TEST(CanberraSoundPlayer, StaysQuietWhereItCannotPlayAndSaysSoOnce) {
  ProgramModule::SetFolder(ProgramFolder());
  ASSERT_NE(SoundModule::Factory(), nullptr);
  const QtMessageHandler previous = qInstallMessageHandler(CountWarnings);
  g_warnings = 0;
  {
    ModuleEventSoundPlayer player;
    EventSoundPlayer::Register(&player);
    EXPECT_EQ(&EventSoundPlayer::Current(), &player);
    const int made = g_warnings;
    player.Play(SoundFolder() + QStringLiteral("missing.wav"), false);
    EXPECT_EQ(g_warnings, made);
    const int afterMissing = g_warnings;
    for (int i = 0; i < 3; ++i)
      player.Play(SoundFolder() + QStringLiteral("msg.wav"), false);
    player.Play(SoundFolder() + QStringLiteral("call.wav"), true);
    player.Stop();
    player.Stop();
    // Without a device the first failure is the only line; with one there is none.
    EXPECT_LE(g_warnings - afterMissing, 1);
  }
  // The player took itself back when it went.
  EXPECT_EQ(dynamic_cast<ModuleEventSoundPlayer*>(&EventSoundPlayer::Current()), nullptr);
  qInstallMessageHandler(previous);
}

}  // namespace
