// The device table the engine's worker reads from its back-end (at start and at every change
// the back-end reports) and EnumAudioDev hands out at once, and the back-ends' devices.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "FileAudioBackend.h"
#include "MessageRoutes.h"
#include "NullAudioBackend.h"
#include "ProgramModule.h"
#include "ProgramRun.h"
#include "RecordingWindow.h"
#include "SipVoiceEngine.h"
#include "TestSupport.h"
#include "VoiceAudioModule.h"
#include "VoiceTestSupport.h"

namespace {

const SipEngineOptions kLoopback{"127.0.0.1", 0, 3600};

// Starts the engine and waits for the worker's first reading of the devices; then the table.
void StartAndEnumerate(SipVoiceEngine& engine) {
  ASSERT_EQ(engine.Init(), 0);
  ASSERT_TRUE(WaitForEngine(engine, [&] { return engine.DeviceReads() >= 1; }));
  engine.EnumAudioDev();
}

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
    SipVoiceEngine engine(std::make_unique<NullAudioBackend>(c.in, c.out), kLoopback);
    StartAndEnumerate(engine);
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
  SipVoiceEngine engine(std::make_unique<LongNames>(), kLoopback);
  StartAndEnumerate(engine);
  ASSERT_EQ(engine.deviceCount, kMaxAudioDevices);
  const std::string name = engine.deviceTable[31].name;
  // 31 bytes, then 3-byte characters: 10 whole ones fit in the 32 left, 2 bytes stay empty.
  EXPECT_EQ(name.size(), 61u);
  EXPECT_EQ(QString::fromUtf8(name).toUtf8().toStdString(), name);
}

TEST(AudioDeviceTable, CarriesTheFileDevicesDirections) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString in = dir.filePath("in.wav");
  const QString out = dir.filePath("out.wav");
  const struct {
    QString input;
    QString output;
    int count;
    std::uint32_t in;
    std::uint32_t out;
  } cases[] = {{in, out, 1, 1, 1}, {in, {}, 1, 1, 0}, {{}, out, 1, 0, 1}, {{}, {}, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.toStdString() + " / " + c.output.toStdString());
    SipVoiceEngine engine(std::make_unique<FileAudioBackend>(c.input, c.output), kLoopback);
    StartAndEnumerate(engine);
    ASSERT_EQ(engine.deviceCount, c.count);
    if (c.count == 0) continue;
    EXPECT_STREQ(engine.deviceTable[0].name, "WAV file");
    EXPECT_EQ(engine.deviceTable[0].inputChannels, c.in);
    EXPECT_EQ(engine.deviceTable[0].outputChannels, c.out);
  }
}

// A back-end whose listing waits until the test lets it answer, and that reports a change of
// its devices when the test asks.
class GatedDevices : public AudioBackend {
 public:
  std::vector<AudioDeviceInfo> Devices() override {
    std::unique_lock guard(m_lock);
    m_callers.push_back(std::this_thread::get_id());
    m_changed.notify_all();
    m_changed.wait_for(guard, kWait, [&] { return m_open; });
    return m_devices;
  }
  void WatchDevices(std::function<void()> changed) override {
    std::lock_guard guard(m_lock);
    m_report = std::move(changed);
  }
  std::unique_ptr<AudioCapture> OpenCapture(int) override { return nullptr; }
  std::unique_ptr<AudioPlayback> OpenPlayback(int) override { return nullptr; }

  // Waits until the listing was asked for the count of times.
  bool WaitForCalls(std::size_t calls) {
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, kWait, [&] { return m_callers.size() >= calls; });
  }
  std::vector<std::thread::id> Callers() {
    std::lock_guard guard(m_lock);
    return m_callers;
  }
  void Open(std::vector<AudioDeviceInfo> devices) {
    {
      std::lock_guard guard(m_lock);
      m_devices = std::move(devices);
      m_open = true;
    }
    m_changed.notify_all();
  }
  // The device change, as the sound server would report it; false when no one watches.
  bool ReportChange() {
    std::function<void()> report;
    {
      std::lock_guard guard(m_lock);
      report = m_report;
    }
    if (report) report();
    return bool(report);
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::thread::id> m_callers;
  std::vector<AudioDeviceInfo> m_devices;
  bool m_open = false;
  std::function<void()> m_report;
};

