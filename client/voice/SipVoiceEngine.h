#pragma once
// The voice engine under the call manager: one SIP user agent (UDP) with its registration at
// the voice server, its calls (PCMU at 8000 Hz, 20 ms RTP frames) and the audio devices of
// its back-end.
//
// The SIP stack (libre) runs its loop on the engine's own worker thread; every operation of
// this class is made on the caller's thread, hands its work to the worker through the loop's
// message queue and returns at once, and the worker reports back by updating the readable
// state (registration state, call list) and posting kMsgVoiceEngineChanged to the notify
// window. Only Init and Destroy wait, for the worker to start or to end (bounded). The worker
// reads the device table from the back-end when it starts and whenever the back-end reports
// a change of devices; EnumAudioDev hands out the table held, at once.
//
// Calls that arrive from the voice server the account is registered with (its address and
// port) are answered at once; any other INVITE is refused (403) and never listed, and a call's
// RTP is heard only from the address its session agreed on. Call ids are handed out by MakeCall
// (and by the worker for arriving calls) from 0 up and never reused during the engine's life.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioBackend.h"
#include "VoiceLibrary.h"
#include "WinTypes.h"

// Posted to the notify window when the registration state (wParam 1), the call list
// (wParam 2) or the device table held (wParam 3) changed.
inline constexpr UINT kMsgVoiceEngineChanged = WM_USER + 3010;

struct SipEngineOptions {
  std::string bindAddress = "0.0.0.0";  // the address of SIP and RTP
  std::uint16_t sipPort = 0;            // 0: any free port
  std::uint32_t registrationExpires = 3600;
  // The received frames held before a call's sound plays (the delay it adds, 20 ms a frame),
  // and the most it holds before dropping the oldest.
  std::size_t jitterDepth = 2;
  std::size_t jitterCapacity = 10;
};

class SipWorker;

class SipVoiceEngine final : public VoiceLibrary {
 public:
  explicit SipVoiceEngine(std::unique_ptr<AudioBackend> backend, SipEngineOptions options = {});
  ~SipVoiceEngine() override;
  SipVoiceEngine(const SipVoiceEngine&) = delete;
  SipVoiceEngine& operator=(const SipVoiceEngine&) = delete;

  // Starts the worker and opens the SIP port: -1 on failure (then Destroy), else 0.
  int Init() override;
  // Ends every call, unregisters and stops the worker; Init may be called again.
  void Destroy() override;

  // Refills deviceTable and deviceCount from the table the worker read last (empty before the
  // first read), without waiting.
  void EnumAudioDev() override;
  // How many times the worker has read the device table.
  std::uint64_t DeviceReads() const;
  // Selects the capture or playback device (an index of the table) for later calls.
  void SetMicroPhoneDevice(int index) override;
  void SetSoundDevice(int index) override;

  void SetAccount(VoiceAccount account) override;
  // Starts registering the account: -1 when the engine is not initialised or has no account,
  // else 0; the registration state is 0 until the server answered.
  int RegisterUser() override;
  void Unregister() override;

  // Calls the target: a SIP address ("sip:user@host:port"), or a user name at the account's
  // server. The call id, or -1 when the call cannot be placed.
  int MakeCall(const std::string& target, std::uintptr_t owner) override;
  // Ends the call: 0, or -1 when no such call is in the list.
  int HangUp(int& callId) override;
  void GetCallList(std::list<VoiceCall>& calls) const override;
  // Binds the owner to the call of that remote name.
  void SetCallWnd(const std::string& remoteName, std::uintptr_t owner) override;
  // Playback and capture volume of a call, 0.0 (silent) to 1.0.
  void MuteSoundForCall(int& callId, float& level) override;
  void MuteMicrophoneForCall(int& callId, float& level) override;

  // Where kMsgVoiceEngineChanged goes (HWND{}: nowhere).
  void SetNotifyWindow(HWND window) override;
  // The SIP port the engine listens on (0 before Init).
  std::uint16_t LocalPort() const { return m_localPort.load(); }
  // A count that grows with every change of the readable state, and a wait for it to pass a
  // count seen before (false when the time ran out first).
  std::uint64_t ChangeCount() const;
  bool WaitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) const;

  std::vector<AudioDeviceEntry> DeviceTable() const override {
    return {deviceTable, deviceTable + deviceCount};
  }
  std::int32_t RegistrationState() const override { return regState.load(); }
  std::int32_t AccountId() const override { return accountId.load(); }

  // Readable state. accountId is 0 while the account is registered, else -1; regState is 0
  // while a registration is pending, 1 registered, 2 failed or lost.
  std::atomic<std::int32_t> accountId{-1};
  std::atomic<std::int32_t> regState{0};
  AudioDeviceEntry deviceTable[kMaxAudioDevices];
  std::int32_t deviceCount = 0;

 private:
  friend class SipWorker;
  // Worker side: the state it reports.
  void ReportRegistration(std::int32_t state);
  void ReportCall(const VoiceCall& call, bool arrived);
  void ReportCallEnded(std::int32_t id);
  void ReportDevices(const std::vector<AudioDeviceInfo>& devices);
  std::int32_t NewCallId() { return m_nextCallId.fetch_add(1); }
  void Changed(WPARAM what);
  void PostLevel(bool sound, std::int32_t callId, float level);

  std::unique_ptr<AudioBackend> m_backend;
  SipEngineOptions m_options;
  std::unique_ptr<SipWorker> m_worker;
  std::thread m_thread;
  VoiceAccount m_account;
  bool m_hasAccount = false;
  std::atomic<int> m_micDevice{-1};
  std::atomic<int> m_soundDevice{-1};
  std::atomic<std::uint16_t> m_localPort{0};
  std::atomic<std::int32_t> m_nextCallId{0};

  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::map<std::int32_t, VoiceCall> m_calls;
  std::vector<AudioDeviceEntry> m_devices;
  std::uint64_t m_deviceReads = 0;
  std::uint64_t m_changeCount = 0;
  HWND m_notifyWindow{};
};
