#pragma once
// The installer's pictures: the state frames of its buttons, close box, check boxes and radio
// buttons, drawn by the installer itself so that the wizard needs no skin files beside it.

class QImage;

namespace InstallSkin {

enum class Picture {
  Button,  // 4 frames of 74 x 27: normal, hover, pressed, disabled
  Close,   // 3 frames of 40 x 24
  Check,   // 8 frames of 16 x 16: the four looks unticked, then ticked
  Radio,   // as Check, round
};

// The picture, made once per process on the user-interface thread.
const QImage* Image(Picture picture);

}  // namespace InstallSkin
