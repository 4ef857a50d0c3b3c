#include "contactviews/trees/UserInfoCard.h"

#include <QFontMetrics>

#include <algorithm>

#include "Log.h"
#include "contactviews/dialogs/GroupPromptLayout.h"

namespace {

constexpr int kWrapWidth = 180;
constexpr int kLastLineLimit = 165;
constexpr int kTextLeft = 141;
// A button or pin follows the last line on it while that line is no wider than this, else it
// starts the next line.
constexpr int kFollowLimit = 164;
constexpr int kNameRoom = 166;

// Lines of a text wrapped to the card's text width, and the extra height its last line takes
// when it is too wide for the button or pin that follows it.
struct Wrapped {
  int lines = 0;
  bool lastLineWide = false;
};

// The text wrapped character by character to the card's text width as the text width
// function measures a line (as the card's layout wraps it).
Wrapped Wrap(const QString& text, const CardTextWidth& width) {
  Wrapped wrapped;
  QString line;
  const auto close = [&] {
    ++wrapped.lines;
    wrapped.lastLineWide = width(line) > kLastLineLimit;
    line.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    i += length - 1;
    if (!line.isEmpty() && width(line + character) > kWrapWidth) close();
    line += character;
  }
  if (!line.isEmpty()) close();
  return wrapped;
}

}  // namespace

std::optional<QString> CardPresenceText(std::int32_t state, std::int32_t phoneState) {
  if (state == 2) return QStringLiteral("在线");
  if (state == 1) return QStringLiteral("离开");
  if (state == 0 && phoneState == 0) return QStringLiteral("离线");
  if (state == 0 && phoneState == 2) return QStringLiteral("手机在线");
  return std::nullopt;
}

UserInfoCard CardOf(const ContactInfo& info, const QString& previousPresence) {
  UserInfoCard card;
  card.userId = info.m_nId;
  if (info.m_bIsVisitor) {
    card.kind = info.m_nVisitorType == 1 ? 1 : 2;
    card.visitorName = card.kind == 1 ? info.m_strName : QStringLiteral("访客%1").arg(info.m_nId);
    card.remark = info.m_strDescription;
    card.region = info.Details().m_strProvince + info.Details().m_strCity;
    card.address = info.Details().m_strAddress;
    card.sex = info.m_nSex;
    return card;
  }
  card.name = info.m_strRealName;
  card.account = info.m_strAccount;
  card.nickname = info.m_strName;
  card.telephone = info.m_strTel.trimmed();
  card.mobile = info.m_strMobile.trimmed();
  const std::optional<QString> presence = CardPresenceText(info.m_nState, info.m_nPhoneState);
  if (!presence) {
    LogError(__FILE__, __LINE__, u"info->m_nState =%d  info->m_nPhoneState=%d \r\n", info.m_nState,
             info.m_nPhoneState);
  }
  card.presence = presence.value_or(previousPresence);
  return card;
}

int CardHeight(const UserInfoCard& card, const CardTextWidth& width) {
  if (card.kind == 0) return UserInfoCard::kPersonHeight;
  const Wrapped remark = Wrap(card.remark, width);
  int height = remark.lines == 0 ? 154 : 134 + 20 * remark.lines + (remark.lastLineWide ? 20 : 0);
  if (card.kind == 2) {
    const Wrapped address = Wrap(card.address, width);
    if (address.lines > 0) height += 20 * (address.lines - 1) + (address.lastLineWide ? 20 : 0);
  }
  return height;
}

int CardHeight(const UserInfoCard& card, const QFontMetrics& metrics) {
  return CardHeight(card,
                    [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

namespace {

// The rectangle of a picture of the size that follows a text's last line: on that line after
// it, or at the start of the next line when the line is too wide.
QRect FollowLastLine(const std::vector<QString>& lines, int lastTop, const QFontMetrics& metrics,
                     const QSize& size) {
  const int lastWidth = lines.empty() ? 0 : metrics.horizontalAdvance(lines.back());
  if (lastWidth > kFollowLimit) return {QPoint(kTextLeft, lastTop + 20), size};
  return {QPoint(lastWidth + kTextLeft + 2, lastTop), size};
}

}  // namespace

VisitorCardLayout LayOutVisitorCard(const UserInfoCard& card, const QFontMetrics& metrics,
                                    const QFontMetrics& nameMetrics) {
  VisitorCardLayout layout;
  if (card.kind == 0) return layout;
  if (card.kind == 1) {
    const int nameWidth = nameMetrics.horizontalAdvance(card.visitorName);
    layout.sexIcon = {nameWidth < kNameRoom ? nameWidth + kTextLeft + 1 : 307, 17, 20, 20};
  }
  const std::vector<QString> remark = WrapPromptText(card.remark, metrics, kWrapWidth);
  int y = 46;
  for (std::size_t i = 0; i < remark.size(); ++i) {
    if (i > 0) y += 20;
    layout.remarkLines.emplace_back(kTextLeft, y, kWrapWidth, 18);
  }
  layout.editButton = FollowLastLine(remark, y, metrics, QSize(16, 16));
  y = layout.editButton.y();
  layout.regionLabel = {91, y + 23, 50, 16};
  layout.region = QRect(QPoint(kTextLeft, y + 25), QPoint(321, y + 43));
  if (card.kind == 2) {
    const std::vector<QString> address = WrapPromptText(card.address, metrics, kWrapWidth);
    int slot = y + 46;
    for (std::size_t i = 0; i < address.size(); ++i, slot += 20)
      layout.addressLines.emplace_back(kTextLeft, slot + 2, kWrapWidth, 18);
    if (!address.empty())
      layout.locationPin = FollowLastLine(address, slot - 20, metrics, QSize(15, 18));
  }
  return layout;
}

QRect PlaceCard(int leftAnchor, int rightAnchor, int mode, const QPoint& pointer,
                const QSize& screen, const QSize& card) {
  int x = rightAnchor + 3;
  if (screen.width() < card.width() + rightAnchor + 11) x = leftAnchor - card.width() - 3;
  if (mode == 1) x = leftAnchor - 286;
  int y = pointer.y() - (mode == 1 ? 15 : 10);
  y = std::max(0, std::min(y, screen.height() - (card.height() + 13)));
  return {QPoint(x, y), card};
}
