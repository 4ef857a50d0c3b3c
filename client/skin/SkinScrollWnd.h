#pragma once
// Puts skinned scroll bars on a scrolled view (list, tree, text view).
//
// The view keeps its own scrolling; its scroll bars are replaced by CSkinScrollBar objects
// drawn from the skin's scroll-bar picture, and the corner between two bars shows the
// picture's corner cell. The frame object belongs to the view and goes with it.

#include <QAbstractScrollArea>
#include <QImage>
#include <QObject>

#include "SkinScrollBar.h"

class CSkinScrollWnd : public QObject {
 public:
  // Skins the view's bars; hideHorizontal never shows a horizontal bar.
  static CSkinScrollWnd* CreateSkinScrollFrame(QAbstractScrollArea* target, const QImage* bitmap,
                                               bool hideHorizontal);
  // Skins the view's bars (never a horizontal one) the first time, when the frame is still
  // null, and gives them the picture again after a skin change.
  static void SkinWindow(CSkinScrollWnd*& frame, QAbstractScrollArea* view, const QImage* bitmap);

  // Both bars take the picture (after a skin change); null changes nothing.
  void SetBarBitmap(const QImage* bitmap);
  // Keeps pixels free under the view.
  void SetLimitHeight(int pixels);
  // The vertical bar shows only while there is something to scroll.
  void SetAutoHideVertical(bool autoHide);

  CSkinScrollBar* VerticalBar() const { return m_pVertical; }
  CSkinScrollBar* HorizontalBar() const { return m_pHorizontal; }

 private:
  CSkinScrollWnd(QAbstractScrollArea* target, const QImage* bitmap, bool hideHorizontal);

  QAbstractScrollArea* m_pTarget;
  CSkinScrollBar* m_pVertical;    // owned by the view
  CSkinScrollBar* m_pHorizontal;  // owned by the view
  QWidget* m_pCorner;             // owned by the view
  const QImage* m_pBitmap = nullptr;
  int m_nLimitHeight = 0;
};
