/*
 * Draws the shared background of small dialogs and sets up their buttons by choosing which part of
 * an image each one shows.
 */
#include "DialogForm.h"

#include "Colorref.h"
#include "SkinFiles.h"

void DrawDialogForm(const CExDialog& dialog, QPainter* dc, const QImage* form, bool buttonBar) {
  dialog.DrawSkinStrip(dc, form, 490, 310, 55, 160, 10, 50);
  if (!buttonBar) return;
  const int w = dialog.width();
  const int h = dialog.height();
  // Both corners belong to this QRect, so at 490 x 310 it covers x 1 to 488 and y 255 to 308 and
  // leaves the form's outermost pixel visible.
  dc->fillRect(QRect(QPoint(1, h - 55), QPoint(w - 2, h - 2)),
               ColorFromRef(g_skinColors.qcolor[20]));
}

void SetCaptionCloseImage(CExControl& button, const QImage* image) {
  button.m_pImage = image;
  button.m_nFrameCount = 3;
  button.m_nFrameWidth = button.m_nWidth = 40;
  button.m_nFrameHeight = button.m_nHeight = 40;
  button.m_nSrcX = 0;
  button.m_nSrcY = 80;
}

void SetPushButtonImage(CExControl& button, const QImage* image) {
  const int w = button.m_nWidth;
  const int h = button.m_nHeight;
  button.SetImage(image, 4);
  if (w > 0) {
    button.m_nWidth = w;
    button.m_nHeight = h;
  }
  button.m_clrText = button.m_clrHover = g_skinColors.qcolor[9];
}
