/*
 * Keeps one process-wide list of window handles under a mutex and posts each listed window its own
 * heap copy of a finished picture's path.
 */
#include "FeedPictureWindows.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "Wnd.h"

namespace {

struct Windows {
  std::mutex mutex;
  std::vector<HWND> handles;
};

Windows& FeedWindows() {
  static Windows windows;
  return windows;
}

}  // namespace

void RegisterFeedPictureWindow(HWND window) {
  Windows& windows = FeedWindows();
  const std::lock_guard lock(windows.mutex);
  // A handle registered twice is stored once, so its window gets one message per picture.
  if (std::find(windows.handles.begin(), windows.handles.end(), window) == windows.handles.end())
    windows.handles.push_back(window);
}

void UnregisterFeedPictureWindow(HWND window) {
  Windows& windows = FeedWindows();
  const std::lock_guard lock(windows.mutex);
  std::erase(windows.handles, window);
}

void NotifyFeedPictureWindows(const QString& path) {
  Windows& windows = FeedWindows();
  // The lock stays held while posting, so once an unregister has returned, that handle gets no
  // further post.
  const std::lock_guard lock(windows.mutex);
  for (const HWND window : windows.handles)
    PostMessage(window, kMsgFeedPictureFetched, 1, std::make_unique<QString>(path));
}
