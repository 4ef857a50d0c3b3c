/*
 * Sets the button's frame geometry and keeps only the strip's pointer, so the image must outlive
 * its use.
 */
#include "CloseButton.h"

#include "ExControl.h"

void SetCloseButtonImage(CExControl& close, const QImage* strip) {
  close.m_pImage = strip;
  close.m_nFrameCount = 3;
  close.m_nFrameWidth = close.m_nWidth = 40;
  close.m_nFrameHeight = close.m_nHeight = 40;
  close.m_nSrcX = 0;
  close.m_nSrcY = 80;
}
