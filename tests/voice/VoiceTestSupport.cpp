#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include "ToneFiles.h"

bool WaitForEngine(const SipVoiceEngine& engine, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (true) {
    const std::uint64_t seen = engine.ChangeCount();
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    engine.WaitForChange(seen, left);
  }
}

std::list<VoiceCall> Calls(const SipVoiceEngine& engine) {
  std::list<VoiceCall> calls;
  engine.GetCallList(calls);
  return calls;
}

bool OneConfirmedCall(const SipVoiceEngine& engine) {
  const std::list<VoiceCall> calls = Calls(engine);
  return calls.size() == 1 && calls.front().confirmed;
}

ToneEngine::ToneEngine(const QTemporaryDir& dir, const QString& name, double frequency)
    : input(dir.filePath(name + "-in.wav")), output(dir.filePath(name + "-out.wav")) {
  EXPECT_TRUE(WriteToneFile(input, frequency, 30.0));
  auto backend = std::make_unique<FileAudioBackend>(input, output);
  audio = backend.get();
  engine =
      std::make_unique<SipVoiceEngine>(std::move(backend), SipEngineOptions{"127.0.0.1", 0, 3600});
}
