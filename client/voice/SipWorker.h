#pragma once
// The worker of SipVoiceEngine: the libre side of the engine, made and used on the engine's
// worker thread only. Other threads reach it only through Post, which keeps the command and
// wakes the loop through its message queue.

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "SipVoiceEngine.h"

struct mqueue;
struct sa;
struct sip;
struct sipreg;
struct sipsess_sock;
struct sip_msg;
struct tmr;

struct EngineCommand {
  enum class Kind { Register, Unregister, Call, HangUp, SoundLevel, MicLevel, ReadDevices, Quit };
  Kind kind = Kind::Quit;
  std::int32_t callId = -1;
  std::string target;  // the SIP address of a call
  std::string remoteName;
  VoiceAccount account;
  float level = 1.0f;
};

class SipWorker {
 public:
  SipWorker(SipVoiceEngine& engine, AudioBackend& backend, const SipEngineOptions& options);
  ~SipWorker();

  // The worker thread's body: sets the loop up, tells started its SIP port (0 on failure),
  // runs the loop until Quit and takes everything down.
  void Run(std::promise<std::uint16_t> started);
  // Any thread: hands the command to the loop. False when the loop is not running.
  bool Post(std::unique_ptr<EngineCommand> command);

  struct Call;

 private:
  static void OnCommand(int id, void* data, void* arg);
  static void OnIncoming(const sip_msg* msg, void* arg);
  static void OnRegistration(int err, const sip_msg* msg, void* arg);
  static int OnAuth(char** user, char** password, const char* realm, void* arg);
  static void OnExit(void* arg);
  static void OnQuitTimeout(void* arg);

  void Handle(EngineCommand& command);
  void Register(const VoiceAccount& account);
  void PlaceCall(const EngineCommand& command);
  void AcceptCall(const sip_msg* msg);
  // Hands the command of that kind to the loop (from any thread).
  bool PostKind(EngineCommand::Kind kind);
  void Quit();

  friend struct Call;
  Call* NewCall(std::int32_t id, std::string remoteName);
  // Ends the call (BYE, CANCEL or a refusal, as its state asks) and reports it gone.
  void ForgetCall(std::int32_t id);

  SipVoiceEngine& m_engine;
  AudioBackend& m_backend;
  SipEngineOptions m_options;
  std::string m_localIp;  // the address written into SDP and contacts
  std::uint16_t m_port = 0;
  // The loop's wake-up queue and the commands waiting for the loop, both under m_pendingLock.
  std::mutex m_pendingLock;
  mqueue* m_queue = nullptr;
  std::deque<std::unique_ptr<EngineCommand>> m_pending;
  sip* m_sip = nullptr;
  sipsess_sock* m_sessions = nullptr;
  sipreg* m_registration = nullptr;
  VoiceAccount m_account;
  // Where the registration went: the only source of calls that are answered.
  std::unique_ptr<sa> m_registrar;
  std::unique_ptr<tmr> m_quitTimer;
  std::map<std::int32_t, std::unique_ptr<Call>> m_calls;
  bool m_running = false;
};
