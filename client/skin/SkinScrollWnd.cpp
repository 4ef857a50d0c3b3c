/*
 * Replaces a scroll area's bars and corner with widgets drawn from one picture, and swaps that
 * picture later. SetBarBitmap hands it to each bar, while the corner holds the address of
 * m_pBitmap and so follows the member by itself. The picture is kept by pointer, not copied, so
 * the caller must keep it alive while it is shown.
 */
#include "SkinScrollWnd.h"

#include <QPainter>

namespace {

// The corner between the two bars: column 8, row 0 of the picture.
class ScrollCorner : public QWidget {
 public:
  explicit ScrollCorner(const QImage** bitmap) : m_bitmap(bitmap) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const QImage* bmp = *m_bitmap;
    if (!bmp) return;
    // Cells are squares a ninth of the picture's width: 144 pixels give w = 16 and a source square
    // starting at x = 128.
    const int w = bmp->width() / 9;
    QPainter(this).drawImage(rect(), *bmp, QRect(8 * w, 0, w, w));
  }

 private:
  const QImage** m_bitmap;
};

}  // namespace

CSkinScrollWnd* CSkinScrollWnd::CreateSkinScrollFrame(QAbstractScrollArea* target,
                                                      const QImage* bitmap, bool hideHorizontal) {
  return target ? new CSkinScrollWnd(target, bitmap, hideHorizontal) : nullptr;
}

void CSkinScrollWnd::SkinWindow(CSkinScrollWnd*& frame, QAbstractScrollArea* view,
                                const QImage* bitmap) {
  // Once the frame exists, view is ignored. With a null view the frame stays null, so a later call
  // tries again.
  if (frame != nullptr)
    frame->SetBarBitmap(bitmap);
  else
    frame = CreateSkinScrollFrame(view, bitmap, true);
}

CSkinScrollWnd::CSkinScrollWnd(QAbstractScrollArea* target, const QImage* bitmap,
                               bool hideHorizontal)
    : QObject(target),
      m_pTarget(target),
      m_pVertical(new CSkinScrollBar(Qt::Vertical)),
      m_pHorizontal(new CSkinScrollBar(Qt::Horizontal)),
      m_pCorner(new ScrollCorner(&m_pBitmap)),
      m_pBitmap(bitmap) {
  target->setVerticalScrollBar(m_pVertical);
  target->setHorizontalScrollBar(m_pHorizontal);
  target->setCornerWidget(m_pCorner);
  if (hideHorizontal) target->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetBarBitmap(bitmap);
}

void CSkinScrollWnd::SetBarBitmap(const QImage* bitmap) {
  if (!bitmap) return;
  m_pBitmap = bitmap;
  m_pVertical->SetSkinBitmap(bitmap);
  m_pHorizontal->SetSkinBitmap(bitmap);
  m_pCorner->update();
}

void CSkinScrollWnd::SetLimitHeight(int pixels) {
  // The stored limit starts at 0, so a first call with 0 leaves the view's own bottom margin
  // alone.
  if (pixels == m_nLimitHeight) return;
  m_nLimitHeight = pixels;
  QMargins margins = m_pTarget->contentsMargins();
  margins.setBottom(pixels);
  m_pTarget->setContentsMargins(margins);
}

void CSkinScrollWnd::SetAutoHideVertical(bool autoHide) {
  m_pTarget->setVerticalScrollBarPolicy(autoHide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}
