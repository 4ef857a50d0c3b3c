/*
 * Forwards the caller's requests as commands to a SipWorker on its own thread and keeps the state
 * that the worker reports back. Init starts the thread and waits for the bound port; Destroy posts
 * Quit, joins the thread and resets the state, so the two can alternate. The call list, the
 * devices last read, the change count and the notify window are shared between the threads under
 * m_lock, while the registration state and the chosen devices are atomics. The worker's reports
 * end in Changed, which raises the count, wakes waiters and posts to the window.
 */
#include "SipVoiceEngine.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "PostQueue.h"
#include "SipWorker.h"

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);

}  // namespace

SipVoiceEngine::SipVoiceEngine(std::unique_ptr<AudioBackend> backend, SipEngineOptions options)
    : m_backend(std::move(backend)), m_options(std::move(options)) {}

SipVoiceEngine::~SipVoiceEngine() {
  Destroy();
}

int SipVoiceEngine::Init() {
  if (m_worker) return 0;
  m_worker = std::make_unique<SipWorker>(*this, *m_backend, m_options);
  std::promise<std::uint16_t> started;
  std::future<std::uint16_t> port = started.get_future();
  // The lambda is mutable because the promise has to be moved out of it into Run.
  m_thread = std::thread([worker = m_worker.get(), promise = std::move(started)]() mutable {
    worker->Run(std::move(promise));
  });
  // The worker answers as soon as its socket is open or failed to open.
  const std::uint16_t bound =
      port.wait_for(kStartTimeout) == std::future_status::ready ? port.get() : 0;
  // Port 0 stands for both a failed start and a timeout; Destroy then cleans up, so Init can be
  // tried again.
  if (bound == 0) {
    Destroy();
    return -1;
  }
  m_localPort = bound;
  return 0;
}

void SipVoiceEngine::Destroy() {
  if (!m_worker) return;
  auto quit = std::make_unique<EngineCommand>();
  quit->kind = EngineCommand::Kind::Quit;
  m_worker->Post(std::move(quit));
  // The join comes before the worker is freed, because Run uses it to its end. It also leaves
  // m_thread free for the next Init, since assigning to a joinable std::thread would terminate the
  // process.
  if (m_thread.joinable()) m_thread.join();
  m_worker.reset();
  m_localPort = 0;
  accountId = -1;
  regState = 0;
  {
    std::lock_guard guard(m_lock);
    // On Quit the worker drops its calls without reporting each one, so the list is emptied here.
    m_calls.clear();
    ++m_changeCount;
  }
  m_changed.notify_all();
}

void SipVoiceEngine::EnumAudioDev() {
  std::lock_guard guard(m_lock);
  // The worker writes only m_devices; the public table changes just here, when the caller asks.
  // ReportDevices has capped the list at kMaxAudioDevices, so the copy fits. Entries beyond
  // deviceCount keep old content and must not be read.
  deviceCount = static_cast<std::int32_t>(m_devices.size());
  std::copy(m_devices.begin(), m_devices.end(), deviceTable);
}

std::uint64_t SipVoiceEngine::DeviceReads() const {
  std::lock_guard guard(m_lock);
  return m_deviceReads;
}

void SipVoiceEngine::ReportDevices(const std::vector<AudioDeviceInfo>& devices) {
  std::vector<AudioDeviceEntry> entries(std::min<std::size_t>(devices.size(), kMaxAudioDevices));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    AudioDeviceEntry& entry = entries[i];
    const std::string& name = devices[i].name;
    // Cut on a character boundary of the UTF-8 name.
    std::size_t length = std::min(name.size(), sizeof entry.name - 1);
    // Steps back while the first byte left out is a continuation byte. With room for 8 bytes and a
    // name of three 3-byte characters, bytes 8 and 7 are continuations and byte 6 starts the third
    // character, so 6 bytes, two whole characters, are kept.
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
      --length;
    std::memcpy(entry.name, name.data(), length);
    entry.inputChannels = devices[i].inputChannels;
    entry.outputChannels = devices[i].outputChannels;
  }
  {
    std::lock_guard guard(m_lock);
    m_devices = std::move(entries);
    ++m_deviceReads;
  }
  Changed(3);
}

// The index is checked against the table last fetched by EnumAudioDev; before that deviceCount is
// 0 and every index is ignored. An index out of range leaves the earlier choice in place.
void SipVoiceEngine::SetMicroPhoneDevice(int index) {
  if (index >= 0 && index < deviceCount) m_micDevice = index;
}

void SipVoiceEngine::SetSoundDevice(int index) {
  if (index >= 0 && index < deviceCount) m_soundDevice = index;
}

void SipVoiceEngine::SetAccount(VoiceAccount account) {
  m_account = std::move(account);
  m_hasAccount = true;
}

int SipVoiceEngine::RegisterUser() {
  if (!m_worker || !m_hasAccount || m_account.user.empty() || m_account.server.empty()) return -1;
  // Reset before the command is posted, so that a quick answer from the worker is not overwritten.
  accountId = -1;
  regState = 0;
  auto command = std::make_unique<EngineCommand>();
  command->kind = EngineCommand::Kind::Register;
  command->account = m_account;
  return m_worker->Post(std::move(command)) ? 0 : -1;
}

