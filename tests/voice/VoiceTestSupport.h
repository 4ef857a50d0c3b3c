#pragma once
// What the voice tests share: waiting on an engine's state, its call list, and an engine
// whose file back-end plays a tone (or silence) and records what it hears.

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <list>
#include <memory>

#include "FileAudioBackend.h"
#include "SipVoiceEngine.h"

inline constexpr auto kWait = std::chrono::seconds(10);

// Waits until the condition on the engine's state holds, woken by each of its changes; false
// when kWait passed first.
bool WaitForEngine(const SipVoiceEngine& engine, const std::function<bool()>& condition);
std::list<VoiceCall> Calls(const SipVoiceEngine& engine);
bool OneConfirmedCall(const SipVoiceEngine& engine);
// A UDP port of 127.0.0.1 that was free a moment ago, with the next `also` ports of the same
// parity free too (SIPp's media takes a port and the one two above). The RTP sockets of the
// engines under test take random ports, so a TCP port's being free says nothing here. The
// port lies below the kernel's ephemeral range, so no socket bound to port 0 takes it later.
std::uint16_t FreeUdpPort(int also = 0);

// An engine on 127.0.0.1 whose file back-end plays 30 s of the tone (0: silence) from
// <name>-in.wav and records to <name>-out.wav in the folder.
struct ToneEngine {
  ToneEngine(const QTemporaryDir& dir, const QString& name, double frequency);
  QString input;
  QString output;
  FileAudioBackend* audio = nullptr;
  std::unique_ptr<SipVoiceEngine> engine;
};
