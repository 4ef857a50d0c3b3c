#pragma once
// The hover card of a contact list: a frameless window beside the list, shown without taking
// the focus, with a colleague's account, name, nickname, telephone, mobile, presence and
// picture, or a visitor's name, remark, region and address, and the "详细资料" link that opens
// the contact's profile card. The list fills, places and hides it; a click on the link hides
// it and marks it hidden. UI thread.

#include <QWidget>

#include <cstdint>
#include <functional>

#include "contactviews/trees/UserInfoCard.h"

class CUserInfoTipDlg final : public QWidget {
 public:
  // showCard opens the profile card of a user id (the details link).
  explicit CUserInfoTipDlg(std::function<void(std::int32_t)> showCard);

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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void DrawPerson(QPainter& dc);
  void DrawVisitor(QPainter& dc);

  std::function<void(std::int32_t)> m_showCard;
  UserInfoCard m_card;
  bool m_bHidden = false;
};
