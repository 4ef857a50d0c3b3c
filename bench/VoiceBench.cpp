// Voice calls through the stand-in service's voice server, each figure beside two baresip
// processes set up the same way in the same run (registered at the same server, PCMU, the
// calls routed and relayed by it, the tone read from a WAV file and what is heard written to
// one):
// - call set-up: INVITE (MakeCall, or baresip's dial) until the caller plays the callee's
//   first packet (baresip: its CALL_RTPESTAB event), median of 10 calls; aim within 2 times
//   baresip's;
// - registration to media: a fresh engine's RegisterUser until it plays the first packet of a
//   call it placed right after the registration was accepted, median of 5; aim under 300 ms;
// - processor time of one side of a call with audio both ways, in ms a second over 5 s, less
//   the same side's time idle (registered, no call) over 5 s; both engines run in this
//   process, so the engines' figure is half the process's; aim no more than baresip's.
// - the meeting mixer: the voice server's thread (run in this process) with 10 engines in one
//   meeting, each sending its tone, in ms a second per member over 5 s, beside a plain PCMU
//   encode of the same audio (one second of 160-sample frames per member); no aim.
// - the delay from a packet received to the player: an engine sends silence with a burst of
//   tone every 300 ms through the server's relay, and the time from the burst's first packet
//   sent (the relay on loopback adds well under a millisecond) until the receiver hands its
//   first tone frame on, median of 20 bursts: to the engine's player at jitter-buffer depths
//   1, 2 and 3, and to baresip's recording of what it decoded (its sndfile filter, watched
//   with inotify), which sits before its audio buffer and player, so baresip's figure is less
//   than its own delay to the player; aim: the engine at one frame, as deep as baresip's
//   least (jitter_buffer_delay 1-3), no more than baresip's, within 1 ms for the phase of the
//   receiver's 20 ms clock against the sender's.
// Exit 1 when an aim is missed, 2 when the run failed.
//
// Measured (Release, 15 cores shared at load 27-34, two runs): set-up 27.2-27.7 ms against
// baresip's 42.5-43.6 ms (0.63-0.64 times); registration to media 23.4-28.5 ms; a call 7.8-8.4
// ms a second against baresip's 18-20 (the kernel counts in 10 ms ticks: about 2 ms a second);
// the mixer 2.4 ms a second per member, about 200 times the plain encode (0.011 ms): the
// mixer's time goes to receiving, decoding and sending each member's packets, not to the
// arithmetic. The delay (4 cores, load 21-27): baresip 20.2 ms to its decoded recording, the
// engine 20.4, 39.9 and 60.1 ms to the player at depths 1, 2 and 3: a frame of depth is 20 ms,
// and the caller's packets reach the callee just after its clock's tick.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <poll.h>
#include <re.h>
#include <rem.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "AudioBackend.h"
#include "BaresipPeer.h"
#include "FileAudioBackend.h"
#include "RawSession.h"
#include "SipVoiceEngine.h"
#include "StandinProcess.h"
#include "ToneFiles.h"
#include "VoiceCredentials.h"
#include "VoiceServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(10);
constexpr int kCalls = 10;
constexpr int kRegistrations = 5;
constexpr auto kCpuWindow = std::chrono::seconds(5);

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Credential() {
  return QCryptographicHash::hash("demo1234", QCryptographicHash::Md5).toHex().toStdString();
}

std::string User(const RawSession& session) {
  return "SEVO_" + std::to_string(session.UserId());
}

