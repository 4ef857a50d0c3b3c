#include "PictureUploadQueue.h"

#include <atomic>

namespace {

std::atomic<PictureUploadQueue*> g_queue{nullptr};

}  // namespace

PictureUploadQueue* PictureUploadQueue::Current() {
  return g_queue.load();
}

void PictureUploadQueue::Install(PictureUploadQueue* queue) {
  g_queue = queue;
}
