#pragma once
// Faces drawn beside the dialog form (DialogForm.h): the filled primary button, the title band
// of the windows with a picture in their header, and the face of pop-ups.

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "ExControl.h"

// A push button as the window's main action: filled in the skin's primary colour
// ([q-button] clr1 of skincolor.ini; white text), darker when hot and pressed, pale when
// disabled, in frames of the size of the secondary buttons' picture (four frames side by side;
// 74 x 27 without one). A reload keeps the size the button was laid out with.
void SetPrimaryButtonImage(CExControl& button, const QImage* secondary);

// Windows that show a picture and a name on their title band (the last sign-in notice, the
// group data windows) carry the band's colour down to this row.
inline constexpr int kCardBandBottom = 66;
// The form's title colour, rows 30 to kCardBandBottom - 1 inside the frame.
void DrawCardBand(const QWidget& dialog, QPainter* dc, const QImage* form);

// The face of a pop-up (a drop-down calendar): white, with the form's title colour as a band
// of the given height across the top and the form's frame colour as a one-pixel border; no
// button bar. Without a form the band and the border are the default skin's.
void DrawPopupForm(const QWidget& popup, QPainter* dc, const QImage* form, int bandHeight);
