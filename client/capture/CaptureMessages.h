#pragma once
// The messages the floating windows of a capture post to the capture window (their parent).

#include <QPoint>

#include "CaptureToolSettings.h"
#include "Msg.h"
#include "WinTypes.h"

// wParam: the tool-bar command.
constexpr UINT UM_CAPTURE_COMMAND = WM_USER + 2095;  // 3119
// The settings of the current tool after each change in the pen panel.
inline constexpr Msg<CaptureToolSettings> kMsgCaptureToolSettings{WM_USER + 2096};  // 3120
// wParam 27: Escape; 5: place the tool bar and panel again; 512 (with the screen point of
// the pointer over the hint panel): move the hint panel out of the way.
constexpr UINT UM_CAPTURE_FLOAT_EVENT = WM_USER + 2097;  // 3121
inline constexpr Msg<QPoint> kMsgCaptureHintPointer{UM_CAPTURE_FLOAT_EVENT};

namespace CaptureCommand {
enum : int {
  kSave = 0,
  kExit = 1,
  kFinish = 2,
  kRectangle = 3,
  kEllipse = 4,
  kArrow = 5,
  kText = 6,
  kUndo = 7,
  kPencil = 8
};
}  // namespace CaptureCommand

namespace CaptureFloatEvent {
enum : int { kPlaceAgain = 5, kEscape = 27, kPointer = 512 };
}  // namespace CaptureFloatEvent
