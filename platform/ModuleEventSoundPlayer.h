#pragma once
// The event sounds the program registers at start: the sound module's player, made at the
// first Play (which loads the module); without the module every sound is silence. UI thread.

#include <memory>

#include "EventSoundPlayer.h"

class ModuleEventSoundPlayer final : public EventSoundPlayer {
 public:
  ModuleEventSoundPlayer() = default;
  // Takes itself back from EventSoundPlayer when it was registered.
  ~ModuleEventSoundPlayer() override;
  ModuleEventSoundPlayer(const ModuleEventSoundPlayer&) = delete;
  ModuleEventSoundPlayer& operator=(const ModuleEventSoundPlayer&) = delete;

  void Play(const QString& path, bool loop) override;
  void Stop() override;

 private:
  std::unique_ptr<EventSoundPlayer> m_player;  // the module's, once made
  bool m_tried = false;                        // the module was asked for its player
};
