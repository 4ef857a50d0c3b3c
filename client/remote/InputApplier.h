#pragma once
// Applies one input event of the viewer to an input sink: pointer codes at absolute
// coordinates scaled from the helped side's screen pixels, double clicks as down, up, down, up,
// the wheel by its delta with no position, and keys by the low byte of their code.

#include "RemoteWire.h"

class InputSink;

void ApplyInputEvent(const RemoteWire::InputEvent& event, int screenWidth, int screenHeight,
                     InputSink& sink);
