// Voice calls between two whole clients on the stand-in service, each a process of this program
// running the client as the program does (offscreen, a data folder of its own, driven through
// its input: tests/integration/client/ScriptedClient.h), with the WAV-file audio back-end
// (conf/voice.ini): alice plays a 1000 Hz tone, bob a 600 Hz one, each writes what it hears.
// Alice calls bob from the conversation window 50 times:
// - ring: from alice's voice button clicked until bob's ringing panel was first painted;
// - audio: from bob's 接受 clicked until both clients have played the other's first frame
//   (their recordings, written a frame at a time, watched with inotify);
// p50 and p99 of each; aim p99 under 100 ms each on loopback. The audio's time holds the
// caller's probe of the callee's LAN addresses (3 s when none of them answers) before it
// dials through the voice server.
// Then the processor time of alice's whole process over 5 s of a call, beside one of two
// baresip processes set up as in the voice benchmark (registered at the same voice server,
// PCMU, the call relayed by it) over 5 s of theirs; aim no more.
// Exit 1 when an aim is missed, 2 when the run failed.
//
//   call_bench [calls]      (default 50)

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <QApplication>

#include "BaresipPeer.h"
#include "BenchClients.h"
#include "BenchMeasures.h"
#include "ClientProcess.h"
#include "RawSession.h"
#include "StandinProcess.h"
#include "ToneFiles.h"

