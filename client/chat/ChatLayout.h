#pragma once
// Where everything of a chat window goes: a pure function from the conversation kind, the
// client size, the right panel's and the input's sizes and the window's flags to the rectangle
// and visibility of every element and child window, the frames the window paints, the right
// panel's fit to a new width, the splitters' limits and the background picture's slices.
// Client coordinates; W and H are the client width and height, R the right panel's width.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

#include "ChatKind.h"

namespace ChatLayout {

struct Input {
  ChatKind kind = ChatKind::OneToOne;
  QSize client;
  int rightLen = ChatSizes::kRightPanelWidth;         // 0 while the panel is collapsed
  int rememberedRight = ChatSizes::kRightPanelWidth;  // the panel's width without the history pane
  int inputHeight = ChatSizes::kInputHeight;
  bool panelShown = true;
  bool historyPane = false;    // the history pane adds 185 pixels to the panel
  bool fontBar = false;        // the font bar takes 34 pixels from the message view
  bool noticeStrip = false;    // the 20-pixel notice strip above the message view
  bool viewBottomBar = false;  // the message view shows its bottom bar
  bool stranger = false;       // the one-to-one peer is no friend
  bool organisationMode = false;
  bool tindrel = false;  // the program is titled "Tindrel"
  bool maximised = false;
  bool docked = false;
  int visitorType = 0;
  bool groupSettingsShown = false;  // the user may manage the public group
  int fileItems = 0;                // items of the file list
  int transferItems = 0;            // items of the transfer tree
};

struct Element {
  QRect rect;
  bool visible = false;
};

struct Result {
  bool empty = true;  // nothing is placed in an empty client area
  int rightLen = 0;
  int rememberedRight = 0;
  int inputHeight = 0;
  QStringList log;                      // the repairs of a negative panel width
  std::optional<QSize> lastClientSize;  // remembered while neither maximised nor docked
  std::map<int, Element> elements;      // by element id
  QRect faceCombo, sizeCombo;           // the font bar's combos (shown with the font bar)
  QRect noticeStrip;                    // empty while the strip is hidden
  QRect view;                           // the message view's frame
  int viewLimitHeight = 0;              // 52 while the view shows its bottom bar
  QRect input;
  QRect memberTree, userCard, sidePane;
  QRect fileList, transferTree;  // a width of 0 hides a list
  QRect listSeparator;           // the strip between the two lists, repainted
  // What the window paints (the frames' outer rectangles; their insides are cleared).
  QRect viewFrame, fontBand, inputFrame, panelFrame, panelInside, tabStrip;
  QRect title;       // the title text
  QRect panelTitle;  // the panel's title when no tab strip is shown
};

Result Layout(const Input& in);

// The status text's rectangle after a title of the width.
QRect StatusRect(QSize client, int titleWidth);

// The right panel fitted to a new client width: the left part keeps at least 353 pixels.
struct Fit {
  bool relaid = false;
  int rightLen = 0;
  int rememberedRight = 0;
};
Fit FitRightPanel(int clientWidth, int rightLen, int rememberedRight, bool panelShown,
                  bool historyPane);

// The smallest window: 639 x 556, 824 x 556 while the history pane is shown.
QSize MinimumSize(bool historyPane);

// The splitters: 1 between the message view and the input, 2 before the right panel.
enum Splitter { kNoSplitter = 0, kHorizontal = 1, kVertical = 2 };
Splitter HitSplitter(const Input& in, const Result& placed, QPoint point);
// The range a dragged splitter may reach (y for the horizontal one, x for the vertical one).
struct Range {
  int low = 0;
  int high = 0;
};
Range SplitterRange(const Input& in, const Result& placed, Splitter splitter);
// The new input height after the horizontal splitter was released at y.
int InputHeightAt(const Input& in, const Result& placed, int y);
// The new right panel width (and its remembered width) after the vertical splitter was
// released at x.
Fit RightLenAt(const Input& in, int x);

// One piece of the stretched background picture: source rectangle to client rectangle.
struct Slice {
  QRect source;
  QRect target;
};
std::vector<Slice> BackgroundSlices(QSize client, QSize picture);

}  // namespace ChatLayout
