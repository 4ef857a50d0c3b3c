#pragma once
// The avatar preload of the main window's start: a thread that loads the own pictures of the
// listed contacts into the avatar cache (without forcing a reload), in the list's order, and
// then has the main window redraw its panes: one 3072 (WM_USER+2048, 0, 0) through the post
// queue. An empty list ends at once and posts nothing. The thread works on its own copy of the
// ids; a stop ends it before the next id, and a preload stopped before the end of its list
// posts nothing. The owner stops and waits for it (StopAndWait) before the object goes.

#include <cstdint>
#include <vector>

#include "Thread.h"

class CAvatarPreloadThread : public CThread {
 public:
  explicit CAvatarPreloadThread(std::vector<std::int32_t> ids) : m_ids(std::move(ids)) {}
  ~CAvatarPreloadThread() override { StopAndWait(); }

 protected:
  void Run() override;

 private:
  const std::vector<std::int32_t> m_ids;
};
