#pragma once
// The contact list of the ordering and chooser dialogs: a CUserList that tells its owner when
// the user moves the caret (a press or an arrow key), and shows a drop marker, a one-pixel
// line in RGB(147,147,147), while a drag runs and the marker is not collapsed.

#include <QPoint>

#include <functional>

#include "contactviews/trees/UserList.h"

class CUserListEx : public CUserList {
 public:
  explicit CUserListEx(QWidget* parent = nullptr) : CUserList(parent) {}

  // Viewport coordinates; a marker whose start equals its end is collapsed (not drawn).
  void SetDropMarker(const QPoint& start, const QPoint& end);
  bool HasDropMarker() const { return m_markerStart != m_markerEnd; }
  QPoint DropMarkerStart() const { return m_markerStart; }
  QPoint DropMarkerEnd() const { return m_markerEnd; }

  // Runs after the user moved the caret.
  std::function<void()> m_onCaretChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void NotifyIfCaretMoved(HTREEITEM before);

  QPoint m_markerStart;
  QPoint m_markerEnd;
};
