#pragma once
// The sizes a conversation window keeps in the user's setup.ini, section [chatdlg]: the last
// client size of a normal window (xlen, ylen) and the input height (nSendHeight), written when
// a window closes and read when the next one opens. UI thread.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

#include "ChatKind.h"

namespace ChatWindowSizes {

struct Saved {
  std::optional<QSize> client;     // both lengths above 0
  std::optional<int> inputHeight;  // above 0
};

// What the user's setup.ini holds; nothing while nobody is signed in or a key is missing.
Saved Read();
// Writes the input height, and the client size when there is one with both lengths above 0.
// A failed write keeps the old values; nothing is reported.
void Write(std::optional<QSize> client, int inputHeight);

// The size a window of the kind opens at: its own size, grown to the size the user left the
// last window at, within the screen's available area.
QSize OpeningSize(ChatKind kind, const std::optional<QSize>& saved, const QSize& screen);

// How far each window of a cascade stands right of and below the one before it.
inline constexpr int kCascadeStep = 30;
// Where a window of the size opens in the screen's available area: centred, or, when another
// conversation window already stands at a place (taken: their top-left corners), a cascade
// step further right and down, back to the area's top-left corner once a window would reach
// past the area.
QPoint OpeningPlace(const QRect& area, const QSize& size, const std::vector<QPoint>& taken);

}  // namespace ChatWindowSizes
