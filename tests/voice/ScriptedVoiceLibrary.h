#pragma once
// A voice library whose state the test gives and which records what the call manager did to
// it: the manager's and the panel's tests run over it.

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "VoiceLibrary.h"

// What the manager did to the library, and the state the test gives it.
struct Script {
  std::mutex lock;
  std::condition_variable opened;
  bool holdInit = false;  // Init waits until released
  int initFailures = 0;   // the first n Inits fail
  std::atomic<int> inits{0};
  int destroys = 0;
  int registers = 0;
  int unregisters = 0;
  int listReads = 0;
  std::int32_t outcome = 1;  // the state RegisterUser leads to (0: stays pending)
  std::atomic<std::int32_t> state{0};
  std::vector<AudioDeviceEntry> devices;
  std::list<VoiceCall> calls;
  std::vector<std::pair<std::string, std::uintptr_t>> bound;
  std::vector<int> hungUp;
  std::vector<std::pair<int, float>> sound;
  std::vector<std::pair<int, float>> mic;
  int micDevice = -1;
  int soundDevice = -1;
  VoiceAccount account;
  int nextCall = 40;
  bool refuseCalls = false;  // MakeCall fails
};

class ScriptedLibrary final : public VoiceLibrary {
 public:
  explicit ScriptedLibrary(Script& script) : s(script) {}
  int Init() override {
    std::unique_lock guard(s.lock);
    s.opened.wait(guard, [&] { return !s.holdInit; });
    ++s.inits;
    if (s.initFailures > 0) {
      --s.initFailures;
      return -1;
    }
    return 0;
  }
  void Destroy() override {
    ++s.destroys;
    s.state = 0;
  }
  void EnumAudioDev() override {}
  std::vector<AudioDeviceEntry> DeviceTable() const override { return s.devices; }
  void SetMicroPhoneDevice(int index) override { s.micDevice = index; }
  void SetSoundDevice(int index) override { s.soundDevice = index; }
  void SetAccount(VoiceAccount account) override { s.account = std::move(account); }
  int RegisterUser() override {
    ++s.registers;
    s.state = s.outcome;
    return 0;
  }
  void Unregister() override { ++s.unregisters; }
  std::int32_t RegistrationState() const override { return s.state; }
  std::int32_t AccountId() const override { return s.state == 1 ? 0 : -1; }
  int MakeCall(const std::string& target, std::uintptr_t owner) override {
    if (s.refuseCalls) return -1;
    const int id = s.nextCall++;
    s.calls.push_back({id, owner, target, false});
    return id;
  }
  int HangUp(int& callId) override {
    s.hungUp.push_back(callId);
    return 0;
  }
  void GetCallList(std::list<VoiceCall>& calls) const override {
    ++s.listReads;
    calls = s.calls;
  }
  void SetCallWnd(const std::string& remoteName, std::uintptr_t owner) override {
    s.bound.emplace_back(remoteName, owner);
  }
  void MuteSoundForCall(int& callId, float& level) override { s.sound.emplace_back(callId, level); }
  void MuteMicrophoneForCall(int& callId, float& level) override {
    s.mic.emplace_back(callId, level);
  }
  void SetNotifyWindow(HWND) override {}

 private:
  Script& s;
};

inline AudioDeviceEntry Device(const char* name, std::uint32_t in, std::uint32_t out) {
  AudioDeviceEntry entry;
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  entry.inputChannels = in;
  entry.outputChannels = out;
  return entry;
}
