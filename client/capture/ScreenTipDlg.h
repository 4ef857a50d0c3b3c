#pragma once
// The capture's hint panel, 270 x 148 at the screen's top left (or top right, out of the
// pointer's way): the selection's size while one exists, the colour of the pixel under the
// pointer, and two lines saying what the mouse does next. Pointer moves over it are posted to
// the capture window, which moves it away.

#include "ExControl.h"
#include "ExDialog.h"

class CScreenTipDlg : public CExDialog {
 public:
  static constexpr QSize kSize{270, 148};
  enum Element {
    kPixelValue = 1,
    kSizeValue = 2,
    kEmpty = 3,
    kSizeLabel = 4,
    kPixelLabel = 5,
    kHint1 = 6,
    kHint2 = 7
  };

  CScreenTipDlg(QWidget* capture, HWND captureWindow);

  void SetSizeText(const QString& text);
  void SetPixelText(const QString& text);
  void SetHints(bool hasSelection, bool selecting);
  const CExControl& ElementAt(int id) const { return m_elements[id - 1]; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void Layout();

  const HWND m_capture;
  CExControl m_elements[7];
  const QImage* m_background = nullptr;
};
