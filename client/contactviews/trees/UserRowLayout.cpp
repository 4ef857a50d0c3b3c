/*
 * Computes rectangles, texts, colours and picture offsets for contact rows without painting
 * anything. Person rows first settle the avatar size and its left edge, from which the ring, mark
 * and text positions follow, and then take one of several text arrangements. Department rows hang
 * the arrow and text on the item's x0, while recent rows use fixed offsets on the left and measure
 * the time and badge from the row's right edge.
 */
#include "contactviews/trees/UserRowLayout.h"

#include <algorithm>

#include "TextColours.h"
#include "contactviews/trees/ListTime.h"

namespace {

const QColor kName(31, 36, 38);
const QColor kGreyText = ColorFromRef(kSecondaryTextColor);
const QColor kPlainText(13, 13, 9);
constexpr int kCentred = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int kBottom = Qt::AlignLeft | Qt::AlignBottom;

// Right and bottom are exclusive here, but QRect's two-point constructor includes both corners,
// hence the minus one: Span(65, 17, 200, 60) is 135 wide and 43 high.
QRect Span(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

RowText Text(const QString& text, const QRect& rect, const QColor& colour, int align) {
  RowText out;
  out.text = text;
  out.rect = rect;
  out.colour = colour;
  out.align = align;
  return out;
}

QString FirstLine(const QString& text) {
  const qsizetype end = text.indexOf(QLatin1Char('\n'));
  return end < 0 ? text : text.left(end);
}

// The trimmed province and city of a visitor: the city alone when both are equal.
QString VisitorLocation(const ContactInfo& info) {
  // Trimming comes before the comparison, so stray spaces cannot make equal names show twice. With
  // both fields blank the result is empty, which SideBySide takes as no second text.
  const QString province = info.Details().m_strProvince.trimmed();
  const QString city = info.Details().m_strCity.trimmed();
  return province == city ? city : province + city;
}

// Name then second text on one line: the name up to right - 40, the second text after the
// name's width plus the gap.
void SideBySide(PersonRowLayout& out, const QString& name, const QString& second, int x, int left,
                const QRect& row, const QFontMetrics& font12, const QString& gap) {
  const int right = row.x() + row.width();
  if (!second.isEmpty() && left < right - 40) {
    out.name = Text(name, Span(left, row.y(), right - 40, row.y() + row.height()), kName, kCentred);
    // x + avatarSize + 5 is the caller's left, so the second text follows the name's measured end.
    // With right 300, left 65 and a gap of 4, a name 80 wide gives 149; one 250 wide is held at
    // 260 and gives 264.
    const int start =
        std::min(right - 40, x + font12.horizontalAdvance(name) + out.avatarSize + 5) +
        font12.horizontalAdvance(gap);
    out.second =
        Text(second, Span(start, row.y(), right, row.y() + row.height()), kGreyText, kCentred);
  } else {
    out.name = Text(name, Span(left, row.y(), right, row.y() + row.height()), kName, kCentred);
  }
}

}  // namespace

// The name must directly follow a slash or backslash: "skins/Green2" matches green,
// "skins/evergreen" does not. The first match wins, in the order green, pink, purple.
DepartmentTheme DepartmentThemeFor(const QString& skinFolder) {
  const QString folder = skinFolder.toLower();
  const auto has = [&folder](const char* name) {
    return folder.contains(QLatin1Char('/') + QLatin1String(name)) ||
           folder.contains(QLatin1Char('\\') + QLatin1String(name));
  };
  if (has("green")) return {QColor(177, 194, 163), QColor(249, 251, 239), QColor(243, 246, 228)};
  if (has("pink")) return {QColor(212, 188, 192), QColor(255, 249, 251), QColor(252, 231, 238)};
  if (has("purple")) return {QColor(200, 182, 191), QColor(255, 249, 253), QColor(243, 227, 238)};
  return {QColor(196, 201, 205), QColor(238, 242, 245), QColor(232, 237, 241)};
}

PresenceMark PresenceMarkOf(const ContactInfo& info) {
  // State 1 wins whatever the phone state is. State 0 with a phone state other than 0 or 2 gets no
  // mark here, yet IsShownGrey keeps its avatar in colour.
  if (info.m_nState == 1) return PresenceMark::kAway;
  if (info.m_nState == 0 && info.m_nPhoneState == 2) return PresenceMark::kPhone;
  if (info.m_nState == -1) return PresenceMark::kUnset;
  return PresenceMark::kNone;
}

bool IsShownGrey(const ContactInfo& info) {
  return (info.m_nState == 0 && info.m_nPhoneState == 0) || info.m_nState == -1;
}

QPoint ShakeOffset(std::int32_t phase) {
  switch (phase) {
    case 1:
      return {-1, 1};
    case 2:
    case 4:
      return {0, -1};
    case 3:
      return {1, 1};
    default:
      return {0, 0};
  }
}

QString BadgeText(int count) {
  if (count == 0) return {};
  return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

PersonRowLayout LayOutPersonRow(const ContactInfo& info, const QString& displayText,
                                const RowGeometry& g, const UserRowOptions& o,
                                const QFontMetrics& font12) {
  PersonRowLayout out;
  const bool friends = o.drawMode == 1;
  const QRect& row = g.row;
  const int top = row.y();
  const int bottom = row.y() + row.height();
  const int right = row.x() + row.width();
  int a = o.largeAvatars ? 53 : 40;
  // Compact tree rows override the large-avatar switch; friends rows keep 40 or 53 in either row
  // style.
  if (!friends && o.rowStyle == 0) a = o.smallRing ? 24 : 20;
  out.avatarSize = a;
  // The avatar starts a fixed distance left of x0. A compact tree row with x0 40 and no offsets
  // gets x 20, and with a 20-pixel avatar its text starts at 20 + 20 + 5 = 45.
  int x = g.x0 + o.extraIndent + o.avatarOffset - (o.rowStyle == 1 ? 32 : (friends ? 16 : 20));
  if (!friends && o.rowStyle == 1) x += o.memberIcons ? (o.largeAvatars ? 22 : 20) : 10;
  if (!o.uniformHeights && x < 1) x = 3;
  const int y = top + (row.height() - a) / 2;
  // A person's m_nTag is the shake phase. Only the avatar, ring and mark use the shaken ax and ay;
  // the texts are placed from x and y and stay still.
  const QPoint shake = ShakeOffset(info.m_nTag);
  const int ax = x + shake.x();
  const int ay = y + shake.y();

  // Records of type 1 get no picture, ring or mark, but avatarSize stays set, so their text keeps
  // the same indentation as the other rows.
  if (info.m_nType != 1) {
    out.grey = !friends && IsShownGrey(info);
    // The picture is inset to leave the ring visible: 49 inside 53, 38 inside 40, 22 inside 24. At
    // size 20 it fills the whole square.
    if (a == 53) {
      out.avatar = QRect(ax + 2, ay + 2, 49, 49);
    } else if (a == 40 || a == 24) {
      out.avatar = QRect(ax + 1, ay + 1, a - 2, a - 2);
    } else {
      out.avatar = QRect(ax, ay, a, a);
    }
    out.ring = QRect(ax, ay, a, a);
    out.ringSourceX = g.state * a;
  }
  if (!friends && !info.m_bIsVisitor && info.m_nType != 1) {
    out.mark = PresenceMarkOf(info);
    // Puts the 16-pixel mark in the avatar's lower right corner: offset 37 for size 53, 24 for
    // size 40. Small avatars push it out one pixel more, so size 20 gives 5 instead of 4.
    out.markAt = QPoint(ax + a - 16, ay + a - 16) + (a < 40 ? QPoint(1, 1) : QPoint());
    if (out.mark == PresenceMark::kPhone && a == 53) out.markAt.ry() -= 2;
  }
  if (!friends && o.memberIcons && (info.m_nMemberLevel == 1 || info.m_nMemberLevel == 2)) {
    out.memberCell = info.m_nMemberLevel == 1 ? 1 : 0;
    if (g.topLevel) {
      out.memberIcon = QRect(g.x0 + o.extraIndent - 22, top + (row.height() - 15) / 2, 14, 15);
    } else {
      const int w = o.largeAvatars ? 20 : 16;
      const int h = o.largeAvatars ? 22 : 18;
      // Subtracting the height rather than the width puts the icon's right edge at x0 +
      // extraIndent - 13 in both sizes: -29 + 16 and -33 + 20.
      out.memberIcon = QRect(g.x0 + o.extraIndent - 11 - h, top + (row.height() - h) / 2, w, h);
    }
  }

  const int left = x + a + 5;
  const QString name = o.firstLineName ? FirstLine(displayText) : info.m_strName;
  if (!o.ownTexts) {
    const QColor colour = friends ? kName : kPlainText;
    // The right edge takes the same indent and avatar offset as the left one, so the text area
    // moves with the avatar. The text is not shortened when it does not fit.
    out.name =
        Text(displayText, Span(left, top, g.textRight + o.extraIndent + o.avatarOffset + 5, bottom),
             colour, kCentred);
    out.name.elide = false;
    return out;
  }
  if (!o.signature) {
    out.name =
        Text(displayText, Span(left, top, right, bottom), friends ? kPlainText : kName, kCentred);
    return out;
  }
  QString shownName = friends ? info.m_strName : name;
  QString second = info.m_strDescription;
  if (!friends && info.m_bIsVisitor) {
    // A visitor's description moves into the name, which frees the second text for the location.
    // The two-argument arg() replaces both places in one pass, so a "%2" typed in the description
    // is left as it is.
    shownName = info.m_strDescription.isEmpty()
                    ? name
                    : QStringLiteral("%1(%2)").arg(info.m_strDescription, name);
    second = VisitorLocation(info);
  }
  if (o.largeAvatars) {
    // Both lines hang on the avatar's top y rather than the row's: the name starts 8 pixels below
    // it (4 for visitors), and the second text ends 8 pixels above the avatar's bottom.
    out.name =
        Text(shownName, Span(left, (!friends && info.m_bIsVisitor ? y + 4 : y + 8), right, bottom),
             kName, kTop);
    out.name.bold14 = true;
    out.second = Text(second, Span(left, top, right, y + a - 8), kGreyText, kBottom);
    return out;
  }
  SideBySide(out, shownName, second, x, left, row, font12,
             friends ? QStringLiteral("  ") : QStringLiteral(" "));
  return out;
}

DepartmentRowLayout LayOutDepartmentRow(const ContactInfo& info, const QString& displayText,
                                        const RowGeometry& g, const UserRowOptions& o,
                                        const DepartmentTheme& theme) {
  DepartmentRowLayout out;
  const QRect& row = g.row;
  const int top = row.y();
  const int bottom = row.y() + row.height();
  // A department without child items has no expansion state in the tree, so its arrow follows the
  // record's m_bListMark.
  const bool expanded = g.hasChildren ? g.expanded : info.m_bListMark != 0;
  out.arrowCell = expanded ? 0 : 1;
  out.arrowAt = QPoint(g.x0 + o.extraIndent - 19, top + (row.height() - 16) / 2);
  // In a department record a tag of 1 blanks the text, while the arrow and the text's rectangle
  // stay in place.
  const QString text = info.m_nTag == 1 ? QString() : displayText;
  const int left = g.x0 + o.extraIndent;
  if (o.ownTexts) {
    out.text = Text(text, Span(left, top, row.x() + row.width(), bottom), kName, kCentred);
  } else {
    out.text = Text(text, Span(left, top, g.textRight + o.extraIndent, bottom), kName, kCentred);
    out.text.elide = false;
  }
  out.text.bold12 = o.colourTheme && g.topLevel;
  if (o.colourTheme) {
    // The theme fills rows in the normal state only; hot and selected rows keep an invalid fill
    // and so show their state's own. The top-level line is set in every state.
    if (g.state == 0) out.fill = g.topLevel ? theme.topLevel : theme.department;
    if (g.topLevel) out.line = theme.line;
  }
  return out;
}

RecentRowLayout LayOutRecentRow(const RecentRowInput& input, const QRect& row, int state,
                                const QFontMetrics& font12) {
  RecentRowLayout out;
  const int top = row.y();
  const int bottom = row.y() + row.height();
  const int right = row.x() + row.width();
  // The entry must be set, since it is read at once; person may be null, and then no avatar, ring
  // or mark is laid out.
  const RecentChatRecord& entry = *input.entry;
  if (entry.m_nType == kRecentMoreRow) {
    out.moreRow = true;
    out.name = Text(QStringLiteral("加载更多>>"), Span(row.x(), top + 15, right - 8, bottom),
                    QColor(), Qt::AlignRight | Qt::AlignTop);
    return out;
  }
  switch (entry.m_nType) {
    case 0:
      out.personAvatar = true;
      break;
    case 1:
      out.icon = 1;
      break;
    case 2:
      out.icon = 0;
      break;
    case 3:
      out.icon = 2;
      break;
    case 4:
      out.icon = 3;
      break;
    default:
      // A kind that matches nothing here leaves icon at -1, so the row gets its texts but no icon
      // rectangle.
      if (entry.m_nType == 5 || IsGroupVerifyKind(entry.m_nType)) out.icon = 4;
  }
  if (out.icon >= 0) out.iconRect = QRect(8, top + 7, 53, 53);
  if (out.personAvatar && input.person) {
    const ContactInfo& person = *input.person;
    out.avatar = QRect(10, top + 9, 49, 49);
    out.ring = QRect(8, top + 7, 53, 53);
    out.ringSourceX = state * 53;
    // Differs from the tree rows: state -1 alone does not grey the avatar here, and below any
    // non-zero phone state with state 0 earns the phone mark.
    out.grey = person.m_nId == -1 || (person.m_nState == 0 && person.m_nPhoneState == 0);
    if (person.m_nId != -1 && !person.m_bIsVisitor) {
      if (person.m_nState == 1) {
        out.mark = PresenceMark::kAway;
        out.markAt = QPoint(45, top + 44);
      } else if (person.m_nState == 0 && person.m_nPhoneState != 0) {
        out.mark = PresenceMark::kPhone;
        out.markAt = QPoint(45, top + 42);
      }
    }
  }
  out.name = Text(input.name, Span(65, top + 17, right - 100, bottom), kName, kTop);
  out.name.bold14 = true;
  out.second = Text(input.second, Span(65, top + 20, right - 60, bottom - 17), kGreyText, kBottom);
  out.time = Text(FormatListTime(entry.m_nLastTime, input.now),
                  Span(right - 110, top + 17, right - 18, bottom), kGreyText,
                  Qt::AlignRight | Qt::AlignTop);
  out.badge = BadgeText(input.unread);
  if (!out.badge.isEmpty()) {
    const int w = font12.horizontalAdvance(out.badge);
    const int b = bottom - 32;
    out.badgeLeft = QRect(right - w - 30, b, 10, 18);
    // The slices meet edge to edge: a text 14 wide gives 10 + 6 + 10 = 26 pixels, the width of
    // badgeFallback. Below 8 the middle would turn negative, so it is held at 0.
    out.badgeMiddle = QRect(right - w - 20, b, std::max(0, w - 8), 18);
    out.badgeRight = QRect(right - 28, b, 10, 18);
    // Without the picture the badge fills the place of its three slices.
    out.badgeFallback = Span(right - w - 30, b, right - 18, b + 18);
    out.badgeText = Text(out.badge, Span(right - 100, top + 8, right - 23, bottom - 17), Qt::white,
                         Qt::AlignRight | Qt::AlignBottom);
    out.badgeText.elide = false;
  }
  return out;
}
