#pragma once
// What the hover card of a contact list shows of a contact, and where it stands: the card's
// texts taken from the contact's record (a colleague's account, name, nickname, telephone,
// mobile and presence; a visitor's WeChat name or number, remark, region and address), its
// height for those texts, and its place beside the list on the screen. UI thread.

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ContactInfo.h"

class QFontMetrics;

struct UserInfoCard {
  static constexpr int kPersonWidth = 290;
  static constexpr int kVisitorWidth = 330;
  static constexpr int kPersonHeight = 174;

  int kind = 0;  // 0 person, 1 WeChat visitor, 2 other visitor
  std::int32_t userId = 0;
  // Person.
  QString account;
  QString name;  // the full name
  QString nickname;
  QString telephone;
  QString mobile;
  QString presence;
  QImage avatar;  // 60 x 60
  // Visitor.
  QString visitorName;  // the WeChat name, or "访客n"
  QString remark;
  QString region;
  QString address;
  int sex = 0;  // 1 male, 2 female, other unknown

  int Width() const { return kind == 0 ? kPersonWidth : kVisitorWidth; }
};

// "在线", "离开", "离线" or "手机在线" for a presence pair; nothing for a pair that fits none.
std::optional<QString> CardPresenceText(std::int32_t state, std::int32_t phoneState);

// The card of a record; a presence pair that fits no text is logged and the previous text kept.
UserInfoCard CardOf(const ContactInfo& info, const QString& previousPresence);

// The card's height: 174 for a person; a visitor's grows with the lines of its remark and (kind
// 2) its address wrapped to 180 pixels.
// The remark and the address are wrapped character by character, as the text width function
// measures a line (the card's font in the window).
using CardTextWidth = std::function<int(const QString& text)>;
int CardHeight(const UserInfoCard& card, const CardTextWidth& width);
int CardHeight(const UserInfoCard& card, const QFontMetrics& metrics);

// Where a visitor's card draws what follows its texts: the sex icon beside a WeChat name, the
// remark's lines with the edit button after the last one, the region below them, the
// address's lines (other visitors) with the location pin after the last one. An empty
// rectangle is a part the card does not show.
struct VisitorCardLayout {
  QRect sexIcon;  // 20 x 20, WeChat visitors only
  std::vector<QRect> remarkLines;
  QRect editButton;  // 16 x 16
  QRect regionLabel;
  QRect region;
  std::vector<QRect> addressLines;
  QRect locationPin;  // 15 x 18, when there is an address
};
VisitorCardLayout LayOutVisitorCard(const UserInfoCard& card, const QFontMetrics& metrics,
                                    const QFontMetrics& nameMetrics);

// The card's place: right of the list (right anchor + 3) unless it would leave the screen, then
// left of it; mode 1 left of the left anchor by 286. Its top 10 (mode 1: 15) pixels above the
// pointer, kept on the screen.
QRect PlaceCard(int leftAnchor, int rightAnchor, int mode, const QPoint& pointer,
                const QSize& screen, const QSize& card);
