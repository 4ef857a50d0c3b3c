#pragma once
// The audio devices behind voice calls. Every stream carries 16-bit mono samples at 8000 Hz,
// the rate of the PCMU codec, in frames of 20 ms (160 samples).
//
// A back-end lists its devices (the system's default first) and opens one capture and one
// playback stream per call. Streams are used on the engine's worker thread only and never
// block it: a capture that has no frame ready gives none, a playback that is full drops.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

inline constexpr std::uint32_t kVoiceSampleRate = 8000;
inline constexpr std::size_t kVoiceFrameSamples = 160;  // 20 ms

struct AudioDeviceInfo {
  std::string name;  // UTF-8
  std::uint32_t inputChannels = 0;
  std::uint32_t outputChannels = 0;
};

class AudioCapture {
 public:
  virtual ~AudioCapture() = default;
  // Fills one frame; false when no frame is ready (the caller sends silence).
  virtual bool ReadFrame(std::span<std::int16_t, kVoiceFrameSamples> frame) = 0;
};

class AudioPlayback {
 public:
  virtual ~AudioPlayback() = default;
  virtual void WriteFrame(std::span<const std::int16_t> samples) = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The devices, the system's default first. May wait for the sound server (bounded): called
  // on the engine's worker only.
  virtual std::vector<AudioDeviceInfo> Devices() = 0;
  // Calls changed (from a thread of the back-end's) whenever the devices may have changed,
  // until it is called again; an empty function stops the calls, and once it returned none is
  // running. Back-ends whose devices never change make no calls.
  virtual void WatchDevices(std::function<void()> changed) { (void)changed; }
  // The streams of a device of the list (an index out of the list, or -1: the default).
  // Null when the device cannot be opened.
  virtual std::unique_ptr<AudioCapture> OpenCapture(int device) = 0;
  virtual std::unique_ptr<AudioPlayback> OpenPlayback(int device) = 0;
};
