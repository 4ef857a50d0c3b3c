#pragma once
// The one process-wide voice call manager over the voice library: it keeps the library
// started, registers the signed-in user's SIP account at the voice server, dials and hangs up
// calls for voice panels, remembers which panel window owns which call, watches the library's
// call list once a second and posts kMsgVoiceCallState to each panel when its call is
// established (1) or has failed (4: more than 30 s without being established, 5: more than
// 60 s, or the call vanished), and keeps the chosen devices and the speaker and microphone
// levels in the user's setup.ini ([RadioDevice] and [RadioSound], input and output).
//
// Nothing here waits on the window thread: the library starts on a thread of its own that
// reports by a posted message (a failed start is retried every 500 ms, at most kInitTries
// times), and a registration reports when the library's state leaves "pending" (or after
// 3.1 s) through the callback the caller gave. Calls and registration results reach the
// manager through the main window's route table. UI thread.

#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MessageRoutes.h"
#include "VoiceLibrary.h"
#include "WinTypes.h"

// Posted to a call record's window: wParam the call state code, lParam 0.
inline constexpr UINT kMsgVoiceCallState = WM_USER + 3001;
// Posted to the main window by the thread that started the library: wParam the start's serial.
inline constexpr UINT kMsgVoiceLibraryStarted = WM_USER + 3011;

class PjsuaCallManager {
 public:
  struct Options {
    // Seconds since 1970 (the records' ages).
    std::function<std::int64_t()> now;
    // The user's setup.ini.
    std::function<QString()> settingsFile;
    // The window the library and the starting thread post to (HWND{}: the main window).
    HWND routeWindow{};
  };
  // One call that a panel placed or expects.
  struct CallRecord {
    std::int32_t callId = -1;
    HWND window{};
    std::string peerName;
    std::int64_t created = 0;
    bool connectedNotified = false;
  };
  // The registration's outcome: the library's result (the account id when already
  // registered), or -1 when the account is not registered.
  using Registered = std::function<void(int result)>;

  static constexpr int kInitTries = 20;
  static constexpr int kLevelDefault = 80;

  // Starts the library at once (on its own thread).
  PjsuaCallManager(std::unique_ptr<VoiceLibrary> library, Options options);
  ~PjsuaCallManager();
  PjsuaCallManager(const PjsuaCallManager&) = delete;
  PjsuaCallManager& operator=(const PjsuaCallManager&) = delete;

  // The process-wide manager: made on first use by the maker the program installed (null when
  // none is installed or it made none); Existing does not make one.
  static PjsuaCallManager* Instance();
  static PjsuaCallManager* Existing();
  // The maker, and the manager it made gone (at the program's end, before the windows go).
  static void InstallMaker(std::function<std::unique_ptr<PjsuaCallManager>()> maker);
  static void Release();
  // Told when a manager was made (the program's idle tick wakes).
  static void SetMadeHook(std::function<void()> hook);

  // Calls done once the library is started (at once when it is); false when its start was
  // given up.
  void WhenInitialised(std::function<void(bool started)> done);
  bool Initialised() const { return m_initialised; }
  // Registers user (SEVO_<id>) with the credential at the server and tells done, later or at
  // once; a registration found lost is redone from the library's start.
  void Register(const std::string& user, const std::string& credential, const std::string& server,
                Registered done);
  bool IsRegistered() const { return m_registered; }
  // While offline: unregisters and releases the library when registered and no record is left.
  void ReleaseIfIdle();

  // -1 (no record) when not registered or the library refuses the call.
  int MakeCall(const std::string& target, HWND window);
  void AddExpectedCall(HWND window, const std::string& peerName);
  // Hangs up and forgets the window's call: -1 when not registered (the record stays), 0 when
  // the window has none, else the library's result.
  int HangUp(HWND window);
  // The once-a-second watch of the library's call list.
  void PollCalls();

  // True when the window's call id is known and the level (percent) was passed on; 0 silences
  // the call and keeps the remembered level.
  bool SetSpeakerLevel(HWND window, int percent);
  bool SetMicLevel(HWND window, int percent);
  int SpeakerLevel() const { return m_speakerLevel; }
  int MicLevel() const { return m_micLevel; }

  // The device table (when started; else the list is left as it is).
  void GetDeviceNames(std::vector<AudioDeviceEntry>& devices);
  // The device names saved ([RadioDevice]) and the levels ([RadioSound]).
  void LoadDeviceSettings();
  void SaveLevels();
  // The n-th (from 0) device with output (input) channels becomes the device of later calls.
  void SelectSoundDevice(int n);
  void SelectMicDevice(int n);
  const QString& MicDeviceName() const { return m_micName; }
  const QString& SpeakerDeviceName() const { return m_speakerName; }

  // Whether a device with a name and input channels exists (the failure lines say when none).
  bool HasInputDevice();
  const std::vector<CallRecord>& Records() const { return m_records; }

 private:
  void StartLibrary();
  void OnLibraryStarted(bool started);
  void OnLibraryChanged();
  void Unregistered();
  void ApplySavedDevices();
  void BeginRegistration();
  void FinishRegistration(bool timedOut);
  bool SetLevel(HWND window, int percent, bool speaker);
  void SelectDevice(int n, bool speaker);
  void Post(const CallRecord& record, int code) const;

  std::unique_ptr<VoiceLibrary> m_library;
  Options m_options;
  MessageRouteSet m_routes;
  std::thread m_starter;
  std::atomic<int> m_startResult{-1};
  WPARAM m_startSerial = 0;
  int m_startTries = 0;
  QTimer m_retry;

  bool m_initialised = false;
  bool m_devicesSetUp = false;
  bool m_registered = false;
  std::vector<CallRecord> m_records;
  std::list<VoiceCall> m_calls;
  QString m_micName;
  QString m_speakerName;
  int m_micLevel = kLevelDefault;
  int m_speakerLevel = kLevelDefault;

  // The registration under way: its account, whether RegisterUser was called, and who waits.
  struct Pending {
    VoiceAccount account;
    bool started = false;
    std::vector<Registered> waiting;
  };
  std::unique_ptr<Pending> m_pending;
  QTimer m_registrationTimeout;
  std::vector<std::function<void(bool)>> m_initWaiting;
};
