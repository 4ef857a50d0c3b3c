#pragma once
// The back-end of the sound server (PulseAudio, or PipeWire serving its protocol): its
// sources and sinks, the server's defaults first (shown as one device with both directions
// when the default source and sink are asked for), each stream on a thread of its own that
// moves 20 ms frames through a small queue, so the engine's thread never waits on the
// server. No server, or none within a second: no devices. The server's subscription reports
// sources and sinks that come or go and a change of its defaults.

#include <functional>
#include <memory>
#include <mutex>

#include "AudioBackend.h"

class PulseAudioBackend : public AudioBackend {
 public:
  PulseAudioBackend();
  ~PulseAudioBackend() override;

  std::vector<AudioDeviceInfo> Devices() override;
  void WatchDevices(std::function<void()> changed) override;
  std::unique_ptr<AudioCapture> OpenCapture(int device) override;
  std::unique_ptr<AudioPlayback> OpenPlayback(int device) override;

 private:
  struct Entry {
    std::string sourceName;  // server's names; empty: the server's default
    std::string sinkName;
  };
  mutable std::mutex m_lock;     // Devices runs on the caller's thread, the streams on the engine's
  std::vector<Entry> m_entries;  // parallel to the last Devices()
  std::string ServerName(int device, bool input) const;

  class Watch;
  std::unique_ptr<Watch> m_watch;
};