namespace {

constexpr int kDefaultCalls = 50;
constexpr int kReadyMs = 180000;
constexpr int kStepMs = 30000;
constexpr auto kCpuWindow = std::chrono::seconds(5);
constexpr int kLoud = 1000;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Processor time of a process, in ms.
double ProcessCpuMs(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t at = text.rfind(')');
  if (at == std::string::npos) return -1;
  std::istringstream fields(text.substr(at + 2));
  std::string field;
  double ticks = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i)
    if (i >= 12) ticks += std::stod(field);
  return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// ms of processor a second of the process over the window.
double CpuRate(qint64 pid) {
  const double before = ProcessCpuMs(pid);
  std::this_thread::sleep_for(kCpuWindow);
  return (ProcessCpuMs(pid) - before) / std::chrono::duration<double>(kCpuWindow).count();
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto index = std::size_t(share * double(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// The recordings of the clients in a folder, watched as they grow: when each first got a loud
// frame since it was last armed.
class Recordings {
 public:
  Recordings(const QString& folder, std::vector<QString> names) : m_folder(folder) {
    for (QString& name : names)
      m_files[std::move(name)] = File{};
    m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch >= 0 &&
        inotify_add_watch(m_watch, folder.toLocal8Bit().constData(), IN_MODIFY) >= 0)
      m_reader = std::thread([this] { Read(); });
  }
  ~Recordings() {
    m_stop.store(true);
    if (m_reader.joinable()) m_reader.join();
    if (m_watch >= 0) ::close(m_watch);
  }
  bool Watching() const { return m_reader.joinable(); }
  // Between calls: the recordings of the call before go, the next call's start anew.
  void Arm() {
    std::lock_guard guard(m_lock);
    for (auto& [name, file] : m_files) {
      QFile::remove(QDir(m_folder).filePath(name));
      file = File{};
    }
  }
  // The recordings that got no loud frame since the arming.
  QStringList Silent() {
    std::lock_guard guard(m_lock);
    QStringList silent;
    for (const auto& [name, file] : m_files)
      if (file.heardNs == 0) silent << name;
    return silent;
  }
  // The time by which every recording got its loud frame, nothing when one did not in time.
  std::optional<std::int64_t> WaitAll(int timeoutMs) {
    std::unique_lock guard(m_lock);
    const auto all = [this] {
      return std::all_of(m_files.begin(), m_files.end(),
                         [](const auto& entry) { return entry.second.heardNs != 0; });
    };
    if (!m_heard.wait_for(guard, std::chrono::milliseconds(timeoutMs), all)) return std::nullopt;
    std::int64_t last = 0;
    for (const auto& [name, file] : m_files)
      last = std::max(last, file.heardNs);
    return last;
  }

 private:
  struct File {
    qint64 offset = 44;
    std::int64_t heardNs = 0;
  };

  void Read() {
    alignas(inotify_event) char events[4096];
    while (!m_stop.load()) {
      pollfd wait{m_watch, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      const std::int64_t now = NowNs();
      std::vector<QString> changed;
      for (ssize_t got; (got = ::read(m_watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          if (event->len > 0) changed.push_back(QString::fromLocal8Bit(event->name));
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
      }
      for (const QString& name : changed) {
        std::lock_guard guard(m_lock);
        const auto found = m_files.find(name);
        if (found == m_files.end()) continue;
        QFile recording(QDir(m_folder).filePath(name));
        if (!recording.open(QIODevice::ReadOnly)) continue;
        File& file = found->second;
        // A new call's recording starts the file again.
        if (recording.size() < file.offset) file.offset = 44;
        if (!recording.seek(file.offset)) continue;
        const QByteArray bytes = recording.read((recording.size() - file.offset) & ~qint64(1));
        file.offset += bytes.size();
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
        const bool loud = std::any_of(samples, samples + bytes.size() / 2,
                                      [](std::int16_t s) { return std::abs(int(s)) > kLoud; });
        if (loud && file.heardNs == 0) {
          file.heardNs = now;
          m_heard.notify_all();
        }
      }
    }
  }

  QString m_folder;
  int m_watch = -1;
  std::mutex m_lock;
  std::condition_variable m_heard;
  std::map<QString, File> m_files;
  std::atomic<bool> m_stop{false};
  std::thread m_reader;
};

// A scripted client of this program with the WAV-file audio back-end.
std::unique_ptr<ClientProcess> StartClient(const QString& root, const char* account, int peer,
                                           std::uint16_t routePort) {
  const QString name = QString::fromLatin1(account).section(u'@', 0, 0);
  const QString folder = root + u'/' + name;
  auto client = std::make_unique<ClientProcess>(
      QCoreApplication::applicationFilePath(),
      QStringList{QStringLiteral("--client"), QLatin1String(account), QString::number(peer), root},
      folder, routePort);
  if (!client->Started()) return nullptr;
  QFile ini(folder + QStringLiteral("/conf/voice.ini"));
  if (!ini.open(QIODevice::WriteOnly)) return nullptr;
  ini.write(QStringLiteral("[VoiceAudio]\nbackend=file\ninput=%1/%2-in.wav\noutput=%1/%2-out.wav\n"
                           "address=127.0.0.1\n")
                .arg(root, name)
                .toUtf8());
  ini.close();
  ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!client->WaitFor("ready", -1, kReadyMs)) {
    std::fprintf(stderr, "%s's client did not get ready (%s)\n", qPrintable(name),
                 qPrintable(client->ErrorFile()));
    return nullptr;
  }
  return client;
}

std::optional<std::int64_t> Clicked(ClientProcess& client, const QByteArray& command) {
  const auto answer = client.Ask(command, "clicked", kStepMs);
  if (!answer || answer->isEmpty()) {
    std::fprintf(stderr, "%s failed: %s\n", command.constData(), qPrintable(client.LastFailure()));
    return std::nullopt;
  }
  return answer->front().value(0).toLongLong();
}

// Whether the client's current window has a voice panel, and its call is established.
std::pair<bool, bool> PanelState(ClientProcess& client) {
  const auto answer = client.Ask("voicestate", "voice", kStepMs);
  if (!answer || answer->isEmpty()) return {false, false};
  return {answer->front().value(0) == "1", answer->front().value(2) == "1"};
}

bool WaitPanels(ClientProcess& alice, ClientProcess& bob, bool open) {
  for (int i = 0; i < 3000; ++i) {
    if (PanelState(alice).first == open && PanelState(bob).first == open) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string Credential() {
  return QCryptographicHash::hash("demo1234", QCryptographicHash::Md5).toHex().toStdString();
}

// One baresip's processor time in a call with another through the voice server, ms a second.
std::optional<double> BaresipCallCpu(const QString& root, const StandinProcess& service) {
  RawSession carol(service.LoginPort(), "carol@demo.pelquardo");
  RawSession erin(service.LoginPort(), "erin@demo.pelquardo");
  if (!carol.SignedIn() || !erin.SignedIn()) return std::nullopt;
  const std::string server = "127.0.0.1:" + std::to_string(service.VoicePort());
  const auto user = [](const RawSession& s) { return "SEVO_" + std::to_string(s.UserId()); };
  BaresipPeer caller;
  BaresipPeer callee;
  for (const auto& [peer, name, session, tone] :
       {std::tuple{&callee, QString("erin"), &erin, 1000.0},
        std::tuple{&caller, QString("carol"), &carol, 600.0}}) {
    const std::string failed = peer->Start(root + "/" + name, root + "/" + name + ".log", server,
                                           user(*session), Credential(), tone);
    if (!failed.empty()) {
      std::fprintf(stderr, "%s\n", failed.c_str());
      return std::nullopt;
    }
  }
  if (!caller.control.Command("dial", "sip:0" + user(erin) + "@" + server) ||
      !caller.control.WaitFor("CALL_RTPESTAB"))
    return std::nullopt;
  const double rate = CpuRate(caller.process->Pid());
  caller.control.Command("hangup", "");
  caller.control.WaitFor("CALL_CLOSED");
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::optional<int> client = BenchClients::RunAsClient(argc, argv)) return *client;
  BenchClients::PrepareForClients();
  QApplication application(argc, argv);
  const int calls = BenchMeasures::CountArgument(argc, argv, kDefaultCalls);
  QTemporaryDir root;
  if (!root.isValid() || !WriteToneFile(root.filePath("alice-in.wav"), 1000.0, 60.0) ||
      !WriteToneFile(root.filePath("bob-in.wav"), 600.0, 60.0)) {
    std::fprintf(stderr, "the tones could not be written\n");
    return 2;
  }
  StandinProcess service(root.filePath(QStringLiteral("directory.db")).toStdString());
  if (!service.Started()) {
    std::fprintf(stderr, "standin-service did not start\n");
    return 2;
  }
  const std::unique_ptr<ClientProcess> bob =
      StartClient(root.path(), "bob@demo.pelquardo", 1001, service.RoutePort());
  const std::unique_ptr<ClientProcess> alice =
      bob ? StartClient(root.path(), "alice@demo.pelquardo", 1002, service.RoutePort()) : nullptr;
  Recordings heard(root.path(), {QStringLiteral("alice-out.wav"), QStringLiteral("bob-out.wav")});
  if (!alice || !heard.Watching()) return 2;

  std::vector<double> ring;
  std::vector<double> audio;
  double clientIdle = -1;
  double clientCall = -1;
  for (int i = 0; i <= calls; ++i) {
    if (i == calls) clientIdle = CpuRate(alice->Pid());
    heard.Arm();
    const std::optional<std::int64_t> clicked = Clicked(*alice, "voice");
    const auto shown = clicked ? bob->WaitFor("panelshown", -1, kStepMs) : std::nullopt;
    if (!shown) {
      std::fprintf(stderr, "call %d: bob's panel was not shown\n", i);
      return 2;
    }
    const std::optional<std::int64_t> accepted = Clicked(*bob, "voiceaccept");
    const std::optional<std::int64_t> flowing = accepted ? heard.WaitAll(kStepMs) : std::nullopt;
    if (!flowing) {
      const auto [alicePanel, aliceCall] = PanelState(*alice);
      const auto [bobPanel, bobCall] = PanelState(*bob);
      std::fprintf(stderr,
                   "call %d: the audio did not flow both ways (nothing in %s; panels %d %d, "
                   "calls %d %d; the clients' logs are kept in %s)\n",
                   i, qPrintable(heard.Silent().join(u' ')), alicePanel, bobPanel, aliceCall,
                   bobCall, qPrintable(root.path()));
      root.setAutoRemove(false);
      for (ClientProcess* client : {alice.get(), bob.get()}) {
        const auto lines = client->Ask("lines", "line", kStepMs);
        for (qsizetype n = lines ? std::max<qsizetype>(0, lines->size() - 4) : 0;
             lines && n < lines->size(); ++n)
          std::fprintf(stderr, "  %s\n",
                       QByteArray::fromPercentEncoding(lines->at(n).value(0)).constData());
      }
      return 2;
    }
    if (i < calls) {
      ring.push_back(double(shown->value(0).toLongLong() - *clicked) / 1e6);
      audio.push_back(double(*flowing - *accepted) / 1e6);
    } else {
      clientCall = CpuRate(alice->Pid());
    }
    if (!Clicked(*alice, "voicehangup") || !WaitPanels(*alice, *bob, false)) {
      std::fprintf(stderr, "call %d did not end\n", i);
      return 2;
    }
  }
  alice->Tell("quit");
  bob->Tell("quit");
  const std::optional<double> baresip = BaresipCallCpu(root.path(), service);
  if (!baresip) {
    std::fprintf(stderr, "baresip's call failed\n");
    return 2;
  }
  const auto print = [](const char* what, const std::vector<double>& times) {
    std::printf("%-56s p50 %.1f ms, p99 %.1f ms (%.1f ... %.1f) over %zu\n", what,
                Percentile(times, 0.5), Percentile(times, 0.99),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), times.size());
  };
  print("alice's voice button to bob's ringing panel shown:", ring);
  print("bob's accept to the audio played both ways:", audio);
  std::printf(
      "processor time, ms a second: alice's client %.2f in a call (%.2f idle); one baresip "
      "%.2f in a call\n",
      clientCall, clientIdle, *baresip);
  std::printf("aims: p99 under 100 ms each (%.1f, %.1f); the client no more than baresip\n",
              Percentile(ring, 0.99), Percentile(audio, 0.99));
  const bool missed =
      Percentile(ring, 0.99) >= 100 || Percentile(audio, 0.99) >= 100 || clientCall > *baresip;
  return missed ? 1 : 0;
}
