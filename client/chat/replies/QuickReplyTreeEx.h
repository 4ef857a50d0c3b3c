#pragma once
// The list of the quick-reply order window: a quick-reply tree that draws the insertion line
// of a drag, one pixel wide in RGB(147, 147, 147), while its two points differ. UI thread.

#include <QPoint>

#include "QuickReplyTree.h"

class CQuickReplyTreeEx : public CQuickReplyTree {
 public:
  explicit CQuickReplyTreeEx(QWidget* parent = nullptr) : CQuickReplyTree(parent) {}

  // Viewport coordinates; equal points: no line.
  void SetInsertionLine(const QPoint& start, const QPoint& end);
  bool HasInsertionLine() const { return m_lineStart != m_lineEnd; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint m_lineStart, m_lineEnd;
};
