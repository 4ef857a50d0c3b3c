/*
 * Wires voice calls into the program for as long as the object lives. The constructor registers
 * the panels and the tick, then installs a maker that builds the call manager from settings read
 * at that time. Poll drives an existing manager and creates none; the destructor undoes the
 * wiring.
 */
#include "VoiceCallsForSignIn.h"

#include <QDateTime>

#include "AppPaths.h"
#include "KivDlg.h"
#include "MainWindowTimers.h"
#include "PjsuaCallManager.h"
#include "ProfileIni.h"
#include "SetRadioDeviceDlg.h"
#include "SipVoiceEngine.h"
#include "UserFolders.h"
#include "VoiceAudioSettings.h"

VoiceCallsForSignIn::VoiceCallsForSignIn()
    : m_panels([]() -> QWidget* { return new CSetRadioDeviceDlg(); }) {
  CallPanelFactory::Register(&m_panels);
  VoiceEngineCalls::Register(this);
  // The maker reads voice.ini when it runs, so an edit made before the next manager is built takes
  // effect without a new sign-in.
  PjsuaCallManager::InstallMaker([] {
    const QString ini = AppPaths::DataPath(QStringLiteral("conf/voice.ini"));
    const VoiceAudioSettings audio = VoiceAudioSettings::Load(ini);
    // The address of SIP and RTP ([VoiceAudio] address; any by default).
    SipEngineOptions engine;
    engine.bindAddress = ProfileIni::GetString(ini, QStringLiteral("VoiceAudio"),
                                               QStringLiteral("address"), QStringLiteral("0.0.0.0"))
                             .toStdString();
    PjsuaCallManager::Options options;
    options.now = [] { return QDateTime::currentSecsSinceEpoch(); };
    options.settingsFile = [] { return UserFolders::UserFolder() + QStringLiteral("/setup.ini"); };
    return std::make_unique<PjsuaCallManager>(
        std::make_unique<SipVoiceEngine>(audio.MakeBackend(), engine), std::move(options));
  });
  // The main window's tick sleeps while no manager runs: the first manager wakes it.
  PjsuaCallManager::SetMadeHook([] {
    CKivDlg* window = CKivDlg::Instance();
    if (CMainWindowTimers* timers = window ? window->ConnectionSide().Timers() : nullptr)
      timers->WakeVoiceEngine();
  });
}

VoiceCallsForSignIn::~VoiceCallsForSignIn() {
  // The hook goes first, and the manager is released while the panels are still registered;
  // m_panels, a member, is destroyed after this body.
  PjsuaCallManager::SetMadeHook({});
  PjsuaCallManager::Release();
  PjsuaCallManager::InstallMaker({});
  VoiceEngineCalls::Unregister(this);
  CallPanelFactory::Unregister(&m_panels);
}

bool VoiceCallsForSignIn::Ready() {
  return PjsuaCallManager::Existing() != nullptr;
}

void VoiceCallsForSignIn::Poll(bool release) {
  PjsuaCallManager* manager = PjsuaCallManager::Existing();
  if (!manager) return;
  if (release)
    manager->ReleaseIfIdle();
  else
    manager->PollCalls();
}
