#pragma once
// The event-sound player of tests: registered for its lifetime, it keeps every sound asked
// for (path and loop flag) and the stops.

#include <QString>

#include <vector>

#include "EventSoundPlayer.h"

class RecordingSoundPlayer final : public EventSoundPlayer {
 public:
  struct Played {
    QString path;
    bool loop;
  };
  RecordingSoundPlayer() { EventSoundPlayer::Register(this); }
  ~RecordingSoundPlayer() override { EventSoundPlayer::Register(nullptr); }
  RecordingSoundPlayer(const RecordingSoundPlayer&) = delete;
  RecordingSoundPlayer& operator=(const RecordingSoundPlayer&) = delete;

  void Play(const QString& path, bool loop) override { played.push_back({path, loop}); }
  void Stop() override { ++stops; }

  std::vector<Played> played;
  int stops = 0;
};
