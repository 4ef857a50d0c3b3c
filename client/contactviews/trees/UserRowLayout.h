#pragma once
// Where the contact list draws each part of a row: person and department rows of the tree and
// friends modes, and recent-conversation rows. Pure functions of the record, the row, the
// control's switches and the font metrics; the control paints what they return.

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <cstdint>

#include "ContactInfo.h"
#include "RecentChatRecord.h"

struct UserRowOptions {
  int drawMode = 0;  // 0 tree rows, 1 friends rows, 2 recent rows, 6 visitors (tree rows)
  int rowStyle = 0;  // 0 compact, 1 avatar rows
  bool largeAvatars = false;
  bool uniformHeights = true;
  bool ownTexts = false;
  bool signature = true;
  bool memberIcons = false;  // and a strip is set
  bool smallRing = false;    // the small ring picture is set
  bool firstLineName = false;
  bool colourTheme = false;
  int extraIndent = 0;
  int avatarOffset = 0;
};

// The geometry of a row as the tree reports it.
struct RowGeometry {
  QRect row;          // the full row
  int x0 = 0;         // the left of the item's text (with the depth's indentation)
  int textRight = 0;  // the right of the item's text
  int state = 0;      // 0 normal, 1 hot, 2 selected
  bool hasChildren = false;
  bool expanded = false;
  bool topLevel = false;
};

enum class PresenceMark { kNone, kAway, kPhone, kUnset };

// One text: where, in what colour and font, and how it is placed.
struct RowText {
  QString text;
  QRect rect;
  QColor colour;
  bool bold14 = false;  // the 14-pixel bold font (else the 12-pixel regular one)
  bool bold12 = false;  // the 12-pixel bold font
  int align = 0;        // Qt alignment flags
  bool elide = true;    // an ellipsis at the end when it does not fit
};

struct PersonRowLayout {
  int avatarSize = 0;  // A: 20, 24, 40 or 53
  QRect avatar;        // where the picture is drawn; empty for none
  bool grey = false;   // offline: the grey picture
  QRect ring;          // A x A, source x = ringSourceX
  int ringSourceX = 0;
  PresenceMark mark = PresenceMark::kNone;
  QPoint markAt;        // 16 x 16
  int memberCell = -1;  // 0 administrator, 1 master, -1 none
  QRect memberIcon;
  RowText name;
  RowText second;  // signature or location; empty text for none
};

struct DepartmentRowLayout {
  int arrowCell = 0;  // 0 expanded, 1 collapsed
  QPoint arrowAt;     // 16 x 16
  RowText text;
  QColor fill;  // invalid: the row state's fill
  QColor line;  // invalid: no line along the bottom
};

struct RecentRowLayout {
  bool moreRow = false;  // the load-more row: only `name` (the link) is drawn
  int icon = -1;         // 0 public group, 1 contact group, 2 broadcasts, 3 system, 4 check
  QRect iconRect;
  bool personAvatar = false;
  QRect avatar;
  bool grey = false;
  QRect ring;
  int ringSourceX = 0;
  PresenceMark mark = PresenceMark::kNone;
  QPoint markAt;
  RowText name;
  RowText second;
  RowText time;
  QString badge;                             // empty: no badge
  QRect badgeLeft, badgeMiddle, badgeRight;  // the three slices of the badge picture
  QRect badgeFallback;                       // filled without the picture
  RowText badgeText;
};

// The department theme of the colour-theme switch, picked by the skin folder's name.
struct DepartmentTheme {
  QColor line, department, topLevel;
};
DepartmentTheme DepartmentThemeFor(const QString& skinFolder);

// A person's presence mark in the tree rows: away, online on the phone, or unset.
PresenceMark PresenceMarkOf(const ContactInfo& info);
// Whether a tree row draws the grey avatar: offline on both, or presence unset.
bool IsShownGrey(const ContactInfo& info);
// The shake offset of an animation phase (0 to 4; others count as 0).
QPoint ShakeOffset(std::int32_t phase);
// The unread badge text: the count, "99+" above 99, empty for 0.
QString BadgeText(int count);

// A person row in tree (and visitor) or friends mode. displayText is the item's text.
PersonRowLayout LayOutPersonRow(const ContactInfo& info, const QString& displayText,
                                const RowGeometry& geometry, const UserRowOptions& options,
                                const QFontMetrics& font12);
// A department row; theme applies with the colour-theme switch.
DepartmentRowLayout LayOutDepartmentRow(const ContactInfo& info, const QString& displayText,
                                        const RowGeometry& geometry, const UserRowOptions& options,
                                        const DepartmentTheme& theme);
// A recent-conversation row, given the name and second line already resolved, the unread
// count, whether the person is known, and "now" for the time text.
struct RecentRowInput {
  const RecentChatRecord* entry = nullptr;
  QString name;
  QString second;
  int unread = 0;
  const ContactInfo* person = nullptr;  // kind 0: the person (m_nId -1 when unknown)
  std::int64_t now = 0;
};
RecentRowLayout LayOutRecentRow(const RecentRowInput& input, const QRect& row, int state,
                                const QFontMetrics& font12);
