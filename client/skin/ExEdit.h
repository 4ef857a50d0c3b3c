#pragma once
// A single-line edit whose hover makes a chosen ancestor repaint a band around it, so that
// the ancestor can paint a hover frame there (reading m_bHover while it paints).

#include <QLineEdit>

class CExEdit : public QLineEdit {
 public:
  explicit CExEdit(QWidget* parent = nullptr);

  // The band in the chosen ancestor's coordinates: the edit's rectangle widened by 5 pixels
  // left and right, m_nExtraTop up and m_nExtraBottom down. Empty without that ancestor.
  QRect HoverBand() const;
  // The ancestor that repaints: 1 the parent, 2 the parent's parent, 3 the one above; null
  // when there is none.
  QWidget* HoverAncestor() const;

  bool m_bHover = false;
  bool m_bTracking = false;
  bool m_bHoverNotice = false;  // set at the start of a hover, before the repaint
  int m_nParentLevel = 1;
  int m_nExtraTop = 5;
  int m_nExtraBottom = 5;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void RepaintBand();
};
