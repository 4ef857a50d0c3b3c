#pragma once
// The built standin-service as a child process for tests: started on free ports with a fresh
// directory file, its port lines read from its standard output, stopped with SIGTERM.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class StandinProcess {
 public:
  // Starts $PQ_TEST_BINARY_DIR/standin-service --db dbPath plus the extra arguments and waits
  // for its port lines. Started() tells whether that worked. A descriptorLimit above 0 is the
  // process's RLIMIT_NOFILE.
  //
  // A service makes its directory from its fixture (the demo organisation, or the file after
  // --fixture) on its first start, which takes up to a second on a busy disk. So when dbPath
  // does not exist yet, it begins as a copy of the directory such a first start made: each
  // fixture's directory is made once per process, by a start stopped at once, in a folder of
  // the process's own; each start keeps its own copy, and the made directory is never served.
  explicit StandinProcess(const std::string& dbPath, const std::vector<std::string>& extra = {},
                          int descriptorLimit = 0);
  // Stops the process (SIGTERM) when it still runs.
  ~StandinProcess();
  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  bool Started() const { return m_pid > 0 && m_ports.size() == kPortCount; }
  pid_t Pid() const { return m_pid; }
  std::uint16_t RoutePort() const { return m_ports.at(0); }
  std::uint16_t LoginPort() const { return m_ports.at(1); }
  std::uint16_t QrPort() const { return m_ports.at(2); }
  std::uint16_t PhonePort() const { return m_ports.at(3); }
  std::uint16_t HttpPort() const { return m_ports.at(4); }
  std::uint16_t AvatarPort() const { return m_ports.at(5); }
  std::uint16_t FileRelayPort() const { return m_ports.at(6); }
  std::uint16_t AttachmentPort() const { return m_ports.at(7); }
  std::uint16_t OfflineFilePort() const { return m_ports.at(8); }
  std::uint16_t RendezvousTcpPort() const { return m_ports.at(9); }
  std::uint16_t RendezvousUdpPort() const { return m_ports.at(10); }
  std::uint16_t VoicePort() const { return m_ports.at(11); }
  std::uint16_t AssistRelayPort() const { return m_ports.at(12); }

  // Sends SIGTERM and waits: the exit status as waitpid gives it, -1 when not running.
  int Stop();

  // The built program.
  static std::string ProgramPath();

 private:
  static constexpr std::size_t kPortCount = 12;

  StandinProcess() = default;
  // Starts the program on dbPath as it is and reads the port lines.
  void Launch(const std::string& dbPath, const std::vector<std::string>& extra,
              int descriptorLimit);
  // The directory a first start makes from the fixture (empty: the demo organisation), made
  // once per process; empty when it could not be made.
  static std::string MadeDirectory(const std::string& fixturePath);

  pid_t m_pid = -1;
  std::vector<std::uint16_t> m_ports;  // route, login, qr, phone, http, avatar, file relay,
                                       // attachment, offline file, rendezvous, voice,
                                       // remote-assistance relay
};
