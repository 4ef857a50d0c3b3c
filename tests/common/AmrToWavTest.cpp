/*
 * Converts small AMR files to WAV in a temporary folder and checks the return value, the header
 * fields and the loudness of the samples. Convert writes to the fixture's one output path, and the
 * tests read that file back before picking fields with U32 or measuring frames with Rms. The sizes
 * rest on a 48-byte header followed by 320 bytes per frame. The return value is the number of
 * frames, and 0 stands both for an empty recording and for a failure, so those tests also look at
 * the file itself.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include "AmrToWav.h"
#include "TestSupport.h"

namespace {

QString DataFile(const char* name) {
  return SourcePath(QStringLiteral("tests/common/data/") + QString::fromLatin1(name));
}

std::uint32_t U32(const QByteArray& bytes, int offset) {
  return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

// Root mean square of the samples of frames [first, first + count).
double Rms(const QByteArray& wav, int first, int count) {
  double sum = 0;
  // A frame is 160 samples of 16 bits. No bounds are checked here, so the size of the WAV must be
  // asserted first: Rms(wav, 10, 40) reads bytes 3248 to 16047, the last ones of a 50-frame file.
  const int begin = 48 + first * 320;
  for (int i = 0; i < count * 160; ++i) {
    const double sample = qFromLittleEndian<std::int16_t>(wav.constData() + begin + 2 * i);
    sum += sample * sample;
  }
  return std::sqrt(sum / (count * 160));
}

class AmrToWavTest : public ::testing::Test {
 protected:
  int Convert(const QString& amr) {
    return AmrFileToWav(QFile::encodeName(m_wav).constData(), QFile::encodeName(amr).constData());
  }
  QTemporaryDir m_dir;
  // Must stay below m_dir, because members are initialised in the order of declaration and this
  // path is built from the folder.
  QString m_wav = m_dir.filePath(QStringLiteral("out.wav"));
};

TEST_F(AmrToWavTest, OneSecondOfSpeechFrames) {
  ASSERT_EQ(Convert(DataFile("tone_mr122.amr")), 50);
  const QByteArray wav = ReadFileBytes(m_wav);
  ASSERT_EQ(wav.size(), 48 + 16000);
  EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
  // The RIFF size leaves out the first 8 bytes of the file: 16048 - 8 = 16040.
  EXPECT_EQ(U32(wav, 4), 16000u + 40);
  EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
  // A format chunk of 20 bytes puts the data tag at 20 + 20 = 40 and the samples at 48.
  EXPECT_EQ(U32(wav, 16), 20u);
  EXPECT_EQ(U32(wav, 24), 8000u);
  EXPECT_EQ(U32(wav, 28), 16000u);
  EXPECT_EQ(wav.mid(40, 4), QByteArray("data"));
  EXPECT_EQ(U32(wav, 44), 16000u);
  EXPECT_GT(Rms(wav, 10, 40), 1000.0);  // the tone is there
}

TEST_F(AmrToWavTest, RateChangesAndSilenceFramesStayInStep) {
  // 10 frames each at 12.2, 4.75 and 7.95 kbit/s, then 30 frames of comfort noise and no data.
  ASSERT_EQ(Convert(DataFile("dtx_modes.amr")), 60);
  const QByteArray wav = ReadFileBytes(m_wav);
  ASSERT_EQ(wav.size(), 48 + 60 * 320);
  // Each window skips the first two frames after a change of rate, and the silence window starts
  // 15 frames after the speech ends at frame 30.
  const double tone = Rms(wav, 2, 8);
  EXPECT_GT(tone, 1000.0);
  EXPECT_GT(Rms(wav, 12, 8), tone / 3);    // 4.75 kbit/s
  EXPECT_GT(Rms(wav, 22, 8), tone / 3);    // 7.95 kbit/s
  EXPECT_LT(Rms(wav, 45, 15), tone / 10);  // silence
}

TEST_F(AmrToWavTest, TruncatedFileStopsAtTheLastWholeFrame) {
  const QByteArray amr = ReadFileBytes(DataFile("tone_mr122.amr"));
  const QString cut = m_dir.filePath(QStringLiteral("cut.amr"));
  // The 6-byte file header, ten whole frames of 32 bytes and 15 bytes of an eleventh.
  ASSERT_TRUE(WriteFileBytes(cut, amr.left(6 + 10 * 32 + 15)));
  EXPECT_EQ(Convert(cut), 10);
  const QByteArray wav = ReadFileBytes(m_wav);
  EXPECT_EQ(wav.size(), 48 + 10 * 320);
  EXPECT_EQ(U32(wav, 44), 3200u);
}

TEST_F(AmrToWavTest, HeaderOnlyGivesAnEmptyWav) {
  const QString empty = m_dir.filePath(QStringLiteral("empty.amr"));
  ASSERT_TRUE(WriteFileBytes(empty, QByteArray("#!AMR\n")));
  EXPECT_EQ(Convert(empty), 0);
  const QByteArray wav = ReadFileBytes(m_wav);
  ASSERT_EQ(wav.size(), 48);
  EXPECT_EQ(U32(wav, 4), 40u);
  EXPECT_EQ(U32(wav, 44), 0u);
}

TEST_F(AmrToWavTest, NotAnAmrFileMakesNoWav) {
  const QString other = m_dir.filePath(QStringLiteral("other.amr"));
  // The explicit length keeps the zero byte, at which a plain literal would end.
  ASSERT_TRUE(WriteFileBytes(other, QByteArray("#!AMR-WB\n\x00\x01", 11)));
  EXPECT_EQ(Convert(other), 0);
  EXPECT_EQ(Convert(m_dir.filePath(QStringLiteral("missing.amr"))), 0);
  EXPECT_FALSE(QFileInfo::exists(m_wav));
  const QByteArray noFolder = QFile::encodeName(m_dir.filePath(QStringLiteral("no/out.wav")));
  EXPECT_EQ(
      AmrFileToWav(noFolder.constData(), QFile::encodeName(DataFile("tone_mr122.amr")).constData()),
      0);
}

}  // namespace
