#pragma once
// The timers of a conversation window (CChatDlg::OnTimer).

#include <cstdint>

namespace ChatTimer {

inline constexpr std::uintptr_t kAssistTimeout = 6;  // a remote-assistance request waits 180 s

}  // namespace ChatTimer
