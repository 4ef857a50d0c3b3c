#pragma once
// The hover card of a contact list: a frameless window beside the list, shown without taking
// the focus, with a colleague's account, name, nickname, telephone, mobile, presence and
// picture, or a visitor's name, remark, region and address, and the "详细资料" link that opens
// the contact's profile details. A WeChat visitor's name carries the sex icon, a visitor's remark
// the edit button that lets the user change it, an address the location pin. The list fills,
// places and hides it; a click on the link or the edit button hides it and marks it hidden.
// UI thread.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "contactviews/trees/UserInfoCard.h"

class CUserInfoTipDlg final : public QWidget {
 public:
  // showCard opens the profile card of a user id (the details link); editRemark lets the user
  // change a visitor's remark (visitor id, current remark).
  explicit CUserInfoTipDlg(std::function<void(std::int32_t)> showCard,
                           std::function<void(std::int32_t, const QString&)> editRemark = {});

  // The card's texts and picture; laid out for its kind.
  void FillContactFields(const UserInfoCard& card);
  const UserInfoCard& Card() const { return m_card; }
  // Sizes the card for its kind and shows it beside the list without activating it (see
  // PlaceCard); clears the hidden mark.
  void PlaceNear(int leftAnchor, int rightAnchor, int mode, const QPoint& pointer);
  // Set when the card hid itself for a click.
  bool IsHiddenByClick() const { return m_bHidden; }
  // The details link, in the card's coordinates.
  QRect DetailsLinkRect() const;
  // Where a visitor's sex icon, edit button and location pin stand (empty: not shown).
  VisitorCardLayout VisitorLayout() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawPerson(QPainter& dc);
  void DrawVisitor(QPainter& dc);

  void HideForClick();

  std::function<void(std::int32_t)> m_showCard;
  std::function<void(std::int32_t, const QString&)> m_editRemark;
  UserInfoCard m_card;
  bool m_bHidden = false;
  bool m_bEditHover = false;
  // From the program folder: the sex icons (male, female, unknown), the pin, the edit button's
  // two 16 x 16 frames (normal, hovered).
  QImage m_sexIcons[3];
  QImage m_pin;
  QImage m_edit;
};
