#pragma once
// What the call manager asks of the SIP voice library: its start and release, the device
// table and the chosen devices, the account's registration, the calls and their levels. The
// engine (SipVoiceEngine) implements it; tests give the manager a scripted one. Every call is
// made on the window thread and returns at once, except Init and Destroy (bounded waits).

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "WinTypes.h"

// The account that RegisterUser registers: the SIP user, its password and the voice server
// ("a.b.c.d", or "a.b.c.d:port"; port 5060 when none). The other texts and the two numbers
// are kept as given and not used.
struct VoiceAccount {
  std::string user;
  std::string credential;
  std::string server;
  std::string text4;
  std::string text5;
  std::string text6;
  std::int32_t number1 = 8;
  std::int32_t number2 = 0;
};

// One entry of the call list.
struct VoiceCall {
  std::int32_t id = -1;
  std::uintptr_t boundOwner = 0;  // 0: no owner bound
  std::string remoteName;         // the target as dialled, or the caller's user name
  bool confirmed = false;         // established
};

// One entry of the device table; the name is UTF-8, cut to 63 bytes, NUL-terminated.
struct AudioDeviceEntry {
  char name[64] = {};
  std::uint32_t inputChannels = 0;
  std::uint32_t outputChannels = 0;
};
inline constexpr int kMaxAudioDevices = 32;

class VoiceLibrary {
 public:
  virtual ~VoiceLibrary() = default;

  // -1 on failure (the caller then calls Destroy), else ready.
  virtual int Init() = 0;
  virtual void Destroy() = 0;

  // Makes the device table current; DeviceTable hands out what it holds then.
  virtual void EnumAudioDev() = 0;
  virtual std::vector<AudioDeviceEntry> DeviceTable() const = 0;
  virtual void SetMicroPhoneDevice(int index) = 0;
  virtual void SetSoundDevice(int index) = 0;

  virtual void SetAccount(VoiceAccount account) = 0;
  // -1 on failure; afterwards the registration state leaves 0 for 1 (registered) or 2.
  virtual int RegisterUser() = 0;
  virtual void Unregister() = 0;
  // 0 pending, 1 registered, 2 failed or lost.
  virtual std::int32_t RegistrationState() const = 0;
  // The account id while registered, else -1.
  virtual std::int32_t AccountId() const = 0;

  virtual int MakeCall(const std::string& target, std::uintptr_t owner) = 0;
  virtual int HangUp(int& callId) = 0;
  virtual void GetCallList(std::list<VoiceCall>& calls) const = 0;
  virtual void SetCallWnd(const std::string& remoteName, std::uintptr_t owner) = 0;
  virtual void MuteSoundForCall(int& callId, float& level) = 0;
  virtual void MuteMicrophoneForCall(int& callId, float& level) = 0;

  // Where the library posts kMsgVoiceEngineChanged (HWND{}: nowhere).
  virtual void SetNotifyWindow(HWND window) = 0;
};
