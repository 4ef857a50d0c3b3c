#pragma once
// The kinds of conversation a chat window holds, and what the kind fixes of the window's size:
// a visitor window is 739 x 556 with a right panel of 290 pixels, the others 639 x 556 with
// 190.

#include <QSize>

enum class ChatKind { OneToOne, Visitor, MultiPerson, PublicGroup };

namespace ChatSizes {

inline constexpr int kRightPanelWidth = 190;
inline constexpr int kVisitorPanelExtra = 100;
inline constexpr int kHistoryPaneWidth = 185;
inline constexpr int kInputHeight = 120;
// The visitor's typing strip under the message view.
inline constexpr int kTypingStripHeight = 52;

// The size the window opens at.
QSize OpeningSize(ChatKind kind);
// The right panel's width when the window opens.
int OpeningPanelWidth(ChatKind kind);
// The characters the input takes: 600 for visitors, 2048 for the others.
int InputLimit(ChatKind kind);
// Multi-person sessions and public groups.
inline bool IsGroupKind(ChatKind kind) {
  return kind == ChatKind::MultiPerson || kind == ChatKind::PublicGroup;
}

}  // namespace ChatSizes
