#pragma once
// The short event sounds of the program (a message, a contact coming online, a call ringing, a
// file arriving), played from their wav files the way the system's sound call plays them: one
// at a time, a new one replacing the one that plays, silence for a file that is missing, a
// loop (the ring) until stopped. The program registers the system player at start-up
// (ModuleEventSoundPlayer, over the sound module's CanberraSoundPlayer); until then nothing
// sounds. Tests register a recording player. UI thread.

#include <QString>

class EventSoundPlayer {
 public:
  virtual ~EventSoundPlayer() = default;

  // Plays the file asynchronously in place of the sound that plays; with loop it starts again
  // each time it ends until Stop or the next Play.
  virtual void Play(const QString& /*path*/, bool /*loop*/) {}
  virtual void Stop() {}

  // The registered player, or the silent default.
  static EventSoundPlayer& Current();
  // Registers a player owned by the caller, who registers null before it goes.
  static void Register(EventSoundPlayer* player);
};
