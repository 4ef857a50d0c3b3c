#pragma once
// The event sounds through libcanberra on the desktop's sound system, made by the sound module
// (SoundModulePlugin). A computer without a sound device, or a file the library cannot play,
// stays silent: the first failure is logged once, the program goes on. UI thread; the
// library's end-of-sound callback comes back to it as a queued call.

#include <QObject>
#include <QString>

#include <cstdint>

#include "EventSoundPlayer.h"

struct ca_context;

class CanberraSoundPlayer final : public QObject, public EventSoundPlayer {
 public:
  CanberraSoundPlayer();
  ~CanberraSoundPlayer() override;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

  void Play(const QString& path, bool loop) override;
  void Stop() override;

 private:
  // A sound of this player ended: a looped one starts again.
  void Finished(std::uint32_t id, int error);
  bool Start();
  void LogFailureOnce(const char* what, int error);

  ca_context* m_context = nullptr;
  QString m_path;
  bool m_loop = false;
  std::uint32_t m_id = 0;  // the sound that plays now; each Play takes a new one
  bool m_failureLogged = false;
};
