#pragma once
// The single-line edit of the account combo and of the date picker's fields. It tells the
// child dialog that holds it about mouse presses, so that the holder can toggle or close its
// pop-up: with m_bReportClicks a left press posts WM_CLOSE_POPUPS (1, 0) to the parent before
// the edit handles it; without it a right press posts WM_CLOSE_POPUPS (0, 0) and is swallowed
// (no context menu). Like a Windows edit, it shows its selection only while it has the
// keyboard focus, so that the chosen entry of a closed box reads as plain text.

#include <QLineEdit>

#include "WinTypes.h"

class CEditEn : public QLineEdit {
 public:
  explicit CEditEn(QWidget* parent = nullptr);

  bool m_bReportClicks = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Posts to the parent window when it is one of ours.
  void PostToParent(UINT message, WPARAM wParam) const;
  // The selection in the style's highlight colours, or drawn as plain text.
  void ShowSelection(bool shown);
};
