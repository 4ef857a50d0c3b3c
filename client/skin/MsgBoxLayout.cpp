/*
 * Works out the message box as plain arithmetic, keeping no state between calls: wrapped lines and
 * box size from the text, then button places and text rectangles, then the result of a click. The
 * text comes first, because its width and height size the box that the other rectangles are placed
 * in. Sets 7 and 8 are mapped to 0 and 1 in both the button layout and the result lookup, so
 * either accepts the raw set.
 */
#include "MsgBoxLayout.h"

#include "TextWrap.h"

int NormalizeMsgBoxButtons(int buttons) {
  if (buttons == 7) return 0;
  if (buttons == 8) return 1;
  return buttons;
}

MsgBoxTextLayout LayoutMsgBoxText(const QString& text, int layout, bool blockList, bool noticeMode,
                                  const QFontMetrics& metrics) {
  MsgBoxTextLayout out;
  out.layout = layout != 0 ? kMsgBoxIconLayout : 0;
  const int wrapWidth = out.layout == kMsgBoxIconLayout ? 268 : (blockList ? 218 : 310);
  // The part after the last "\n" counts only when it is not empty.
  QStringList paragraphs = text.split(u'\n');
  // One empty tail is dropped, not all: "a\n\n" keeps an empty second paragraph, while an empty
  // text is left with no paragraphs.
  if (!paragraphs.isEmpty() && paragraphs.last().isEmpty()) paragraphs.removeLast();
  for (const QString& paragraph : paragraphs)
    WrapTextToWidth(paragraph, out.lines, wrapWidth, metrics);

  // A lone closing mark on the last line goes to the end of the line before.
  if (out.lines.size() >= 2) {
    const QString& last = out.lines.last();
    if (last == u"？" || last == u"。" || last == u"！") {
      // Append before removing: last refers into the list, and removeLast destroys the string it
      // names.
      out.lines[out.lines.size() - 2] += last;
      out.lines.removeLast();
    }
  }

  // Later cases overwrite earlier ones, so their order is the precedence: three lines give 360 x
  // 168, block-list mode 320 x 190, the icon layout 370 x 190, and a notice then changes the
  // height alone.
  out.width = 360;
  out.height = 16 * int(out.lines.size()) + 120;
  if (blockList) {
    out.width = 320;
    out.height = 190;
  }
  if (out.layout == kMsgBoxIconLayout) {
    out.width = 370;
    out.height = 190;
  }
  if (noticeMode) out.height = 180;
  return out;
}

MsgBoxButtonBar LayoutMsgBoxButtons(int buttons, bool yesNo, bool firstDefault, bool relogin,
                                    bool blockList, bool noticeMode, int noticeWidth, int linkWidth,
                                    int w, int h) {
  const int original = buttons;
  buttons = NormalizeMsgBoxButtons(buttons);
  MsgBoxButtonBar bar;
  auto& e = bar.elements;
  const int y = h - 42;
  auto place = [&](int id, int x, int width, const QString& text) {
    e[size_t(id)] = {true, QRect(x, y, width, 27), text};
  };
  e[kMsgBoxClose] = {true, QRect(w - 40, 0, 40, 40), QString()};
  e[kMsgBoxCaption] = {true, QRect(20, 15, w - 60, 15), QString()};

  QString first = QStringLiteral("确定");
  QString third = QStringLiteral("取消");
  if (original == 7) first = QStringLiteral("完成");
  if (original == 8) {
    first = QStringLiteral("切换");
    third = QStringLiteral("忽略");
  }
  // Comes after the texts of 7 and 8, so yesNo replaces those too.
  if (yesNo && (buttons == 0 || buttons == 1)) {
    first = QStringLiteral("是");
    third = QStringLiteral("否");
  }
  switch (buttons) {
    case 0:
      // Buttons are 74 wide, 10 apart and 20 from the right edge: at w = 360 the three slots start
      // at 98, 182 and 266.
      place(kMsgBoxFirst, w - 94, 74, first);
      if (relogin) place(kMsgBoxRelogin, w - 178, 74, QStringLiteral("重新登录"));
      bar.focusId = kMsgBoxFirst;
      break;
    case 1:
      place(kMsgBoxFirst, w - 178, 74, first);
      place(kMsgBoxThird, w - 94, 74, third);
      bar.focusId = firstDefault ? kMsgBoxFirst : kMsgBoxThird;
      break;
    case 3:
      // Every button of the bar has the same width, so a one-character answer is not a
      // smaller target than 取消.
      place(kMsgBoxFirst, w - 262, 74, QStringLiteral("是"));
      place(kMsgBoxSecond, w - 178, 74, QStringLiteral("否"));
      place(kMsgBoxThird, w - 94, 74, QStringLiteral("取消"));
      bar.focusId = firstDefault ? kMsgBoxFirst : kMsgBoxSecond;
      break;
    default:
      break;
  }
  if (noticeMode) {
    e[kMsgBoxPassword] = {true, QRect(noticeWidth + 82, 94, linkWidth, 16),
                          QStringLiteral("修改密码")};
  }
  if (blockList) {
    e[kMsgBoxBlockList] = {true, QRect(20, h - 42, 100, 27), QStringLiteral("管理屏蔽名单")};
  }
  return bar;
}

std::vector<QRect> MsgBoxTextRects(int layout, int lineCount, int boxWidth, int w) {
  std::vector<QRect> rects;
  auto line = [&](int left, int top, int right) {
    // The corner points of a QRect are inclusive, so the rectangle is 16 high and right itself
    // lies outside it.
    rects.push_back(QRect(QPoint(left, top), QPoint(right - 1, top + 15)));
  };
  if (layout != kMsgBoxIconLayout) {
    for (int i = 0; i < lineCount; ++i)
      line(20, 55 + 18 * i, boxWidth - 15);
    return rects;
  }
  switch (lineCount) {
    case 0:
      break;
    case 1:
      line(82, 75, w - 1);
      break;
    case 2:
      for (int top : {65, 83})
        line(82, top, w - 1);
      break;
    case 3:
      for (int top : {55, 73, 91})
        line(82, top, w - 1);
      break;
    // Lines beyond the fourth get no rectangle; when there are such lines, the fourth ends 20
    // pixels earlier.
    default:
      for (int top : {50, 68, 86})
        line(82, top, w - 15);
      line(82, 104, lineCount == 4 ? w - 15 : w - 35);
      break;
  }
  return rects;
}

int MsgBoxResultOf(int buttons, int id) {
  buttons = NormalizeMsgBoxButtons(buttons);
  switch (id) {
    case kMsgBoxFirst:
      return buttons == 3 ? 6 : 1;
    case kMsgBoxSecond:
      return 7;
    case kMsgBoxThird:
    case kMsgBoxClose:
      return 2;
    // Both share result 1 with an ordinary first button, so the code alone does not tell them
    // apart.
    case kMsgBoxPassword:
    case kMsgBoxRelogin:
      return 1;
    default:
      return -1;
  }
}
