#pragma once
// The timers of a conversation window (CChatDlg::OnTimer).

#include <cstdint>

namespace ChatTimer {

inline constexpr std::uintptr_t kAssistTimeout = 6;       // a remote-assistance request waits 180 s
inline constexpr std::uintptr_t kCaptureFromMenu = 7;     // the capture menu's item, 50 ms later
inline constexpr std::uintptr_t kCaptureAfterHiding = 8;  // the capture once the window is hidden

}  // namespace ChatTimer
