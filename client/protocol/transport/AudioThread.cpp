/*
 * Makes playable files from queued voice and video clips on a worker thread and tells the
 * registered windows how each one went. AudioQueueAdd puts a path in one of two lists and in the
 * waiting set, then wakes Run, which takes one clip at a time and reports through Finish. Lists,
 * set and windows share one mutex, which is not held during conversion or copying. A clip being
 * worked on has left its list but is still in the waiting set.
 */
#include "AudioThread.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "AmrToWav.h"
#include "ConnectionMessages.h"
#include "Log.h"
#include "PostQueue.h"
#include "Wnd.h"

namespace {

struct ClipQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<QString> voices;
  std::deque<QString> videos;
  // The clips queued or being worked on, until their windows are told.
  std::multiset<QString> waiting;
  std::vector<HWND> windows;
};

ClipQueue& Queue() {
  static ClipQueue queue;
  return queue;
}

bool Convert(const QString& amrPath, const QString& wavPath) {
  // The output path goes first, the clip second; a result of zero or less counts as failure.
  return AmrFileToWav(QFile::encodeName(wavPath).constData(),
                      QFile::encodeName(amrPath).constData()) > 0;
}

// The clip is done with: it no longer waits, and the windows are told.
void Finish(const Msg<QString>& message, const QString& clip, bool done) {
  {
    // The inner block releases the mutex before NotifyClipWindows locks it again; holding it there
    // would deadlock.
    std::lock_guard lock(Queue().mutex);
    // Erasing by iterator removes one entry, so a clip queued twice still waits after its first
    // pass. The entry may be missing after AudioQueueClear.
    if (const auto found = Queue().waiting.find(clip); found != Queue().waiting.end())
      Queue().waiting.erase(found);
  }
  NotifyClipWindows(message, clip, done);
}

void HandleVoice(const QString& clip) {
  const QString temp = clip + QStringLiteral("_temp.wav");
  const QString target = clip + QStringLiteral(".wav");
  bool success = false;
  // Decoding goes to a temporary name first, so the final name never shows a half-written file.
  if (Convert(clip, temp)) {
    success = true;
    // A wav that is already there stays; the fresh one is not needed then.
    if (!QFile::rename(temp, target)) QFile::remove(temp);
  } else {
    LogError(__FILE__, __LINE__, u"voice clip not converted: %s\r\n", clip);
  }
  Finish(kMsgVoiceClipReady, clip, success);
}

void HandleVideo(const QString& clip) {
  const QString target = clip + QStringLiteral(".mp4");
  // QFile::copy does not overwrite, so an earlier copy has to go first.
  QFile::remove(target);
  const bool copied = QFile::copy(clip, target);
  if (!copied) LogError(__FILE__, __LINE__, u"video clip not copied: %s\r\n", clip);
  Finish(kMsgVideoClipReady, clip, copied);
}

}  // namespace

void AudioQueueAdd(int kind, const QString& path) {
  if (kind != 1 && kind != 2) return;
  {
    std::lock_guard lock(Queue().mutex);
    (kind == 1 ? Queue().voices : Queue().videos).push_back(path);
    Queue().waiting.insert(path);
  }
  Queue().changed.notify_all();
}

bool AudioQueueTakeClip(QString& path, int& kind) {
  std::lock_guard lock(Queue().mutex);
  path.clear();
  kind = 0;
  // A video is taken only when no voice clip is queued.
  for (int k : {1, 2}) {
    auto& list = k == 1 ? Queue().voices : Queue().videos;
    if (list.empty()) continue;
    path = list.front();
    list.pop_front();
    kind = k;
    return true;
  }
  return false;
}

void AudioQueueClear() {
  std::lock_guard lock(Queue().mutex);
  Queue().voices.clear();
  Queue().videos.clear();
  // This also forgets the clip being worked on; its windows are still told when it is done.
  Queue().waiting.clear();
}

bool IsClipWaiting(const QString& clip) {
  std::lock_guard lock(Queue().mutex);
  return Queue().waiting.contains(clip);
}

void RegisterClipWindow(HWND window) {
  std::lock_guard lock(Queue().mutex);
  Queue().windows.push_back(window);
}

void NotifyClipWindows(const Msg<QString>& message, const QString& path, bool done) {
  std::vector<HWND> windows;
  {
    std::lock_guard lock(Queue().mutex);
    // Posting works on a copy of the list, so the mutex is not held meanwhile.
    windows = Queue().windows;
  }
  for (HWND window : windows) {
    PostMessage(window, message, done ? 1 : 0, std::make_unique<QString>(path));
  }
}

void UnregisterClipWindow(HWND window) {
  std::lock_guard lock(Queue().mutex);
  std::erase(Queue().windows, window);
}

void CAudioThread::Stop() {
  {
    std::lock_guard lock(Queue().mutex);
    // The flag changes under the mutex, so it cannot slip in between the worker's check and its
    // sleep, where the wake-up would be lost.
    m_bStop = true;
  }
  Queue().changed.notify_all();
}

void CAudioThread::Run() {
  ClipQueue& queue = Queue();
  while (!m_bStop) {
    {
      std::unique_lock lock(queue.mutex);
      queue.changed.wait(lock,
                         [&] { return m_bStop || !queue.voices.empty() || !queue.videos.empty(); });
      if (m_bStop) return;
    }
    QString clip;
    int kind = 0;
    // The lock was released after the wait, so the lists may have been cleared since; the loop
    // then waits again.
    if (!AudioQueueTakeClip(clip, kind)) continue;
    if (kind == 1)
      HandleVoice(clip);
    else
      HandleVideo(clip);
  }
}
