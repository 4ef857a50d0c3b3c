#pragma once
// The layout rules of the program's message box, free of any window: text wrapping and box
// size, the button bar of each button set, the text rectangles and the result codes.

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

// Element ids of the message box.
enum MsgBoxElement {
  kMsgBoxFirst = 1,      // OK / Yes / Done / Switch
  kMsgBoxSecond = 2,     // No
  kMsgBoxThird = 3,      // Cancel / Ignore / No
  kMsgBoxClose = 4,      // close button at the top right
  kMsgBoxCaption = 5,    // caption line
  kMsgBoxPassword = 6,   // "修改密码" link of the forced-offline notice
  kMsgBoxRelogin = 7,    // "重新登录"
  kMsgBoxBlockList = 8,  // "管理屏蔽名单"
};

constexpr int kMsgBoxIconLayout = 5;

// Button sets 7 and 8 are sets 0 and 1 with other texts.
int NormalizeMsgBoxButtons(int buttons);

struct MsgBoxTextLayout {
  int layout = 0;  // 0 list layout, 5 icon layout
  QStringList lines;
  int width = 250;
  int height = 130;
};

// Wraps the text ("\n" separates paragraphs) for the layout code, the block-list mode and
// the forced-offline notice mode, and sizes the box.
MsgBoxTextLayout LayoutMsgBoxText(const QString& text, int layout, bool blockList, bool noticeMode,
                                  const QFontMetrics& metrics);

struct MsgBoxButton {
  bool visible = false;
  QRect rect;
  QString text;
};

struct MsgBoxButtonBar {
  // Indexed by element id 1 to 8 (0 unused); the caption line, link and close button included.
  std::array<MsgBoxButton, 9> elements;
  int focusId = kMsgBoxFirst;  // the element with the focus mark
};

// The elements of a client area of w x h for a button set (0, 1, 3, 7 or 8).
MsgBoxButtonBar LayoutMsgBoxButtons(int buttons, bool yesNo, bool firstDefault, bool relogin,
                                    bool blockList, bool noticeMode, int noticeWidth, int linkWidth,
                                    int w, int h);

// Where the text lines are drawn: one rectangle per drawn line (list layout: every line;
// icon layout: at most four). boxWidth is the laid-out width, w the client width.
std::vector<QRect> MsgBoxTextRects(int layout, int lineCount, int boxWidth, int w);

// The result an element ends the box with, or -1 when it does not end it.
int MsgBoxResultOf(int buttons, int id);
