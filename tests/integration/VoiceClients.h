#pragma once
// Whole clients for the voice checks, each in a process of its own with the WAV-file audio
// back-end: its microphone plays <root>/<name>-in.wav and its speaker writes
// <root>/<name>-out.wav (conf/voice.ini of its data folder), on 127.0.0.1.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

#include "ClientProcess.h"

class StandinProcess;

namespace VoiceClients {

// How long a client may take to start, and to answer a command.
inline constexpr int kReadyMs = 180000;
inline constexpr int kAnswerMs = 60000;

// The client of the account (its name before '@' names its folder and files) with the
// conversation of the peer open; null when it did not start or get ready.
std::unique_ptr<ClientProcess> Start(const QString& root, const StandinProcess& service,
                                     const char* account, std::int32_t peer);
// Runs the command; a failure is a test failure with the client's reason.
bool Do(ClientProcess& client, const QByteArray& command);
// The percent-encoded text of a client's answer.
QString Decoded(const QByteArray& text);
// The lines of the client's current conversation view that contain the text.
int LinesWith(ClientProcess& client, const QString& text);

}  // namespace VoiceClients
