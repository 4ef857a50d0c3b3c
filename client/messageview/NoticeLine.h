#pragma once
// The look of a notice line among the messages of a conversation (a shake, a refusal, a file
// result, a member who joined): orange, dark enough to read on the view's white background
// (4.5:1), in a slightly smaller size than the messages (in twips, as the view's sizes are).

#include "Colorref.h"

inline constexpr COLORREF kNoticeColour = RGB(200, 80, 0);
inline constexpr int kNoticeHeight = 180;
// The same look as the font style stored with a notice line in the logs and the message box.
inline constexpr char16_t kNoticeStyle[] = u"0,0,0,0,200,20680,宋体";