// Processor time of this process, or of another by its id, in ms.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double ProcessCpuMs(pid_t pid, pid_t thread = 0) {
  std::ifstream stat("/proc/" + std::to_string(pid) +
                     (thread ? "/task/" + std::to_string(thread) : std::string()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the program's name (which ends with the last ')'): utime is the 12th, stime the
  // 13th.
  std::size_t at = text.rfind(')');
  if (at == std::string::npos) return -1;
  std::istringstream fields(text.substr(at + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// The thread ids of this process.
std::set<pid_t> Threads() {
  std::set<pid_t> threads;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') threads.insert(pid_t(std::atoi(entry->d_name)));
    closedir(tasks);
  }
  return threads;
}

// Processor time of a thread of this process, in ms (the same fields as a process's).
double ThreadCpuMs(pid_t thread) {
  return ProcessCpuMs(pid_t(getpid()), thread);
}

// ms of processor a second over the window.
template <typename Sample>
double CpuRate(const Sample& sample) {
  const double before = sample();
  std::this_thread::sleep_for(kCpuWindow);
  return (sample() - before) / std::chrono::duration<double>(kCpuWindow).count();
}

struct Engine {
  Engine(const QTemporaryDir& dir, const QString& name, double tone) {
    const QString input = dir.filePath(name + "-in.wav");
    WriteToneFile(input, tone, 30.0);
    auto backend = std::make_unique<FileAudioBackend>(input, dir.filePath(name + "-out.wav"));
    audio = backend.get();
    engine = std::make_unique<SipVoiceEngine>(std::move(backend),
                                              SipEngineOptions{"127.0.0.1", 0, 3600});
  }
  bool WaitFor(const std::function<bool()>& condition) const {
    const auto deadline = Clock::now() + kWait;
    while (true) {
      const std::uint64_t seen = engine->ChangeCount();
      if (condition()) return true;
      if (Clock::now() >= deadline) return false;
      engine->WaitForChange(
          seen, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    }
  }
  bool Register(const std::string& user, const std::string& server) {
    VoiceAccount account;
    account.user = user;
    account.credential = Credential();
    account.server = server;
    engine->SetAccount(account);
    return engine->RegisterUser() == 0 && WaitFor([&] { return engine->regState.load() != 0; }) &&
           engine->regState.load() == 1;
  }
  std::size_t CallCount() const {
    std::list<VoiceCall> calls;
    engine->GetCallList(calls);
    return calls.size();
  }
  // Calls the target and waits for the first packet heard: the time taken, nothing on failure.
  std::optional<double> CallUntilHeard(const std::string& target) {
    const std::uint64_t heard = audio->PlayedSamples();
    const auto start = Clock::now();
    if (engine->MakeCall(target, 1) < 0 || !audio->WaitForPlayedSamples(heard + 1, kWait))
      return std::nullopt;
    return MsSince(start);
  }
  bool HangUpAll(Engine& peer) {
    std::list<VoiceCall> calls;
    engine->GetCallList(calls);
    for (VoiceCall& call : calls)
      engine->HangUp(call.id);
    return WaitFor([&] { return CallCount() == 0; }) &&
           peer.WaitFor([&] { return peer.CallCount() == 0; });
  }

  FileAudioBackend* audio = nullptr;
  std::unique_ptr<SipVoiceEngine> engine;
};

// The audio of the delay's sender and receivers: the capture gives silence, or the tone for
// kBurstFrames frames once armed, and notes when it gave the burst's first frame; the playback
// notes when it was handed the first loud frame after the arming.
constexpr int kBursts = 20;
constexpr int kBurstFrames = 5;
constexpr auto kBurstGap = std::chrono::milliseconds(300);
constexpr int kLoud = 1000;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

bool Loud(std::span<const std::int16_t> samples) {
  return std::any_of(samples.begin(), samples.end(),
                     [](std::int16_t sample) { return std::abs(int(sample)) > kLoud; });
}

struct Burst {
  std::mutex lock;
  std::condition_variable heard;
  int framesLeft = 0;
  std::int64_t sentNs = 0;
  std::int64_t playedNs = 0;
  bool listening = false;

  // Arms the next burst; the time from its first frame sent to its first frame played, nothing
  // when it was not played within the wait.
  std::optional<double> Run() {
    std::unique_lock guard(lock);
    sentNs = playedNs = 0;
    framesLeft = kBurstFrames;
    listening = true;
    const bool played = heard.wait_for(guard, kWait, [this] { return playedNs != 0; });
    listening = false;
    if (!played || sentNs == 0) return std::nullopt;
    return double(playedNs - sentNs) / 1e6;
  }
};

class BurstCapture final : public AudioCapture {
 public:
  explicit BurstCapture(Burst& burst) : m_burst(burst) {}
  bool ReadFrame(std::span<std::int16_t, kVoiceFrameSamples> frame) override {
    std::lock_guard guard(m_burst.lock);
    if (m_burst.framesLeft == 0) return false;
    if (m_burst.framesLeft-- == kBurstFrames) m_burst.sentNs = NowNs();
    for (std::size_t i = 0; i < frame.size(); ++i, ++m_phase)
      frame[i] =
          std::int16_t(8000.0 * std::sin(2.0 * M_PI * 1000.0 * double(m_phase) / kVoiceSampleRate));
    return true;
  }

 private:
  Burst& m_burst;
  std::uint64_t m_phase = 0;
};

class BurstPlayback final : public AudioPlayback {
 public:
  explicit BurstPlayback(Burst& burst) : m_burst(burst) {}
  void WriteFrame(std::span<const std::int16_t> samples) override {
    if (!Loud(samples)) return;
    std::lock_guard guard(m_burst.lock);
    if (!m_burst.listening || m_burst.playedNs != 0) return;
    m_burst.playedNs = NowNs();
    m_burst.heard.notify_all();
  }

 private:
  Burst& m_burst;
};

// The sender's audio sends the bursts and plays nothing; the receiver's sends silence and
// plays them.
class BurstAudio final : public AudioBackend {
 public:
  BurstAudio(Burst& burst, bool sender) : m_burst(burst), m_sender(sender) {}
  std::vector<AudioDeviceInfo> Devices() override { return {{"burst", 1, 1}}; }
  std::unique_ptr<AudioCapture> OpenCapture(int) override {
    return m_sender ? std::make_unique<BurstCapture>(m_burst) : nullptr;
  }
  std::unique_ptr<AudioPlayback> OpenPlayback(int) override {
    return m_sender ? nullptr : std::make_unique<BurstPlayback>(m_burst);
  }

 private:
  Burst& m_burst;
  bool m_sender;
};

// An engine over the burst audio, registered as the user.
struct BurstEngine {
  BurstEngine(Burst& burst, bool sender, std::size_t depth) {
    SipEngineOptions options{"127.0.0.1", 0, 3600};
    options.jitterDepth = depth;
    engine = std::make_unique<SipVoiceEngine>(std::make_unique<BurstAudio>(burst, sender), options);
  }
  bool Start(const std::string& user, const std::string& server) {
    VoiceAccount account;
    account.user = user;
    account.credential = Credential();
    account.server = server;
    engine->SetAccount(account);
    if (engine->Init() != 0 || engine->RegisterUser() != 0) return false;
    const auto deadline = Clock::now() + kWait;
    while (engine->regState.load() == 0 && Clock::now() < deadline) {
      const std::uint64_t seen = engine->ChangeCount();
      if (engine->regState.load() != 0) break;
      engine->WaitForChange(seen, std::chrono::milliseconds(100));
    }
    return engine->regState.load() == 1;
  }
  std::unique_ptr<SipVoiceEngine> engine;
};

// Runs the bursts; their delays, empty when one was not heard.
std::vector<double> RunBursts(Burst& burst) {
  std::vector<double> delays;
  for (int i = 0; i < kBursts; ++i) {
    std::this_thread::sleep_for(kBurstGap);
    const std::optional<double> delay = burst.Run();
    if (!delay) return {};
    delays.push_back(*delay);
  }
  return delays;
}

// What baresip decodes, as its recording in the folder grows: the bursts' delays to it, empty
// when one was not recorded. The sender's bursts run on their own thread meanwhile.
std::vector<double> RunBurstsIntoRecording(Burst& burst, const QString& folder) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0) return {};
  const bool watching =
      inotify_add_watch(watch, folder.toLocal8Bit().constData(), IN_MODIFY | IN_CREATE) >= 0;
  // The recording's loud frames are timed as they are written, and handed to the burst.
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    QFile file;
    qint64 offset = 44;
    char events[4096];
    while (watching && !stop.load()) {
      pollfd wait{watch, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      while (::read(watch, events, sizeof events) > 0) {
      }
      const std::int64_t now = NowNs();
      if (!file.isOpen()) {
        const QStringList decoded = QDir(folder).entryList({"*-dec.wav"}, QDir::Files);
        if (decoded.isEmpty()) continue;
        file.setFileName(QDir(folder).filePath(decoded.front()));
        if (!file.open(QIODevice::ReadOnly)) continue;
      }
      if (file.size() <= offset || !file.seek(offset)) continue;
      const QByteArray bytes = file.read((file.size() - offset) & ~qint64(1));
      offset += bytes.size();
      const std::span samples(reinterpret_cast<const std::int16_t*>(bytes.constData()),
                              std::size_t(bytes.size() / 2));
      if (!Loud(samples)) continue;
      std::lock_guard guard(burst.lock);
      if (burst.listening && burst.playedNs == 0) {
        burst.playedNs = now;
        burst.heard.notify_all();
      }
    }
  });
  std::vector<double> delays = watching ? RunBursts(burst) : std::vector<double>{};
  stop.store(true);
  reader.join();
  ::close(watch);
  return delays;
}

