#pragma once
// The tab strip above a chat window's right panel, as pure functions: which of the six tabs
// show for what the panel holds, which one looks chosen, and where each shown tab and its
// close mark stand. Tabs are numbered 1 to 6 (first page, files, history, voice, remote
// assistance, quick replies); client coordinates, W the client width and R the panel's width.

#include <QRect>

#include <array>
#include <vector>

#include "ChatKind.h"

namespace ChatTabStrip {

inline constexpr int kFirst = 1;
inline constexpr int kFiles = 2;
inline constexpr int kHistory = 3;
inline constexpr int kVoice = 4;
inline constexpr int kRemote = 5;
inline constexpr int kQuickReplies = 6;

inline constexpr int kTop = 93;
inline constexpr int kHeight = 28;
inline constexpr int kCloseMarkSide = 14;

// What the panel holds.
struct Facts {
  ChatKind kind = ChatKind::OneToOne;
  bool panelShown = true;
  bool fileTab = false;      // the file lists hold items
  bool historyPane = false;  // the history pane is open
  bool voicePanel = false;   // a voice panel exists
};

// Shown flags by tab number (index 0 unused).
using Shown = std::array<bool, 7>;

// The tabs a panel shows: none while it is collapsed; the first tab with each of the files,
// history and voice tabs whose page exists; a visitor window always the first tab and the
// quick replies.
Shown ShownTabs(const Facts& facts);

// The tab drawn as chosen for the selected tab number: the history tab for a value out of 1-6.
int CheckedTab(int selected);

// The element of a tab (9, 10, 11, 30, 33, 36) and of its close mark (102, 103, 104 or 0).
int TabElement(int tab);
int CloseMarkElement(int tab);
// The tab of an element id, 0 for other ids.
int TabOfElement(int id);

struct Placed {
  int tab = 0;
  QRect rect;
  QRect closeMark;  // empty for tabs without one
};

// The shown tabs side by side from the panel's left edge, in the order first page, quick
// replies, files, history, voice, remote assistance, narrowed to fit the panel where the
// window shows few of them.
std::vector<Placed> Place(ChatKind kind, const Shown& shown, int clientWidth, int rightLen);

}  // namespace ChatTabStrip
