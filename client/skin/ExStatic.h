#pragma once
// A static that shows a bitmap scaled into its rectangle with its caption centred over it
// (the message history window shows the user's avatar with it). The caption is drawn in
// RGB(60,77,129) in the control's font, embossed when the control is disabled. The control
// knows whether the mouse is over it.

#include <QImage>
#include <QString>

#include "Wnd.h"

class QMouseEvent;

class CExStatic : public CWnd {
 public:
  explicit CExStatic(QWidget* parent = nullptr);

  // Replaces the bitmap (a null image removes it) and repaints.
  void SetBitmap(const QImage& bitmap);
  const QImage& GetBitmap() const { return m_bitmap; }
  // The caption; only its first 260 characters are drawn.
  void SetWindowText(const QString& text);
  QString GetWindowText() const { return m_strText; }
  bool IsHovered() const { return m_bHover; }

  static constexpr int kMaxCaption = 260;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetHover(bool hover);

  QImage m_bitmap;
  QString m_strText;
  bool m_bHover = false;
};
