/*
 * Runs the voice library through its life: StartLibrary initialises it on a worker thread, the
 * posted result comes back to OnLibraryStarted, and a waiting registration then goes on through
 * BeginRegistration to FinishRegistration. Calls can be placed only once m_registered is set.
 * PollCalls, run from outside at intervals, joins the library's call list to the records by name
 * and reports to the panels' windows. The thread handle, the retry timer and m_initialised
 * together tell whether a start is under way, waiting or done.
 */
#include "PjsuaCallManager.h"

#include <algorithm>

#include "Log.h"
#include "PostQueue.h"
#include "ProfileIni.h"
#include "SipVoiceEngine.h"
#include "Wnd.h"

namespace {

constexpr int kRetryMs = 500;
// A registration still pending after 31 waits of 100 ms is given up.
constexpr int kRegistrationMs = 3100;
constexpr int kConnectGraceSeconds = 30;
constexpr int kLostSeconds = 60;

// The holder is a function-local static, so it is built on first use whatever the order in which
// other statics are set up.
std::unique_ptr<PjsuaCallManager>& Held() {
  static std::unique_ptr<PjsuaCallManager> manager;
  return manager;
}

std::function<std::unique_ptr<PjsuaCallManager>()>& Maker() {
  static std::function<std::unique_ptr<PjsuaCallManager>()> maker;
  return maker;
}

std::function<void()>& MadeHook() {
  static std::function<void()> hook;
  return hook;
}

// A name made up entirely of the given characters becomes empty: "000" without its zeros reads "".
std::string WithoutLeading(const std::string& name, std::string_view characters) {
  const std::size_t first = name.find_first_not_of(characters);
  return first == std::string::npos ? std::string() : name.substr(first);
}

// A name as the binding compares it: without leading zeros.
std::string BindingName(const std::string& name) {
  return WithoutLeading(name, "0");
}

// A name as the watch compares it: without leading zeros, then without leading characters
// of "SEVO_" (a set, not a prefix), so 00SEVO_123, 0SEVO_123 and 123 all read 123.
std::string WatchName(const std::string& name) {
  return WithoutLeading(WithoutLeading(name, "0"), "SEVO_");
}

// strnlen stops at the array's size, so a name that fills the array without a closing zero is not
// read past its end.
QString DeviceName(const AudioDeviceEntry& entry) {
  return QString::fromUtf8(entry.name,
                           static_cast<qsizetype>(strnlen(entry.name, sizeof entry.name)));
}

const QString kDeviceSection = QStringLiteral("RadioDevice");
const QString kSoundSection = QStringLiteral("RadioSound");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");

}  // namespace

PjsuaCallManager::PjsuaCallManager(std::unique_ptr<VoiceLibrary> library, Options options)
    : m_library(std::move(library)), m_options(std::move(options)) {
  if (!m_options.now) m_options.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  m_retry.setSingleShot(true);
  m_retry.setInterval(kRetryMs);
  // The timer is a member, so it goes with the manager and the captured pointer cannot outlive it.
  QObject::connect(&m_retry, &QTimer::timeout, [this] { StartLibrary(); });
  m_registrationTimeout.setSingleShot(true);
  m_registrationTimeout.setInterval(kRegistrationMs);
  QObject::connect(&m_registrationTimeout, &QTimer::timeout, [this] { FinishRegistration(true); });
  // Each start is told apart by its serial, so a report of a manager gone is not taken.
  m_routes.On(kMsgVoiceLibraryStarted, [this](WPARAM serial, LPARAM) {
    // The serial must be that of the latest start and its thread not yet joined; otherwise the
    // join below would be wrong. The thread posts as its last step, so the join is short.
    if (serial != m_startSerial || !m_starter.joinable()) return;
    m_starter.join();
    OnLibraryStarted(m_startResult.load() != -1);
  });
  m_routes.On(kMsgVoiceEngineChanged, [this](WPARAM, LPARAM) { OnLibraryChanged(); });
  StartLibrary();
}

PjsuaCallManager::~PjsuaCallManager() {
  // The thread uses this object and the library, so it must end before either goes.
  if (m_starter.joinable()) m_starter.join();
  if (m_initialised) {
    // The account is given back while the library still runs: Unregister comes before Destroy.
    if (m_registered) m_library->Unregister();
    m_library->Destroy();
  }
}

PjsuaCallManager* PjsuaCallManager::Instance() {
  if (!Held() && Maker()) {
    Held() = Maker()();
    // The hook runs after the manager is stored, so a hook that calls Instance gets this manager
    // and does not make a second.
    if (Held() && MadeHook()) MadeHook()();
  }
  return Held().get();
}

PjsuaCallManager* PjsuaCallManager::Existing() {
  return Held().get();
}

