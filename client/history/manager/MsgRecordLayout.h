#pragma once
// Where the message manager puts its elements and child windows for a client size, the
// splitter line between the record list and the header band, and whether the record list is
// shown; how far the splitter may be dragged; the face it writes in. Pure functions.

#include <QFont>
#include <QRect>
#include <QSize>

#include <array>

namespace MsgRecordLayout {

inline constexpr QSize kMinimumSize{872, 580};
inline constexpr int kInitialSplitter = 270;
inline constexpr int kListTop = 120;
// The splitter stays this far below the list's top and above the page view's bottom.
inline constexpr int kMinListHeight = 80;
inline constexpr int kMinPageHeight = 160;

// Element ids (index 0 unused).
enum Element {
  kClose = 1, kMinimise = 2, kMaximise = 3,
  kNextPage = 4, kPreviousPage = 5, kFirstPage = 6, kLastPage = 7,
  kRefresh = 8, kExport = 9, kImport = 10, kConversation = 12,
  kSearch = 14, kReset = 15,
  kCaption = 16, kHistoryTitle = 17,
  kSummaryValue = 18, kStartValue = 19, kEndValue = 20,
  kParticipantLabel = 21, kContentLabel = 22,
  kPageLabel = 24,
  kStartLabel = 25, kEndLabel = 26,
  kSummaryLabel = 27, kBandStartLabel = 28, kBandEndLabel = 29, kParticipantsLabel = 30,
  kViewModeLabel = 31,
  kElementCount = 32,
};

struct Geometry {
  std::array<QRect, kElementCount> elements{};
  QRect nameEdit;          // participant filter
  QRect contentEdit;       // content filter
  QRect participantsEdit;  // the header band's participants
  QRect viewMode;          // the drop-down
  QRect startPicker, endPicker;
  QRect tree;
  QRect list;
  QRect band;              // the header band (filled)
  QRect broadcastView, fileView, pageView;
  int splitter = kInitialSplitter;
};

Geometry LayOut(QSize client, int splitter, bool listShown);
// A splitter y within its limits for that client height.
int LimitSplitter(int y, int clientHeight);
// Whether a point lies on the splitter's band (strictly between 3 above and 4 below the
// list's bottom edge, strictly inside its width).
bool OnSplitter(const Geometry& geometry, QPoint point);
// The face the window's tree, list and edits write in, at that pixel size.
QFont SongFont(int pixels);

}  // namespace MsgRecordLayout
