#pragma once
// The caption close button of the start-up dialogs: frames of 40 x 40 from (0, 80) of the
// skin's "V4_4_Btn_1.png" strip, three states.

#include <QImage>

class CExControl;

void SetCloseButtonImage(CExControl& close, const QImage* strip);