void PjsuaCallManager::InstallMaker(std::function<std::unique_ptr<PjsuaCallManager>()> maker) {
  Maker() = std::move(maker);
}

void PjsuaCallManager::Release() {
  Held().reset();
}

void PjsuaCallManager::SetMadeHook(std::function<void()> hook) {
  MadeHook() = std::move(hook);
}

void PjsuaCallManager::StartLibrary() {
  // One start at a time: assigning to a std::thread that is still joinable would end the program.
  if (m_initialised || m_starter.joinable()) return;
  ++m_startTries;
  // The counter is shared by all managers, so two of them never use the same serial, and it begins
  // at 1, apart from the initial m_startSerial of 0.
  static std::atomic<WPARAM> serials{0};
  m_startSerial = ++serials;
  const HWND route = m_options.routeWindow;
  m_starter = std::thread([this, route, serial = m_startSerial] {
    const int result = m_library->Init();
    if (result == -1) m_library->Destroy();
    // The result is stored before the message is posted, so the window thread finds it when the
    // message arrives.
    m_startResult = result;
    PostToWindow(route, kMsgVoiceLibraryStarted, serial, 0);
  });
}

void PjsuaCallManager::OnLibraryStarted(bool started) {
  if (!started) {
    LogError(__FILE__, __LINE__, u"语音库初始化失败，第%d次\r\n", m_startTries);
    // Failures 1 to 19 wait 500 ms and try again, with the callers kept waiting. The 20th falls
    // through and tells them that the start was given up.
    if (m_startTries < kInitTries) {
      m_retry.start();
      return;
    }
  } else {
    m_initialised = true;
    m_library->SetNotifyWindow(m_options.routeWindow != HWND{} ? m_options.routeWindow
                                                               : GetMainWindowHandle());
  }
  std::vector<std::function<void(bool)>> waiting;
  // The list is swapped out first because a callback may call WhenInitialised again, which would
  // change the list under the loop.
  waiting.swap(m_initWaiting);
  for (auto& done : waiting)
    done(m_initialised);
  if (m_pending) {
    if (m_initialised)
      BeginRegistration();
    else
      FinishRegistration(false);
  }
}

void PjsuaCallManager::WhenInitialised(std::function<void(bool started)> done) {
  if (m_initialised) {
    done(true);
    return;
  }
  m_initWaiting.push_back(std::move(done));
  // A start given up before is tried again for the new caller.
  if (!m_starter.joinable() && !m_retry.isActive()) {
    m_startTries = 0;
    StartLibrary();
  }
}

// Clearing both flags makes the next Register begin with a new start of the library.
void PjsuaCallManager::Unregistered() {
  m_library->Unregister();
  m_registered = false;
  m_library->Destroy();
  m_initialised = false;
}

void PjsuaCallManager::Register(const std::string& user, const std::string& credential,
                                const std::string& server, Registered done) {
  // State 2 is a registration that was lost. The library is torn down here, and the code below
  // then takes the path of a manager not yet started.
  if (m_registered && m_library->RegistrationState() == 2) {
    LogError(__FILE__, __LINE__, u"注册语音服务器失效\r\n");
    Unregistered();
  }
  if (m_registered) {
    done(m_library->AccountId());
    return;
  }
  if (m_pending) {
    // A second caller joins the registration under way and gets its outcome; the account it passed
    // is not used.
    m_pending->waiting.push_back(std::move(done));
    return;
  }
  m_pending = std::make_unique<Pending>();
  m_pending->account.user = user;
  m_pending->account.credential = credential;
  m_pending->account.server = server;
  m_pending->waiting.push_back(std::move(done));
  if (m_initialised) {
    BeginRegistration();
    return;
  }
  // No start is running and no retry is waiting, so the earlier tries are over and a full new
  // round of 20 begins. Otherwise OnLibraryStarted picks up m_pending.
  if (!m_starter.joinable() && !m_retry.isActive()) {
    m_startTries = 0;
    StartLibrary();
  }
}

void PjsuaCallManager::ApplySavedDevices() {
  if (m_devicesSetUp) return;
  // Done once for the manager, so a later registration does not put the saved devices over a
  // choice made since.
  m_devicesSetUp = true;
  m_library->EnumAudioDev();
  LoadDeviceSettings();
  const std::vector<AudioDeviceEntry> table = m_library->DeviceTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const QString name = DeviceName(table[i]);
    // The library is given the position in the table, while the settings keep the name, because
    // positions can shift when devices come and go.
    if (name == m_micName) m_library->SetMicroPhoneDevice(static_cast<int>(i));
    if (name == m_speakerName) m_library->SetSoundDevice(static_cast<int>(i));
  }
}

