#pragma once
// The face that the small skinned dialogs share: the message-box form
// ("kiv_msgbox_form.gif", 490 x 310) stretched as a nine-grid over the client area, its
// button bar, the close button of its caption band and the push buttons.

#include <QImage>
#include <QPainter>

#include "ExControl.h"
#include "ExDialog.h"

// The form with a 55-pixel top band, 160-pixel left band, 10-pixel right band and 50-pixel
// bottom band; with buttonBar, the strip (1, h - 55) to (w - 1, h - 1) in the skin's clr20.
void DrawDialogForm(const CExDialog& dialog, QPainter* dc, const QImage* form, bool buttonBar);
// The close button's picture and size: three 40 x 40 frames at y 80 of the caption buttons' image.
void SetCaptionCloseImage(CExControl& button, const QImage* image);
// A push button's picture: four frames of the buttons' image, the text in the skin's colour 9;
// a reload keeps the size the button was laid out with.
void SetPushButtonImage(CExControl& button, const QImage* image);
