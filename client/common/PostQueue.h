#pragma once
// The process-wide queue of window messages from background threads. A background thread
// never touches a window: it queues {window, message, wparam, lparam} here, and
// CWndMessageThread posts the records to their windows in arrival order. A message that
// carries a heap record is posted with its typed declaration (Msg.h) and a std::unique_ptr;
// the queued record owns it until it is posted, and frees it when it is dropped.

#include <atomic>
#include <memory>
#include <optional>

#include "Msg.h"
#include "PostedPayload.h"
#include "WinTypes.h"

struct PostRecord {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  PostedPayload payload;  // the heap record of a typed message (lParam is 0 then)
};

// Queues a record; thread-safe, holds the queue's lock only to append. A null window (or one
// that is gone when the record is delivered) means the main window.
void PostToWindow(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostToWindow(HWND window, UINT message, WPARAM wParam, PostedPayload payload);
template <typename T>
void PostToWindow(HWND window, const Msg<T>& message, WPARAM wParam, std::unique_ptr<T> record) {
  PostToWindow(window, message.id, wParam, PostedPayload(std::move(record)));
}
// A message declared with a record is never queued with a bare number.
template <typename T>
void PostToWindow(HWND window, const Msg<T>& message, WPARAM wParam = 0, LPARAM lParam = 0) = delete;

// At exit: drops every queued record and frees the heap records they carry.
void PostQueueClear();

// Waits until a record is queued and takes the oldest one; nothing when stop is set (after
// PostQueueWakeConsumer).
std::optional<PostRecord> PostQueueTake(const std::atomic<bool>& stop);
// Wakes a consumer waiting in PostQueueTake so that it looks at its stop flag.
void PostQueueWakeConsumer();

// The main window's handle, null until the main window exists.
HWND GetMainWindowHandle();
void SetMainWindowHandle(HWND window);
