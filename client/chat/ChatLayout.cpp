/*
 * Computes a chat window's geometry without touching a window: numbers and flags go in, rectangles
 * and visibility come out. Layout first repairs the panel width and limits the input height, then
 * sizes the elements, moves them into place and derives the painted frames from the finished view
 * and input rectangles. The splitter functions take the same Input, with its Result where they
 * need placed rectangles, and turn a mouse position back into a height or width for the next
 * Layout. FitRightPanel, StatusRect and BackgroundSlices need no Result.
 */
#include "ChatLayout.h"

#include <algorithm>

#include "ChatElementIds.h"

namespace ChatLayout {

namespace {

using namespace ChatElement;

constexpr int kTopRow = 44;
constexpr int kViewTop = 94;
constexpr int kViewLeft = 10;
constexpr int kPanelTop = 122;
constexpr int kMinLeftPart = 353;

// The size of each element's picture frame.
QSize ElementSize(int id) {
  switch (id) {
    case kMinimise:
    case kMaximise:
    case kCaptionClose:
      return {35, 35};
    case kClose:
    case kSend:
      return {78, 30};
    case kSendKey:
      return {23, 30};
    case kHistory:
      return {105, 25};
    case kExpandBar:
      return {12, 135};
    case kInsertPicture:
      return {30, 25};
    case kScreenCapture:
    case kSendFile:
      return {40, 25};
    case kVideo:
    case kVoice:
    case kRemoteAssist:
    case kGroupSettings:
      return {50, 40};
    case kBlockTips:
      return {35, 30};
    case kAddFriend:
      return {85, 30};
    case kParticipants:
    case kVote:
    case kTransferVisitor:
      return {45, 40};
    case kAddTo:
      return {90, 40};
    case kPicture:
      return {70, 70};
    case kPictureRing:
      return {110, 110};
    // An id without its own case gets this size too, so a new element with a larger picture needs
    // a case above.
    default:
      return {25, 25};
  }
}

// What the kind shows before any layout rule.
bool InitiallyShown(const Input& in, int id) {
  // A first choice only: ApplyVisibilityRules runs later in Layout and overrides some of it. A
  // stranger's kParticipants, for example, is true here and ends hidden.
  const bool group = ChatSizes::IsGroupKind(in.kind);
  const bool publicGroup = in.kind == ChatKind::PublicGroup;
  switch (id) {
    case kBold:
    case kItalic:
    case kUnderline:
    case kFontColour:
      return in.fontBar;
    case kSendFile:
      return in.kind != ChatKind::Visitor || in.visitorType == 3 || in.visitorType == 4;
    case kLeave:
      return in.kind == ChatKind::MultiPerson;
    case kShake:
      return !group;
    case kParticipants:
      return !publicGroup;
    case kGroupSettings:
      return publicGroup && in.groupSettingsShown;
    case kVote:
      return publicGroup;
    case kTransferVisitor:
      return in.kind == ChatKind::Visitor;
    case kAddTo:
    case kVideo:
    case kBlockTips:
    case kRemoteAssist:
    case kAddFriend:
      // Of these five, Layout ends up showing only kAddFriend, and only for a stranger.
      return false;
    default:
      return true;
  }
}

// Layout fills the element map from this list. An id that is moved but not listed would get a
// default map entry, without size and hidden.
constexpr int kPlacedIds[] = {
    kMinimise,        kMaximise,   kCaptionClose,  kClose,       kSend,          kSendKey,
    kHistory,         kExpandBar,  kParticipants,  kClearScreen, kScreenCapture, kBold,
    kItalic,          kUnderline,  kInsertPicture, kSendFile,    kLeave,         kFont,
    kFontColour,      kShake,      kEmoticons,     kAddTo,       kPicture,       kGroupSettings,
    kVoice,           kVideo,      kBlockTips,     kAddFriend,   kRemoteAssist,  kVote,
    kTransferVisitor, kPictureRing};

void PlaceInputToolbar(const Input& in, int W, int H, int R, int I, Result& out) {
  const int y = H - I - 71;
  const bool group = ChatSizes::IsGroupKind(in.kind);
  // Groups have no kShake, so the buttons after it move left by its 27-pixel step: kClearScreen
  // goes from 88 to 61.
  const int shift = group ? 27 : 0;
  auto put = [&](int id, int x) { out.elements[id].rect.moveTo(x, y); };
  put(kFont, 7);
  put(kEmoticons, 34);
  put(kShake, 61);
  put(kClearScreen, 88 - shift);
  put(kInsertPicture, 115 - shift);
  put(kScreenCapture, 147 - shift);
  put(kSendFile, 189 - shift);
  put(kLeave, 231 - shift);
  put(kHistory, in.panelShown ? W - R - 122 : W - 118);
  const int fontRow = H - I - 104;
  out.faceCombo = QRect(9, fontRow, 98, 25);
  out.sizeCombo = QRect(111, fontRow, 45, 25);
  put(kBold, 160);
  put(kItalic, 187);
  put(kUnderline, 214);
  put(kFontColour, 241);
  // put has set these four on the toolbar's row; only their top changes here, 33 pixels up to the
  // combos' row.
  for (int id : {kBold, kItalic, kUnderline, kFontColour})
    out.elements[id].rect.moveTop(fontRow);
}

// The message view's frame and the notice strip above it.
void PlaceHistoryView(const Input& in, int W, int R, int height, int top, int left, int width,
                      Result& out) {
  if (in.noticeStrip) {
    out.noticeStrip = QRect(7, kViewTop, W - R - 25, 20);
    // The view gives up at the top what the strip takes, so its bottom edge stays: top 94 and
    // height 267 become 114 and 247, both ending at 361.
    if (top < 100) {
      top += 20;
      height -= 20;
    }
  }
  out.view = QRect(left, top, width, in.fontBar ? height - 34 : height);
  out.viewLimitHeight = in.viewBottomBar ? 52 : 0;
}

void PlaceFileLists(const Input& in, int W, int H, int R, Result& out) {
  const int x = W - R - 4;
  const int width = R - 3;
  if (!ChatSizes::IsGroupKind(in.kind)) {
    out.fileList = QRect(x, kPanelTop, width, H - 128);
    return;
  }
  const int D = H / 2;
  // Tested first, so with both lists empty the file list gets the whole panel. The hidden list
  // keeps a position and height and loses only its width.
  if (in.transferItems == 0) {
    out.fileList = QRect(x, kPanelTop, width, H - 128);
    out.transferTree = QRect(x, 127, 0, H - 133);
  } else if (in.fileItems == 0) {
    out.transferTree = QRect(x, 127, width, H - 133);
    out.fileList = QRect(x, D + 60, 0, D - 67);
  } else {
    // With H 556, D is 278: the tree covers rows 127 to 330, the separator 332 to 337 and the file
    // list 338 to 548.
    out.transferTree = QRect(x, 127, width, D - 74);
    out.fileList = QRect(x, D + 60, width, D - 67);
  }
  out.listSeparator = QRect(QPoint(W - R - 5, D + 54), QPoint(W - 6, D + 59));
}

// Which buttons the friend state, the kind and the program show (the last word of the
// layout and of the painting).
void ApplyVisibilityRules(const Input& in, Result& out) {
  // Each call overwrites the one before, so the order decides. The visitor and tindrel rules must
  // stay behind the friend rules, which would otherwise show kVoice again.
  auto show = [&](int id, bool shown) { out.elements[id].visible = shown; };
  const bool friendButtons = !(ChatSizes::IsGroupKind(in.kind) || in.organisationMode);
  if (!friendButtons) {
    show(kAddFriend, false);
  } else if (in.stranger) {
    show(kAddFriend, true);
    for (int id : {kAddTo, kParticipants, kLeave, kGroupSettings, kVideo})
      show(id, false);
  } else {
    show(kAddFriend, false);
    show(kAddTo, true);
    if (in.panelShown) show(kParticipants, true);
  }
  if (friendButtons) show(kVoice, true);
  show(kAddTo, false);
  show(kRemoteAssist, false);
  if (in.kind == ChatKind::Visitor) {
    for (int id : {kVoice, kParticipants, kAddTo, kVideo, kAddFriend})
      show(id, false);
  }
  if (in.tindrel) show(kVoice, false);
}

}  // namespace

Result Layout(const Input& in) {
  Result out;
  const int W = in.client.width();
  const int H = in.client.height();
  // Returns before any width or height is copied, so rightLen, rememberedRight and inputHeight are
  // 0 and the element map is empty. Callers must look at empty before keeping these values.
  if (W <= 0 || H <= 0) return out;
  out.empty = false;
  int R = in.rightLen;
  out.rememberedRight = in.rememberedRight;
  // FitRightPanel can produce a negative width when the client is narrower than 353. A collapsed
  // panel goes to 0 and has its remembered width reset; a shown one keeps the remembered width.
  if (R < 0) {
    out.log << QStringLiteral("chatframe nRightLen is less 0\r\n");
    if (in.panelShown) {
      out.log << QStringLiteral("chatframe nRightLen changeto 190\r\n");
      R = ChatSizes::kRightPanelWidth;
      if (in.historyPane) {
        R = ChatSizes::kRightPanelWidth + ChatSizes::kHistoryPaneWidth;
        out.log << QStringLiteral("chatframe nRightLen changeto 190+185\r\n");
      }
    } else {
      out.log << QStringLiteral("chatframe nRightLen changeto 0\r\n");
      R = 0;
      out.rememberedRight = ChatSizes::kRightPanelWidth;
    }
  }
  out.rightLen = R;
  // The history pane's 185 pixels are taken off, so the remembered size is the same with and
  // without the pane: 824 and 639 both give 639.
  if (!in.maximised && !in.docked) {
    out.lastClientSize = QSize(W - (in.historyPane ? ChatSizes::kHistoryPaneWidth : 0), H);
  }
  int I = in.inputHeight;
  // Room for the message view comes before the input's minimum of 80. With H 556 the input may
  // grow to 309; with H 300 it gets 53, and the second test is not reached.
  if (H - I - 147 < 100) {
    I = H - 247;
  } else if (I < 80) {
    I = 80;
  }
  out.inputHeight = I;

  // Sizes must be set before any placing, because moveTo keeps a rectangle's size and changes only
  // its position.
  for (int id : kPlacedIds)
    out.elements[id] = {QRect(QPoint(), ElementSize(id)), InitiallyShown(in, id)};
  auto put = [&](int id, int x, int y) { out.elements[id].rect.moveTo(x, y); };

  put(kCaptionClose, W - 35, 0);
  put(kMaximise, W - 70, 0);
  put(kMinimise, W - 105, 0);
  if (in.kind == ChatKind::PublicGroup) {
    put(kVoice, 98, kTopRow);
    put(kVote, 150, kTopRow);
    put(kGroupSettings, 202, kTopRow);
  } else {
    put(kAddTo, 98, kTopRow);
    put(kVoice, 190, kTopRow);
    if (in.kind == ChatKind::MultiPerson) {
      put(kParticipants, 242, kTopRow);
    } else {
      put(kRemoteAssist, 242, kTopRow);
      put(kParticipants, 294, kTopRow);
    }
  }
  // These share x 98 with kVoice as placed further down. They don't collide because the visibility
  // rules hide kVoice for visitors, the one kind that shows kTransferVisitor.
  put(kTransferVisitor, 98, kTopRow);
  put(kVideo, 98, kTopRow);
  PlaceInputToolbar(in, W, H, R, I, out);
  put(kClose, W - R - 205, H - 40);
  put(kSend, W - R - 122, H - 40);
  put(kSendKey, W - R - 44, H - 40);

  const int viewWidth = W - R - 29 + (in.panelShown ? 0 : 4);
  PlaceHistoryView(in, W, R, H - I - 169, kViewTop, kViewLeft, viewWidth, out);
  out.input = QRect(kViewLeft, H - I - 42, viewWidth, I - 3);
  const int panelX = W - R - 4;
  out.memberTree = QRect(panelX, 129, R - 3, H - 135);
  if (!ChatSizes::IsGroupKind(in.kind)) out.userCard = QRect(panelX, kPanelTop, R - 3, H - 128);
  out.sidePane = QRect(panelX, kPanelTop, R - 3, H - 128);
  PlaceFileLists(in, W, H, R, out);

  // The bar fills the gap between the frames exactly: with W 639 and R 190 it covers x 432 to 443,
  // the view frame ends at 431 and the panel frame starts at 444.
  put(kExpandBar, in.panelShown ? W - R - 17 : W - 13, H / 2 - 40);
  put(kPicture, 15, 13);
  put(kPictureRing, 0, 0);
  put(kBlockTips, 220, kTopRow);
  // With tindrel kVoice is hidden, so kParticipants moves up into its place at 98. These moves
  // replace the positions given to both buttons earlier.
  const int participantsX = in.tindrel ? 98 : 150;
  if (!in.tindrel) put(kVoice, 98, kTopRow);
  put(kParticipants, participantsX, kTopRow);
  // A stranger's window shows the add-friend button in the participants button's place.
  put(kAddFriend, participantsX, kTopRow);
  ApplyVisibilityRules(in, out);

  // What the window paints around the views.
  const QRect& v = out.view;
  // QRect::bottom() is the last row inside. The font bar shortened the view by 34, so adding 35
  // instead of 1 keeps the frame's bottom where it is without the bar.
  const int viewFrameBottom = v.bottom() + (in.fontBar ? 35 : 1);
  // The minimum keeps the frame's top at 92 when the notice strip pushes the view down, so that
  // the strip lies inside the frame.
  out.viewFrame = QRect(QPoint(v.left() - 5, std::min(v.top() - 2, 92)),
                        QPoint(v.right() + 2, viewFrameBottom));
  if (in.fontBar) {
    out.fontBand = QRect(QPoint(out.viewFrame.left(), viewFrameBottom - 33),
                         QPoint(out.viewFrame.right(), viewFrameBottom));
  }
  out.inputFrame = QRect(QPoint(out.input.left() - 5, out.input.top() - 2),
                         QPoint(out.input.right() + 2, H - 5));
  if (in.panelShown) {
    out.panelFrame = QRect(QPoint(W - R - 5, 92), QPoint(W - 6, H - 5));
    out.panelInside = QRect(QPoint(W - R - 4, 93), QPoint(W - 7, H - 6));
    out.tabStrip = QRect(QPoint(W - R - 4, 93), QPoint(W - 7, 121));
    out.panelTitle = QRect(QPoint(W - R + 5, 93), QPoint(W - R + 87, 121));
  }
  out.title = QRect(QPoint(98, 20), QPoint(W - 155, 40));
  return out;
}

QRect StatusRect(QSize client, int titleWidth) {
  const int W = client.width();
  // The title starts at 98, so the status follows 5 pixels behind it. With W 639 a title of 100
  // gives 203; from a title width of 386 on, the status stays at 489.
  const int left = std::min(W - 100, std::min(titleWidth, W - 253) + 103);
  return QRect(QPoint(left, 22), QPoint(W - 20, 40));
}

Fit FitRightPanel(int clientWidth, int rightLen, int rememberedRight, bool panelShown,
                  bool historyPane) {
  const int extra = historyPane ? ChatSizes::kHistoryPaneWidth : 0;
  // A collapsed panel is measured by the width it would reopen with, so the remembered width
  // shrinks with the window too. For a shown panel of 190, a client of 500 leaves 310, and both
  // widths become 147.
  const int P = panelShown ? rightLen : rememberedRight + extra;
  if (clientWidth - P >= kMinLeftPart) return {false, rightLen, rememberedRight};
  Fit fit;
  fit.relaid = true;
  fit.rightLen = panelShown ? clientWidth - kMinLeftPart : 0;
  fit.rememberedRight = clientWidth - kMinLeftPart - extra;
  return fit;
}

QSize MinimumSize(bool historyPane) {
  return {historyPane ? 639 + ChatSizes::kHistoryPaneWidth : 639, 556};
}

Splitter HitSplitter(const Input& in, const Result& placed, QPoint p) {
  const QRect& v = placed.view;
  // The handle is the five rows directly below the view.
  if (p.x() >= kViewLeft && p.x() <= v.right() && p.y() > v.bottom() && p.y() <= v.bottom() + 5) {
    return kHorizontal;
  }
  if (!in.panelShown) return kNoSplitter;
  const int panelLeft = placed.memberTree.left();
  if (p.x() < panelLeft - 5 || p.x() >= panelLeft) return kNoSplitter;
  const QRect& bar = placed.elements.at(ChatElement::kExpandBar).rect;
  const int top = kPanelTop - 28;
  const int bottom = in.client.height() - 6;
  // The expand bar overlaps the handle's columns, so its rows are left out and a press there stays
  // with the button. An empty Result has no entry for the bar, and at() would throw.
  if ((p.y() >= top && p.y() < bar.top()) || (p.y() > bar.bottom() && p.y() <= bottom)) {
    return kVertical;
  }
  return kNoSplitter;
}

Range SplitterRange(const Input& in, const Result& placed, Splitter splitter) {
  if (splitter == kHorizontal) {
    // The strip moves the view's top down by 20, and 140 instead of 160 makes up for it: both give
    // 254. The font bar moves the limit up to 220.
    const int low = placed.view.top() + (in.noticeStrip ? 140 : 160) - (in.fontBar ? 34 : 0);
    return {low, placed.input.bottom() + 1 - 148};
  }
  const int reserved = ChatSizes::kRightPanelWidth +
                       (in.kind == ChatKind::Visitor ? ChatSizes::kVisitorPanelExtra : 0) +
                       (in.historyPane ? ChatSizes::kHistoryPaneWidth : 0);
  // The upper limit is where RightLenAt gives back the opening width: with W 639 it is 451, and
  // 639 - 451 + 2 is 190. A drag therefore cannot make the panel narrower than that.
  return {kViewLeft + 350, in.client.width() - reserved + 2};
}

int InputHeightAt(const Input& in, const Result& placed, int y) {
  // Inverse of Layout's view height: with H 556 and input height 120 the first row below the view
  // is 361, and 511 - 394 + 3 gives 120 again. Layout applies the height limits afterwards.
  return placed.input.bottom() + 1 - (y + (in.fontBar ? 67 : 33)) + 3;
}

Fit RightLenAt(const Input& in, int x) {
  Fit fit;
  fit.relaid = true;
  fit.rightLen = in.client.width() - x + 2;
  fit.rememberedRight = fit.rightLen - (in.historyPane ? ChatSizes::kHistoryPaneWidth : 0);
  return fit;
}

std::vector<Slice> BackgroundSlices(QSize client, QSize picture) {
  const int W = client.width();
  const int H = client.height();
  const int pw = picture.width();
  const int ph = picture.height();
  std::vector<Slice> slices;
  if (W <= 0 || H <= 0 || pw < 3 || ph < 556) return slices;
  // Columns: source x range and target x range of each.
  struct Span {
    int source, sourceWidth, target, targetWidth;
  };
  std::vector<Span> columns;
  // Wide client: source column 1 is stretched and the rest keeps its scale at the right edge. For
  // a picture 100 wide and W 200, column 1 fills 101 pixels and the last 98 start at 102.
  if (W > pw - 1) {
    columns = {{0, 1, 0, 1}, {1, 1, 1, W - (pw - 1)}, {2, pw - 2, W - (pw - 2), pw - 2}};
  } else {
    // Narrow client: columns after the first are cut out instead of scaled. For a picture 100 wide
    // and W 80, the source continues at column 21 with 79 columns.
    const int from = pw + 1 - W;
    columns = {{0, 1, 0, 1}, {from, pw - from, 1, W - 1}};
  }
  const int bottomRows = ph - 555;
  // Row 554 is the one that stretches. For a picture 600 high and H 700, 45 rows stay at the
  // bottom and row 554 fills the 101 between.
  const int stretched = H - bottomRows - 554;
  std::vector<Span> rows = {{0, 554, 0, std::min(554, H)}};
  if (stretched > 0) rows.push_back({554, 1, 554, stretched});
  // In a low client these rows overlap the top ones. They come last in the result, so painting the
  // slices in order keeps the bottom edge visible.
  rows.push_back({555, bottomRows, H - bottomRows, bottomRows});
  for (const Span& row : rows) {
    for (const Span& column : columns) {
      if (column.targetWidth <= 0 || row.targetWidth <= 0) continue;
      slices.push_back({QRect(column.source, row.source, column.sourceWidth, row.sourceWidth),
                        QRect(column.target, row.target, column.targetWidth, row.targetWidth)});
    }
  }
  return slices;
}

}  // namespace ChatLayout
