#pragma once
// A multi-line edit that never scrolls: the wheel and the scroll bars do nothing, and with
// m_bLimitToView the caret and the typed text stay inside the lines that are shown (the view
// returns to the top whenever the edit scrolled); with m_bBlockWhenFull typing is refused
// once the text spills out of the shown lines (Backspace, Delete and the arrows still work).
// Used for text boxes drawn over pictures.

#include <QStringList>
#include <QTextEdit>

#include <vector>

#include "WordEditRules.h"

class CWordEdit : public QTextEdit {
 public:
  explicit CWordEdit(QWidget* parent = nullptr);

  // The text split into its lines as shown; returns them joined, each ending in "\r\n".
  QString GetVisualLines(QStringList& lines) const;
  // The height of one line, from the positions of the characters; 0 for a single row.
  int GetLineHeight() const;
  bool TextFits() const;
  bool CanMoveDown() const;
  bool CanMoveRight() const;
  // With m_bLimitToView and a scrolled view: the selection is kept on the lines that fit and
  // the view goes back to the top.
  void KeepCaretInView();

  bool m_bLimitToView = false;
  bool m_bBlockWhenFull = false;
  bool m_bDeletePressed = false;  // the last key down was Backspace or Delete
  bool m_bEnterPressed = false;   // the last key down was Enter

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<VisualChar> VisualChars() const;
  // The height of a shown line (the layout's; the edit holds one font).
  int RowHeight() const;
  // The height where lines are shown: the view less the document's bottom margin (the view
  // shows nothing below it, so a line that spilled out does not peek in).
  int ClientHeight() const;
  int CaretTop() const;
  // Whether the key may go on under the view limit.
  bool KeyAllowed(const QKeyEvent* event) const;
};