void PjsuaCallManager::BeginRegistration() {
  ApplySavedDevices();
  if (m_registered) {
    // Already registered: this answers the waiting callers with the account id.
    FinishRegistration(false);
    return;
  }
  m_library->SetAccount(m_pending->account);
  if (m_library->RegisterUser() == -1) {
    FinishRegistration(false);
    return;
  }
  // Must be set before OnLibraryChanged, which ignores a registration that has not been started.
  m_pending->started = true;
  m_registrationTimeout.start();
  // The state may have left "pending" before the route runs.
  OnLibraryChanged();
}

void PjsuaCallManager::OnLibraryChanged() {
  if (!m_pending || !m_pending->started) return;
  // State 0 is still pending; any other state settles the registration.
  if (m_library->RegistrationState() != 0) FinishRegistration(false);
}

void PjsuaCallManager::FinishRegistration(bool timedOut) {
  if (!m_pending) return;
  m_registrationTimeout.stop();
  // Taken out of the member before the callbacks run, so a callback may call Register and begin a
  // new one.
  const std::unique_ptr<Pending> pending = std::move(m_pending);
  if (pending->started && m_library->RegistrationState() == 1) m_registered = true;
  if (timedOut) LogError(__FILE__, __LINE__, u"注册语音服务器超时\r\n");
  const int result = m_registered ? m_library->AccountId() : -1;
  for (const Registered& done : pending->waiting)
    done(result);
}

void PjsuaCallManager::ReleaseIfIdle() {
  if (m_registered && m_records.empty()) Unregistered();
}

int PjsuaCallManager::MakeCall(const std::string& target, HWND window) {
  if (!m_registered) return -1;
  const int id = m_library->MakeCall(target, static_cast<std::uintptr_t>(window));
  // The creation time is the start from which PollCalls measures the 30 and 60 seconds.
  if (id != -1) m_records.push_back({id, window, target, m_options.now(), false});
  return id;
}

void PjsuaCallManager::AddExpectedCall(HWND window, const std::string& peerName) {
  // The id stays -1 until PollCalls finds an arriving call with this name.
  m_records.push_back({-1, window, peerName, m_options.now(), false});
}

int PjsuaCallManager::HangUp(HWND window) {
  if (!m_registered) return -1;
  const auto record = std::find_if(m_records.begin(), m_records.end(),
                                   [window](const CallRecord& r) { return r.window == window; });
  if (record == m_records.end()) return 0;
  int result = 0;
  // An expected call that never arrived has no id: its record is just dropped and the result is 0.
  if (record->callId != -1) {
    int id = record->callId;
    result = m_library->HangUp(id);
  }
  m_records.erase(record);
  return result;
}

void PjsuaCallManager::Post(const CallRecord& record, int code) const {
  PostMessage(record.window, kMsgVoiceCallState, static_cast<WPARAM>(code), 0);
}

void PjsuaCallManager::PollCalls() {
  // While the library starts again (a registration found lost) its thread owns it.
  if (m_records.empty() || !m_initialised) return;
  m_library->GetCallList(m_calls);
  // An arriving call is bound to the record that expects its caller. The engine names an
  // arriving call by the caller's SIP user (SEVO_<id>) while the record holds the id, so the
  // names compare as the watch compares them.
  for (VoiceCall& call : m_calls) {
    if (call.boundOwner != 0) continue;
    for (CallRecord& record : m_records) {
      if (record.window == HWND{} || record.callId != -1) continue;
      // A record "123" and a caller "SEVO_123" differ as binding names but both read "123" as
      // watch names, so they match.
      if (BindingName(record.peerName) != BindingName(call.remoteName) &&
          WatchName(record.peerName) != WatchName(call.remoteName))
        continue;
      m_library->SetCallWnd(call.remoteName, static_cast<std::uintptr_t>(record.window));
      // The local copy is marked as well, so this pass holds the same owner that the library was
      // told.
      call.boundOwner = static_cast<std::uintptr_t>(record.window);
      record.callId = call.id;
      break;
    }
  }
  const std::int64_t now = m_options.now();
  const auto age = [now](const CallRecord& record) -> int {
    const std::int64_t seconds = now - record.created;
    // The longer limit is tested first, since 61 s is also over 30. An age of 30 gives 0, 31 to 60
    // give 4, and 61 or more gives 5.
    if (seconds > kLostSeconds) return 5;
    if (seconds > kConnectGraceSeconds) return 4;
    return 0;
  };
  for (CallRecord& record : m_records) {
    const std::string name = WatchName(record.peerName);
    const auto call = std::find_if(m_calls.begin(), m_calls.end(), [&](const VoiceCall& c) {
      return WatchName(c.remoteName) == name;
    });
    if (record.window == HWND{}) continue;
    if (call != m_calls.end()) {
      // The flag makes code 1 go out once for a record, however many polls see the call confirmed.
      if (!record.connectedNotified && call->confirmed) {
        record.connectedNotified = true;
        LogInfo(u"con radio\r\n");
        Post(record, 1);
      }
      if (call->confirmed) continue;
    }
    // Reached when the call is unconfirmed or no longer listed. The age counts from the record's
    // creation, so a call that vanishes after five minutes gives 5 at once, and one that vanishes
    // after 10 s gives nothing until 31 s. The code is posted again on each poll until HangUp
    // erases the record.
    if (const int code = age(record)) Post(record, code);
  }
}