void SipVoiceEngine::Unregister() {
  if (!m_worker) return;
  auto command = std::make_unique<EngineCommand>();
  command->kind = EngineCommand::Kind::Unregister;
  m_worker->Post(std::move(command));
  accountId = -1;
  regState = 0;
  Changed(1);
}

int SipVoiceEngine::MakeCall(const std::string& target, std::uintptr_t owner) {
  if (!m_worker || target.empty()) return -1;
  auto command = std::make_unique<EngineCommand>();
  command->kind = EngineCommand::Kind::Call;
  if (target.rfind("sip:", 0) == 0) {
    command->target = target;
    const std::size_t at = target.find('@');
    // For "sip:201@host" the @ is at 7, so 3 characters from position 4 give "201". Without an @
    // the whole rest is the name.
    command->remoteName = target.substr(4, at == std::string::npos ? std::string::npos : at - 4);
  } else {
    if (!m_hasAccount || m_account.server.empty()) return -1;
    command->target = "sip:" + target + "@" + m_account.server;
    command->remoteName = target;
  }
  const std::int32_t id = NewCallId();
  command->callId = id;
  {
    // The call is listed before the worker hears of it. Otherwise a call that fails at once could
    // be reported ended first and then stay in the list for good.
    std::lock_guard guard(m_lock);
    m_calls[id] = VoiceCall{id, owner, command->remoteName, false};
    ++m_changeCount;
  }
  if (!m_worker->Post(std::move(command))) {
    ReportCallEnded(id);
    return -1;
  }
  return id;
}

int SipVoiceEngine::HangUp(int& callId) {
  {
    std::lock_guard guard(m_lock);
    // Removing the call first makes a second HangUp of the same id return -1, and a late
    // confirmation from the worker finds nothing to update.
    if (m_calls.erase(callId) == 0) return -1;
    ++m_changeCount;
  }
  m_changed.notify_all();
  if (m_worker) {
    auto command = std::make_unique<EngineCommand>();
    command->kind = EngineCommand::Kind::HangUp;
    command->callId = callId;
    m_worker->Post(std::move(command));
  }
  return 0;
}

void SipVoiceEngine::GetCallList(std::list<VoiceCall>& calls) const {
  calls.clear();
  std::lock_guard guard(m_lock);
  for (const auto& [id, call] : m_calls)
    calls.push_back(call);
}

void SipVoiceEngine::SetCallWnd(const std::string& remoteName, std::uintptr_t owner) {
  std::lock_guard guard(m_lock);
  // The map runs in id order, so of several calls with the same remote name only the one with the
  // lowest id is bound.
  for (auto& [id, call] : m_calls) {
    if (call.remoteName == remoteName) {
      call.boundOwner = owner;
      ++m_changeCount;
      return;
    }
  }
}

void SipVoiceEngine::MuteSoundForCall(int& callId, float& level) {
  PostLevel(true, callId, level);
}

void SipVoiceEngine::MuteMicrophoneForCall(int& callId, float& level) {
  PostLevel(false, callId, level);
}

void SipVoiceEngine::PostLevel(bool sound, std::int32_t callId, float level) {
  if (!m_worker) return;
  auto command = std::make_unique<EngineCommand>();
  command->kind = sound ? EngineCommand::Kind::SoundLevel : EngineCommand::Kind::MicLevel;
  command->callId = callId;
  command->level = level;
  m_worker->Post(std::move(command));
}

void SipVoiceEngine::SetNotifyWindow(HWND window) {
  std::lock_guard guard(m_lock);
  m_notifyWindow = window;
}

std::uint64_t SipVoiceEngine::ChangeCount() const {
  std::lock_guard guard(m_lock);
  return m_changeCount;
}

bool SipVoiceEngine::WaitForChange(std::uint64_t seen, std::chrono::milliseconds timeout) const {
  std::unique_lock guard(m_lock);
  // The count is compared, not just the wake-up, so a change made between reading ChangeCount and
  // calling this returns at once instead of being missed.
  return m_changed.wait_for(guard, timeout, [&] { return m_changeCount > seen; });
}

void SipVoiceEngine::ReportRegistration(std::int32_t state) {
  // accountId is stored before regState, so a reader that sees state 1 from this report also finds
  // the account id set.
  accountId = state == 1 ? 0 : -1;
  regState = state;
  Changed(1);
}

void SipVoiceEngine::ReportCall(const VoiceCall& call, bool arrived) {
  {
    std::lock_guard guard(m_lock);
    if (arrived) {
      m_calls[call.id] = call;
    } else if (const auto found = m_calls.find(call.id); found != m_calls.end()) {
      // A call hung up here meanwhile stays out of the list.
      found->second.confirmed = call.confirmed;
    }
  }
  Changed(2);
}

void SipVoiceEngine::ReportCallEnded(std::int32_t id) {
  {
    std::lock_guard guard(m_lock);
    m_calls.erase(id);
  }
  Changed(2);
}

// Takes m_lock itself, and the mutex is not recursive, so callers must have released it. The
// window is copied out so that waiters are woken and the message is posted with the lock free.
void SipVoiceEngine::Changed(WPARAM what) {
  HWND window{};
  {
    std::lock_guard guard(m_lock);
    ++m_changeCount;
    window = m_notifyWindow;
  }
  m_changed.notify_all();
  if (window != HWND{}) PostToWindow(window, kMsgVoiceEngineChanged, what, 0);
}
