/*
 * Turns what a chat panel holds into tab geometry, keeping no state. ShownTabs gives flags by tab
 * number, and Place turns such flags into rectangles in two passes, a regular spacing first and
 * then a tighter one for certain tab combinations. The element functions map tab numbers to
 * element ids and back. Flags, id table and placement share one numbering from 1 to 6, so a change
 * to it must reach them all.
 */
#include "ChatTabStrip.h"

#include "ChatElementIds.h"

namespace ChatTabStrip {

namespace {

constexpr int kStep = 90;
constexpr int kWideTab = 90;
constexpr int kNarrowTab = 88;
// The close mark stands in its tab's right end, centred in the strip's height.
constexpr int kCloseMarkLeft = 74;

}  // namespace

Shown ShownTabs(const Facts& facts) {
  Shown shown{};
  if (!facts.panelShown) return shown;
  const bool visitor = facts.kind == ChatKind::Visitor;
  // A page tab brings the first tab with it, so a panel of another kind than visitor with no
  // files, history or voice gets no tabs. kRemote is not set here.
  auto withFirst = [&](int tab) {
    shown[tab] = true;
    shown[kFirst] = true;
    if (visitor) shown[kQuickReplies] = true;
  };
  if (facts.fileTab) withFirst(kFiles);
  if (facts.historyPane) withFirst(kHistory);
  if (facts.voicePanel) withFirst(kVoice);
  if (visitor) shown[kFirst] = shown[kQuickReplies] = true;
  return shown;
}

int CheckedTab(int selected) {
  return selected >= kFirst && selected <= kQuickReplies ? selected : kHistory;
}

int TabElement(int tab) {
  using namespace ChatElement;
  // Indexed by tab number, so the order must follow kFirst to kQuickReplies; entry 0 fills the
  // unused index.
  constexpr int kIds[] = {0,         kTabParticipants, kTabFiles,     kTabHistory,
                          kTabVoice, kTabRemote,       kTabQuickReply};
  return tab >= kFirst && tab <= kQuickReplies ? kIds[tab] : 0;
}

int CloseMarkElement(int tab) {
  using namespace ChatElement;
  switch (tab) {
    case kFiles:
      return kCloseFilesTab;
    case kHistory:
      return kCloseHistoryTab;
    case kVoice:
      return kCloseVoiceTab;
    default:
      return 0;
  }
}

int TabOfElement(int id) {
  for (int tab = kFirst; tab <= kQuickReplies; ++tab)
    if (TabElement(tab) == id) return tab;
  return 0;
}

std::vector<Placed> Place(ChatKind kind, const Shown& shown, int clientWidth, int rightLen) {
  const bool visitor = kind == ChatKind::Visitor;
  std::vector<int> order{kFirst};
  if (visitor) order.push_back(kQuickReplies);
  order.insert(order.end(), {kFiles, kHistory, kVoice, kRemote});
  std::vector<Placed> placed;
  const int left = clientWidth - rightLen - 4;
  const int width = shown[kHistory] || shown[kVoice] ? kWideTab : kNarrowTab;
  for (int tab : order) {
    if (!shown[tab]) continue;
    // x counts the tabs placed so far, not tab numbers, so a hidden tab leaves no gap: clientWidth
    // 800 and rightLen 287 give left 509, and the second tab starts at 599.
    const int x = left + kStep * static_cast<int>(placed.size());
    placed.push_back({tab, QRect(x, kTop, width, kHeight), QRect()});
  }
  // Narrower placements where few tabs share the panel.
  auto evenly = [&](int tabWidth) {
    for (std::size_t i = 0; i < placed.size(); ++i)
      placed[i].rect = QRect(left + tabWidth * static_cast<int>(i), kTop, tabWidth, kHeight);
  };
  const std::size_t count = placed.size();
  if (visitor && count == 2 && shown[kFirst] && shown[kQuickReplies]) {
    evenly(143);
  } else if (visitor && (shown[kFiles] || shown[kHistory])) {
    int x = left;
    for (Placed& tab : placed) {
      const bool narrowed = tab.tab == kFirst || tab.tab == kQuickReplies || tab.tab == kFiles;
      tab.rect = QRect(x, kTop, narrowed ? kNarrowTab : tab.rect.width(), kHeight);
      x += kNarrowTab;
    }
  } else if (kind == ChatKind::OneToOne && count == 2 && shown[kFirst] &&
             (shown[kFiles] != shown[kVoice])) {
    evenly(93);
  } else if (shown[kFirst] && shown[kFiles] && shown[kVoice] && !shown[kHistory] &&
             rightLen < 264) {
    // Three tabs share a narrow panel: a rightLen of 250 gives 83 pixels each.
    evenly((rightLen - 1) / 3);
  }
  // Runs last because the marks depend on the final widths: a 90-pixel tab has its mark at offset
  // 74, an 88-pixel one at 72, an 83-pixel one at 67.
  for (Placed& tab : placed) {
    if (CloseMarkElement(tab.tab) == 0) continue;
    tab.closeMark = QRect(tab.rect.left() + std::min(kCloseMarkLeft, tab.rect.width() - 16),
                          kTop + (kHeight - kCloseMarkSide) / 2, kCloseMarkSide, kCloseMarkSide);
  }
  return placed;
}

}  // namespace ChatTabStrip
