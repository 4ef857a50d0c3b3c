#pragma once
// The pen and font of one capture tool, as the pen panel hands it to the capture window.

#include "Colorref.h"

struct CaptureToolSettings {
  int penWidth = 1;
  COLORREF color = RGB(255, 0, 0);
  int colorIndex = 10;  // position in the panel's 16-colour palette
  int fontHeight = 12;
  int tool = 0;  // stroke type code: 0 none, 1 arrow, 3 ellipse, 4 rectangle, 5 text, 7 pencil
};
