#pragma once
// The process-wide queue of window messages from background threads. A background thread
// never touches a window: it queues {window, message, wparam, lparam} here, and
// CWndMessageThread posts the records to their windows in arrival order.

#include <atomic>
#include <optional>

#include "WinTypes.h"

struct PostRecord {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Queues a record; thread-safe, holds the queue's lock only to append. A null window (or one
// that is gone when the record is delivered) means the main window.
void PostToWindow(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// At exit: drops every queued record (objects in their lparam are not freed).
void PostQueueClear();

// Waits until a record is queued and takes the oldest one; nothing when stop is set (after
// PostQueueWakeConsumer).
std::optional<PostRecord> PostQueueTake(const std::atomic<bool>& stop);
// Wakes a consumer waiting in PostQueueTake so that it looks at its stop flag.
void PostQueueWakeConsumer();

// The main window's handle, null until the main window exists.
HWND GetMainWindowHandle();
void SetMainWindowHandle(HWND window);