void Print(const char* what, const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%s median %.1f ms (min %.1f, max %.1f, %zu runs)\n", what, Median(times),
              sorted.front(), sorted.back(), times.size());
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "the run failed: %s\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("PQ_TEST_BINARY_DIR"))
    qputenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR);
  QCoreApplication application(argc, argv);
  QTemporaryDir root;
  if (!root.isValid()) return Fail("no folder");
  StandinProcess service(root.filePath("directory.db").toStdString());
  if (!service.Started()) return Fail("standin-service did not start");
  RawSession alice(service.LoginPort(), "alice@demo.pelquardo");
  RawSession bob(service.LoginPort(), "bob@demo.pelquardo");
  RawSession carol(service.LoginPort(), "carol@demo.pelquardo");
  RawSession erin(service.LoginPort(), "erin@demo.pelquardo");
  for (const RawSession* session : {&alice, &bob, &carol, &erin})
    if (!session->SignedIn()) return Fail("a user did not sign in");
  const std::string server = "127.0.0.1:" + std::to_string(service.VoicePort());

  // Two baresip: carol calls erin.
  BaresipPeer caller;
  BaresipPeer callee;
  for (const auto& [peer, name, session, tone] :
       {std::tuple{&callee, QString("erin"), &erin, 1000.0},
        std::tuple{&caller, QString("carol"), &carol, 600.0}}) {
    const std::string failed = peer->Start(root.filePath(name), root.filePath(name + ".log"),
                                           server, User(*session), Credential(), tone);
    if (!failed.empty()) return Fail(failed);
  }
  std::vector<double> baresipSetUp;
  for (int i = 0; i < kCalls; ++i) {
    const auto start = Clock::now();
    if (!caller.control.Command("dial", "sip:0" + User(erin) + "@" + server) ||
        !caller.control.WaitFor("CALL_RTPESTAB"))
      return Fail("baresip's call\n" + caller.process->Log());
    baresipSetUp.push_back(MsSince(start));
    if (!caller.control.Command("hangup", "") || !caller.control.WaitFor("CALL_CLOSED"))
      return Fail("baresip's hang-up");
  }
  const double baresipIdle = CpuRate([&] { return ProcessCpuMs(caller.process->Pid()); });
  if (!caller.control.Command("dial", "sip:0" + User(erin) + "@" + server) ||
      !caller.control.WaitFor("CALL_RTPESTAB"))
    return Fail("baresip's call");
  const double baresipCall = CpuRate([&] { return ProcessCpuMs(caller.process->Pid()); });
  caller.control.Command("hangup", "");
  caller.control.WaitFor("CALL_CLOSED");
  caller.Stop();

  // The delay from a packet received to the player: alice's bursts to baresip (erin), then to
  // an engine (bob) at each depth.
  std::vector<double> baresipDelay;
  std::vector<std::vector<double>> engineDelay;
  {
    Burst burst;
    BurstEngine sender(burst, true, 1);
    if (!sender.Start(User(alice), server)) return Fail("the burst sender did not register");
    // Baresip's recordings of the calls before go: the call's own is the one to watch.
    QDir recordings(callee.out);
    for (const QString& file : recordings.entryList(QDir::Files))
      recordings.remove(file);
    if (sender.engine->MakeCall("0" + User(erin), 1) < 0) return Fail("the call to baresip");
    baresipDelay = RunBurstsIntoRecording(burst, callee.out);
    if (baresipDelay.empty()) return Fail("baresip did not record the bursts");
    std::list<VoiceCall> calls;
    sender.engine->GetCallList(calls);
    for (VoiceCall& call : calls)
      sender.engine->HangUp(call.id);
    for (std::size_t depth = 1; depth <= 3; ++depth) {
      BurstEngine receiver(burst, false, depth);
      if (!receiver.Start(User(bob), server)) return Fail("the burst receiver did not register");
      int call = sender.engine->MakeCall("0" + User(bob), 1);
      if (call < 0) return Fail("the call to the burst receiver");
      engineDelay.push_back(RunBursts(burst));
      if (engineDelay.back().empty()) return Fail("a burst was not heard");
      sender.engine->HangUp(call);
    }
  }
  callee.Stop();

  // Two engines: alice calls bob.
  Engine a(root, "alice", 600.0);
  Engine b(root, "bob", 1000.0);
  if (a.engine->Init() != 0 || b.engine->Init() != 0) return Fail("an engine did not start");
  if (!a.Register(User(alice), server) || !b.Register(User(bob), server))
    return Fail("an engine did not register");
  const std::string target = "0" + User(bob);
  std::vector<double> engineSetUp;
  for (int i = 0; i < kCalls; ++i) {
    const std::optional<double> took = a.CallUntilHeard(target);
    if (!took || !a.HangUpAll(b)) return Fail("the engines' call");
    engineSetUp.push_back(*took);
  }
  const double engineIdle = CpuRate([] { return ProcessCpuMs(); }) / 2;
  if (!a.CallUntilHeard(target)) return Fail("the engines' call");
  const double engineCall = CpuRate([] { return ProcessCpuMs(); }) / 2;
  if (!a.HangUpAll(b)) return Fail("the engines' hang-up");

  std::vector<double> registerToMedia;
  for (int i = 0; i < kRegistrations; ++i) {
    Engine fresh(root, "fresh", 600.0);
    if (fresh.engine->Init() != 0) return Fail("an engine did not start");
    const auto start = Clock::now();
    if (!fresh.Register(User(alice), server) || !fresh.CallUntilHeard(target))
      return Fail("registration to media");
    registerToMedia.push_back(MsSince(start));
    if (!fresh.HangUpAll(b)) return Fail("the fresh engine's hang-up");
  }

  // A meeting of 10 engines at a voice server of this process.
  constexpr int kMembers = 10;
  VoiceCredentials credentials;
  for (int i = 0; i < kMembers; ++i)
    credentials.Remember(std::uint32_t(3001 + i), Credential());
  VoiceServer mixer(credentials);
  const std::set<pid_t> before = Threads();
  const std::uint16_t mixerPort = mixer.Start(0);
  std::set<pid_t> added;
  for (const pid_t thread : Threads())
    if (!before.count(thread)) added.insert(thread);
  if (mixerPort == 0 || added.size() != 1) return Fail("the voice server did not start");
  const pid_t mixerThread = *added.begin();
  const std::string mixerServer = "127.0.0.1:" + std::to_string(mixerPort);
  std::vector<std::unique_ptr<Engine>> members;
  for (int i = 0; i < kMembers; ++i) {
    members.push_back(
        std::make_unique<Engine>(root, "member" + QString::number(i), 300.0 + 100.0 * i));
    Engine& member = *members.back();
    if (member.engine->Init() != 0 ||
        !member.Register("SEVO_" + std::to_string(3001 + i), mixerServer) ||
        !member.CallUntilHeard("00SEVO_77"))
      return Fail("a member did not join the meeting");
  }
  const double mixerPerMember = CpuRate([&] { return ThreadCpuMs(mixerThread); }) / kMembers;
  members.clear();
  mixer.Stop();
  // The plain encode of one second of each member's audio.
  std::vector<std::int16_t> second(kVoiceSampleRate);
  for (std::size_t i = 0; i < second.size(); ++i)
    second[i] = std::int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kVoiceSampleRate));
  constexpr int kEncodeRounds = 200;
  unsigned checksum = 0;
  const auto encodeStart = Clock::now();
  for (int round = 0; round < kEncodeRounds; ++round)
    for (const std::int16_t sample : second)
      checksum += g711_pcm2ulaw(std::int16_t(sample + round));
  const double encodePerSecond = MsSince(encodeStart) / kEncodeRounds;

  Print("baresip call set-up, dial to the first packet heard:", baresipSetUp);
  Print("engine call set-up, MakeCall to the first packet heard:", engineSetUp);
  Print("engine registration to the first packet heard:", registerToMedia);
  std::printf(
      "processor time of one side, ms a second: baresip %.2f in a call, %.2f idle; "
      "engine %.2f in a call, %.2f idle\n",
      baresipCall, baresipIdle, engineCall, engineIdle);
  std::printf(
      "meeting of %d: the mixer's processor time %.3f ms a second per member; a plain "
      "PCMU encode of a member's second %.3f ms (%.1f times) (checksum %u)\n",
      kMembers, mixerPerMember, encodePerSecond, mixerPerMember / encodePerSecond, checksum);
  Print("baresip, a packet received to its decoded recording (before its player):", baresipDelay);
  for (std::size_t depth = 1; depth <= engineDelay.size(); ++depth)
    Print(
        ("engine at depth " + std::to_string(depth) + ", a packet received to the player:").c_str(),
        engineDelay[depth - 1]);
  const double delayAim = Median(baresipDelay);
  std::printf(
      "the engine's delay at depth 1 %.1f ms against baresip's %.1f ms (aim no more, within "
      "1 ms)\n",
      Median(engineDelay.front()), delayAim);
  const double setUpRatio = Median(engineSetUp) / Median(baresipSetUp);
  const double baresipCost = baresipCall - baresipIdle;
  const double engineCost = engineCall - engineIdle;
  std::printf(
      "set-up %.2f times baresip's (aim at most 2); registration to media %.1f ms (aim "
      "under 300); a call's processor time %.2f against baresip's %.2f ms a second (aim "
      "no more)\n",
      setUpRatio, Median(registerToMedia), engineCost, baresipCost);
  const bool missed = setUpRatio > 2.0 || Median(registerToMedia) >= 300.0 ||
                      engineCost > baresipCost || Median(engineDelay.front()) > delayAim + 1.0;
  return missed ? 1 : 0;
}