// The caller never waits for the listing: while the worker's reading is held up, the table
// held (empty) comes back at once; the finished reading and each reported change refill it,
// and Destroy ends the watch.
TEST(AudioDeviceTable, IsReadOnTheWorkerAndHandedOutAtOnce) {
  auto owned = std::make_unique<GatedDevices>();
  GatedDevices& backend = *owned;
  SipVoiceEngine engine(std::move(owned), kLoopback);
  ScopedMainWindow main;
  std::vector<WPARAM> posted;
  MessageRouteSet routes;
  routes.On(kMsgVoiceEngineChanged, [&](WPARAM what, LPARAM) { posted.push_back(what); });
  engine.SetNotifyWindow(main.handle());
  ASSERT_EQ(engine.Init(), 0);
  ASSERT_TRUE(backend.WaitForCalls(1));
  engine.EnumAudioDev();
  EXPECT_EQ(engine.deviceCount, 0);
  EXPECT_EQ(engine.DeviceReads(), 0u);

  backend.Open({{"Headset", 1, 2}});
  ASSERT_TRUE(WaitForEngine(engine, [&] { return engine.DeviceReads() == 1; }));
  engine.EnumAudioDev();
  ASSERT_EQ(engine.deviceCount, 1);
  EXPECT_STREQ(engine.deviceTable[0].name, "Headset");
  EXPECT_TRUE(WaitUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(posted, std::vector<WPARAM>{3});

  backend.Open({{"Headset", 1, 2}, {"Speakers", 0, 2}});
  ASSERT_TRUE(backend.ReportChange());
  ASSERT_TRUE(WaitForEngine(engine, [&] { return engine.DeviceReads() == 2; }));
  engine.EnumAudioDev();
  ASSERT_EQ(engine.deviceCount, 2);
  EXPECT_STREQ(engine.deviceTable[1].name, "Speakers");
  EXPECT_EQ(engine.deviceTable[1].inputChannels, 0u);
  EXPECT_TRUE(WaitUntil([&] { return posted.size() == 2; }));
  EXPECT_EQ(posted.back(), WPARAM(3));

  for (const std::thread::id caller : backend.Callers())
    EXPECT_NE(caller, std::this_thread::get_id());
  engine.Destroy();
  EXPECT_FALSE(backend.ReportChange());
}

// Without a sound server the back-end lists nothing at once, so no device has input.
TEST(ServerAudioBackend, ListsNoDeviceWithoutASoundServer) {
  ScopedDataFolder folder;
  // The client reads its settings from the test's folder, and is sent to a server that is not
  // there.
  ASSERT_TRUE(WriteFileBytes(folder.file("client.conf"), "autospawn = no\n"));
  const QByteArray previousConfig = qgetenv("PULSE_CLIENTCONFIG");
  const QByteArray previous = qgetenv("PULSE_SERVER");
  qputenv("PULSE_CLIENTCONFIG", folder.file("client.conf").toUtf8());
  qputenv("PULSE_SERVER", ("unix:" + folder.file("no-server")).toUtf8());
  // The sound server's back-end comes from the voice audio module of the build's program folder.
  ProgramModule::SetFolder(BuildPath(QStringLiteral("Pelquardo")));
  std::unique_ptr<AudioBackend> server = VoiceAudioModule::MakeServerBackend();
  ProgramModule::SetFolder(QString());
  ASSERT_TRUE(server) << VoiceAudioModule::Path().toStdString();
  SipVoiceEngine engine(std::move(server), kLoopback);
  const auto started = std::chrono::steady_clock::now();
  StartAndEnumerate(engine);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(engine.deviceCount, 0);
  // The watch of a server that is not there ends with the engine.
  engine.Destroy();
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