bool PjsuaCallManager::SetLevel(HWND window, int percent, bool speaker) {
  const auto record = std::find_if(m_records.begin(), m_records.end(),
                                   [window](const CallRecord& r) { return r.window == window; });
  // False also tells the panel that the call has no id yet, so it can try again later.
  if (record == m_records.end() || record->callId == -1 || !m_initialised) return false;
  int id = record->callId;
  float level = static_cast<float>(percent) / 100.0F;
  if (speaker)
    m_library->MuteSoundForCall(id, level);
  else
    m_library->MuteMicrophoneForCall(id, level);
  // Muting passes 0 to the library but keeps the last level above it, so that level can be
  // restored.
  if (percent != 0) (speaker ? m_speakerLevel : m_micLevel) = percent;
  SaveLevels();
  return true;
}

bool PjsuaCallManager::SetSpeakerLevel(HWND window, int percent) {
  return SetLevel(window, percent, true);
}

bool PjsuaCallManager::SetMicLevel(HWND window, int percent) {
  return SetLevel(window, percent, false);
}

void PjsuaCallManager::GetDeviceNames(std::vector<AudioDeviceEntry>& devices) {
  if (!m_initialised) return;
  m_library->EnumAudioDev();
  const std::vector<AudioDeviceEntry> table = m_library->DeviceTable();
  devices.insert(devices.end(), table.begin(), table.end());
}

// Before the library is started the list stays empty, so the answer is false then too.
bool PjsuaCallManager::HasInputDevice() {
  std::vector<AudioDeviceEntry> devices;
  GetDeviceNames(devices);
  return std::any_of(devices.begin(), devices.end(), [](const AudioDeviceEntry& entry) {
    return entry.name[0] != '\0' && entry.inputChannels > 0;
  });
}

void PjsuaCallManager::SelectDevice(int n, bool speaker) {
  if (!m_initialised || n < 0) return;
  const std::vector<AudioDeviceEntry> table = m_library->DeviceTable();
  int seen = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint32_t channels = speaker ? table[i].outputChannels : table[i].inputChannels;
    if (channels == 0) continue;
    // n counts only the devices usable in this direction, while i is the place in the whole table.
    // With one output-only device followed by two microphones, microphone 1 is table entry 2.
    if (seen++ != n) continue;
    if (speaker) {
      m_library->SetSoundDevice(static_cast<int>(i));
      m_speakerName = DeviceName(table[i]);
    } else {
      m_library->SetMicroPhoneDevice(static_cast<int>(i));
      m_micName = DeviceName(table[i]);
    }
    SaveLevels();
    return;
  }
}

void PjsuaCallManager::SelectSoundDevice(int n) {
  SelectDevice(n, true);
}

void PjsuaCallManager::SelectMicDevice(int n) {
  SelectDevice(n, false);
}

void PjsuaCallManager::LoadDeviceSettings() {
  if (!m_options.settingsFile) return;
  const QString file = m_options.settingsFile();
  m_micName = ProfileIni::GetString(file, kDeviceSection, kInput, QString());
  m_speakerName = ProfileIni::GetString(file, kDeviceSection, kOutput, QString());
  // A missing level reads as 80, the default.
  m_micLevel = ProfileIni::GetInt(file, kSoundSection, kInput, kLevelDefault);
  m_speakerLevel = ProfileIni::GetInt(file, kSoundSection, kOutput, kLevelDefault);
}

void PjsuaCallManager::SaveLevels() {
  if (!m_options.settingsFile) return;
  const QString file = m_options.settingsFile();
  // A null text would delete the key: an empty name is written as such.
  ProfileIni::WriteString(file, kDeviceSection, kInput,
                          m_micName.isNull() ? QStringLiteral("") : m_micName);
  ProfileIni::WriteString(file, kDeviceSection, kOutput,
                          m_speakerName.isNull() ? QStringLiteral("") : m_speakerName);
  if (m_micLevel != 0)
    ProfileIni::WriteString(file, kSoundSection, kInput, QString::number(m_micLevel));
  if (m_speakerLevel != 0)
    ProfileIni::WriteString(file, kSoundSection, kOutput, QString::number(m_speakerLevel));
}
