// Clips: our WAV header reader against well-formed and broken headers, and the desktop players
// (the sound module's and the program's over it) without a sound server (they must fail at once
// and keep nothing).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "FakeAudioPlayer.h"
#include "ModuleAudioPlayer.h"
#include "ProgramModule.h"
#include "SoundModule.h"
#include "SoundModuleFixture.h"
#include "WavFixture.h"
#include "WavHeader.h"

namespace {

std::optional<WavFormat> Read(const QByteArray& bytes) {
  return ReadWavHeader(
      {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

// Changes the byte at the offset (counted from the start of the file).
QByteArray Patched(QByteArray bytes, int at, char value) {
  // The array is the function's own copy, so the clip passed in stays intact and patches can be
  // nested.
  bytes[at] = value;
  return bytes;
}

struct WavCase {
  const char* name;
  QByteArray bytes;
  bool ok;
  // Looked at only when ok is true; the refused cases leave both numbers at zero.
  std::size_t dataBytes = 0;
  std::int64_t lengthMs = 0;
};

}  // namespace

TEST(WavHeader, ReadsPcmClipsAndRefusesBrokenHeaders) {
  // The patches below rely on the plain layout: RIFF at 0, WAVE at 8, the format chunk's size at
  // 16 and its body at 20 (tag first, channels at 22, sample rate at 24, byte rate at 28, frame
  // size at 32, bits at 34), the data chunk at 36 and the samples from 44.
  const QByteArray mono = MakeWav(8000, 1, 16, 3200);  // 0.4 s
  QByteArray extensible = MakeWav(8000, 1, 16, 800);
  // The extensible form: tag 0xFFFE, a 40-byte format chunk with the PCM sub-format.
  {
    QByteArray chunk = extensible.mid(20, 16);
    chunk[0] = char(0xFE);
    chunk[1] = char(0xFF);
    // The length is given because the bytes contain zeros, at which a plain string would end. With
    // the 14 fillers after it the body grows to 16 + 10 + 14 = 40 bytes, the 0x28 written as the
    // chunk size.
    chunk.append(QByteArray("\x16\x00\x10\x00\x04\x00\x00\x00\x01\x00", 10));
    chunk.append(QByteArray(14, '\x01'));
    QByteArray rebuilt = extensible.left(12) + "fmt " + QByteArray("\x28\x00\x00\x00", 4) + chunk +
                         extensible.mid(36);
    extensible = rebuilt;
  }
  // Lengths count whole frames and round down to milliseconds: without its last byte the mono clip
  // has 6399 data bytes, so 3199 two-byte frames, 6398 bytes and 399.875 ms, given as 399. A
  // claimed size of 1,000,000 shrinks to the 200 bytes present. The zero sample rate takes four
  // patches, since 8000 and its byte rate 16000 each fill two bytes; with both cleared they still
  // agree, so the zero itself must be refused.
  const std::vector<WavCase> cases = {
      {"0.4 s mono", mono, true, 6400, 400},
      {"stereo after an odd chunk", MakeWav(44100, 2, 16, 4410, true), true, 17640, 100},
      {"8-bit with an odd data size", MakeWav(22050, 1, 8, 7), true, 7, 0},
      {"claims more than arrived", MakeWav(8000, 1, 16, 100, false, 1'000'000), true, 200, 12},
      {"a data chunk cut inside a frame", mono.left(mono.size() - 1), true, 6398, 399},
      {"extensible PCM", extensible, true, 1600, 100},
      {"not RIFF", Patched(mono, 0, 'X'), false},
      {"not WAVE", Patched(mono, 8, 'X'), false},
      {"header cut short", mono.left(11), false},
      {"no data chunk", mono.left(36), false},
      {"data before fmt", mono.left(12) + mono.mid(36, 8) + mono.mid(12, 24), false},
      {"format chunk runs past the end", Patched(mono, 19, char(0x7f)), false},
      {"float samples", Patched(mono, 20, 3), false},
      {"no channels", Patched(mono, 22, 0), false},
      {"nine channels", Patched(Patched(mono, 22, 9), 32, 18), false},
      {"12-bit samples", Patched(mono, 34, 12), false},
      {"frame size disagrees", Patched(mono, 32, 4), false},
      {"byte rate disagrees", Patched(mono, 28, 1), false},
      {"no sample rate", Patched(Patched(Patched(Patched(mono, 24, 0), 25, 0), 28, 0), 29, 0),
       false},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WavFormat> format = Read(c.bytes);
    ASSERT_EQ(format.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(format->dataBytes, c.dataBytes);
    EXPECT_EQ(format->LengthMs(), c.lengthMs);
    // Whatever size the header claims, the reported range must end inside the input.
    EXPECT_LE(format->dataOffset + format->dataBytes, std::size_t(c.bytes.size()));
  }
}

// The bound only refuses larger files: a small file is read with a buffer of its own size, so
// that a bound of terabytes (which no allocator grants) costs a caller nothing.
TEST(WavHeader, ReadsAFileWithinItsBoundWithABufferOfTheFilesSize) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("clip.wav");
  const QByteArray wav = MakeWav(8000, 1, 16, 500);  // 1044 bytes
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(wav), wav.size());
  }
  // The bound is inclusive: the 1044 bytes pass a bound of 1044 and are refused at 1043.
  const struct {
    const char* what;
    qint64 bound;
    bool read;
  } cases[] = {
      {"4 TB bound", qint64(1) << 42, true},
      {"the file's size", wav.size(), true},
      {"a byte short", wav.size() - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WavClip> clip = ReadWavFile(path, c.bound);
    ASSERT_EQ(clip.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(clip->bytes, wav);
    EXPECT_EQ(clip->format.dataBytes, 1000u);
  }
  EXPECT_FALSE(ReadWavFile(dir.filePath("absent.wav"), qint64(1) << 42));
}

TEST(AudioPlayers, WithoutASoundServerPlayFailsAtOnceAndKeepsNothing) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("1_2.wav"));
  ASSERT_TRUE(WriteWavFile(clip, 1400));
  // The client library's settings come from the test's folder; its server does not exist.
  const QString settings = dir.filePath(QStringLiteral("client.conf"));
  ASSERT_TRUE(QFile(settings).open(QIODevice::WriteOnly));
  qputenv("PULSE_CLIENTCONFIG", settings.toUtf8());
  // Set before the players are made, so that they find a missing socket instead of the desktop's
  // server.
  qputenv("PULSE_SERVER", QByteArray("unix:") + dir.filePath(QStringLiteral("no-server")).toUtf8());
  ProgramModule::SetFolder(ProgramFolder());
  ISoundPlayerFactory* module = SoundModule::Factory();
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* name;
    std::unique_ptr<AudioPlayer> player;
  };
  Case cases[] = {{"the module's", module->CreateClipPlayer()},
                  {"the program's", AudioPlayer::Create()}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioPlayer& player = *c.player;
    EXPECT_FALSE(player.Play());  // nothing open yet
    EXPECT_FALSE(player.Open(dir.filePath(QStringLiteral("missing.wav"))));
    // A failed Open must leave nothing to play.
    EXPECT_FALSE(player.Play());
    // Open succeeds and tells the length without a server; it is Play that has to fail.
    ASSERT_TRUE(player.Open(clip));
    EXPECT_EQ(player.LengthMs(), 1400);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(player.Play());
    // The limit catches a Play that sits out a long connection timeout before it gives up.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.PositionMs(), 0);
    player.Stop();
  }
  // Left set, these would reach the tests that run later in this process.
  qunsetenv("PULSE_SERVER");
  qunsetenv("PULSE_CLIENTCONFIG");
}

TEST(AudioPlayers, TheFactoryMakesThePlayersATestInstalls) {
  QTemporaryDir dir;
  const QString clip = dir.filePath(QStringLiteral("1_2.wav"));
  ASSERT_TRUE(WriteWavFile(clip, 2500));
  {
    // The fake lasts as long as the device is held: the end of the block releases it, and Create
    // goes back to the real kind.
    const std::shared_ptr<FakeAudioDevice> device = FakeAudioDevice::Install();
    std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
    ASSERT_NE(dynamic_cast<FakeAudioPlayer*>(player.get()), nullptr);
    ASSERT_TRUE(player->Open(clip));
    EXPECT_EQ(player->LengthMs(), 2500);
    ASSERT_TRUE(player->Play());
    // The test moves the device by hand, so no real time has to pass.
    device->positionMs = 700;
    EXPECT_EQ(player->PositionMs(), 700);
    device->ended = true;
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(device->played, QStringList{clip});
  }
  // Without the test's device the desktop's player comes back.
  const std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
  EXPECT_NE(dynamic_cast<ModuleAudioPlayer*>(player.get()), nullptr);
}
