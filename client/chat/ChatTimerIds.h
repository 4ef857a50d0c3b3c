#pragma once
// The timers of a conversation window (CChatDlg::OnTimer, ChatDlgTimers.cpp).

#include <cstdint>

namespace ChatTimer {

inline constexpr std::uintptr_t kShake = 2;  // 30 ms while the window shakes

}  // namespace ChatTimer
