#pragma once
// The record of one mouse or keyboard message as the skinned dialogs route it.

#include <QPoint>
#include <QWidget>

#include "WinTypes.h"

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_SYSKEYDOWN = 0x0104;  // a key pressed while Alt is down
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
// The same over the non-client area: the free area that drags or sizes the window.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;

struct InputMessage {
  QWidget* window = nullptr;  // the widget the message was sent to
  UINT message = 0;
  int key = 0;  // Qt::Key of a key message
  Qt::KeyboardModifiers modifiers;
  QPoint pt;  // cursor position in screen coordinates
};
