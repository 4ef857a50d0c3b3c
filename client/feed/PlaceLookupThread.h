#pragma once
// The computer's place for a post being published, looked up on a worker thread of its own so
// that the window never waits on the location service: the window gets kMsgPlaceLookedUp with
// its wParam and the place found (found false when the service did not answer). The thread
// deletes itself when it is done; a window that has gone by then gets nothing.

#include <functional>

#include "GoogleMapInfo.h"
#include "Msg.h"
#include "Thread.h"
#include "WinTypes.h"

struct LookedUpPlace {
  bool found = false;  // the service answered
  IpLocation place;
};
inline constexpr Msg<LookedUpPlace> kMsgPlaceLookedUp{WM_USER + 2153};  // 3177

class CPlaceLookupThread final : public CThread {
 public:
  // Fills the place; true when the service answered. Runs on the worker thread.
  using Lookup = std::function<bool(IpLocation& place)>;

  // Starts a lookup for the window.
  static void LookUp(Lookup lookup, HWND window, WPARAM wParam);

 protected:
  void Run() override;

 private:
  CPlaceLookupThread(Lookup lookup, HWND window, WPARAM wParam);

  const Lookup m_lookup;
  const HWND m_window;
  const WPARAM m_wParam;
};
