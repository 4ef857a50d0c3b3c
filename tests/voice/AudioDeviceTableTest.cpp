// The device table the engine fills from its back-end, and the back-ends' devices.

#include <gtest/gtest.h>

#include <cstring>

#include "NullAudioBackend.h"
#include "PulseAudioBackend.h"
#include "SipVoiceEngine.h"
#include "TestSupport.h"

namespace {

bool AnyInput(const SipVoiceEngine& engine) {
  for (int i = 0; i < engine.deviceCount; ++i)
    if (engine.deviceTable[i].inputChannels != 0) return true;
  return false;
}

TEST(AudioDeviceTable, CarriesTheNullDevicesChannelCounts) {
  const struct {
    std::uint32_t in;
    std::uint32_t out;
    int count;
  } cases[] = {{1, 1, 1}, {0, 2, 1}, {2, 0, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.in) + " in, " + std::to_string(c.out) + " out");
    SipVoiceEngine engine(std::make_unique<NullAudioBackend>(c.in, c.out));
    engine.EnumAudioDev();
    ASSERT_EQ(engine.deviceCount, c.count);
    if (c.count == 0) continue;
    EXPECT_STREQ(engine.deviceTable[0].name, "Null");
    EXPECT_EQ(engine.deviceTable[0].inputChannels, c.in);
    EXPECT_EQ(engine.deviceTable[0].outputChannels, c.out);
    EXPECT_EQ(AnyInput(engine), c.in != 0);
  }
}

// A back-end whose device names are long: the table keeps 63 bytes and never half a character.
class LongNames : public AudioBackend {
 public:
  std::vector<AudioDeviceInfo> Devices() override {
    std::vector<AudioDeviceInfo> devices;
    for (int i = 0; i < 40; ++i)
      devices.push_back({"A" + std::string(30, 'x') + "麦克风麦克风麦克风麦克风", 1, 0});
    return devices;
  }
  std::unique_ptr<AudioCapture> OpenCapture(int) override { return nullptr; }
  std::unique_ptr<AudioPlayback> OpenPlayback(int) override { return nullptr; }
};

TEST(AudioDeviceTable, KeepsThirtyTwoDevicesAndWholeCharactersOfLongNames) {
  SipVoiceEngine engine(std::make_unique<LongNames>());
  engine.EnumAudioDev();
  ASSERT_EQ(engine.deviceCount, kMaxAudioDevices);
  const std::string name = engine.deviceTable[31].name;
  // 31 bytes, then 3-byte characters: 10 whole ones fit in the 32 left, 2 bytes stay empty.
  EXPECT_EQ(name.size(), 61u);
  EXPECT_EQ(QString::fromUtf8(name).toUtf8().toStdString(), name);
}

// Without a sound server the back-end lists nothing at once, so no device has input.
TEST(PulseAudioBackend, ListsNoDeviceWithoutASoundServer) {
  ScopedDataFolder folder;
  // The client reads its settings from the test's folder, and is sent to a server that is not
  // there.
  ASSERT_TRUE(WriteFileBytes(folder.file("client.conf"), "autospawn = no\n"));
  const QByteArray previousConfig = qgetenv("PULSE_CLIENTCONFIG");
  const QByteArray previous = qgetenv("PULSE_SERVER");
  qputenv("PULSE_CLIENTCONFIG", folder.file("client.conf").toUtf8());
  qputenv("PULSE_SERVER", ("unix:" + folder.file("no-server")).toUtf8());
  SipVoiceEngine engine(std::make_unique<PulseAudioBackend>());
  const auto started = std::chrono::steady_clock::now();
  engine.EnumAudioDev();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(engine.deviceCount, 0);
  EXPECT_FALSE(AnyInput(engine));
  for (const auto& [name, value] :
       {std::pair{"PULSE_SERVER", previous}, std::pair{"PULSE_CLIENTCONFIG", previousConfig}}) {
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
}

}  // namespace
