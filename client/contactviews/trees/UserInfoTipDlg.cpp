#include "contactviews/trees/UserInfoTipDlg.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "Colorref.h"
#include "RoleColours.h"
#include "SharedFonts.h"
#include "contactviews/dialogs/GroupPromptLayout.h"

namespace {

constexpr int kTextWidth = 180;
const QColor kCaption(107, 125, 139);
const QColor kValue(6, 36, 60);
const QColor kNameValue(8, 36, 58);
const QColor kGrey(137, 137, 137);
const QColor kPresenceFrame(152, 152, 152);
const QColor kPresence(34, 35, 37);
const QColor kBorder(196, 209, 222);

QFont CardFont(bool bold) {
  return MakeSkinFont(12, bold ? 600 : 400, false, QStringLiteral("宋体"));
}

// One line of text, cut with an ellipsis at the rectangle's width.
void DrawLine(QPainter& dc, const QRect& rect, const QString& text, const QColor& colour) {
  dc.setPen(colour);
  dc.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              dc.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

// "caption" then "value" in their two colours on one line; the value in the bold font when
// asked.
void DrawLabel(QPainter& dc, const QRect& rect, const QString& caption, const QString& value,
               bool boldValue = false) {
  dc.setFont(CardFont(false));
  DrawLine(dc, rect, caption, kCaption);
  const int indent = dc.fontMetrics().horizontalAdvance(caption);
  dc.setFont(CardFont(boldValue));
  DrawLine(dc, rect.adjusted(indent, 0, 0, 0), value, boldValue ? kNameValue : kValue);
}

}  // namespace

CUserInfoTipDlg::CUserInfoTipDlg(std::function<void(std::int32_t)> showCard)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_showCard(std::move(showCard)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  resize(UserInfoCard::kPersonWidth, UserInfoCard::kPersonHeight);
}

void CUserInfoTipDlg::FillContactFields(const UserInfoCard& card) {
  m_card = card;
  update();
}

QRect CUserInfoTipDlg::DetailsLinkRect() const {
  if (m_card.kind == 0) return {222, 149, 70, 16};
  return {width() - 67, height() - 25, 70, 16};
}

void CUserInfoTipDlg::PlaceNear(int leftAnchor, int rightAnchor, int mode, const QPoint& pointer) {
  const QSize size(m_card.Width(), CardHeight(m_card, QFontMetrics(CardFont(false))));
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QSize area = screen ? screen->geometry().size() : QSize(1920, 1080);
  setGeometry(PlaceCard(leftAnchor, rightAnchor, mode, pointer, area, size));
  show();
  raise();
  m_bHidden = false;
}

void CUserInfoTipDlg::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  dc.setPen(kBorder);
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
  if (m_card.kind == 0)
    DrawPerson(dc);
  else
    DrawVisitor(dc);
  dc.setFont(CardFont(false));
  DrawLine(dc, DetailsLinkRect(), QStringLiteral("详细资料"), ColorFromRef(LinkColour()));
}

void CUserInfoTipDlg::DrawPerson(QPainter& dc) {
  if (!m_card.avatar.isNull()) {
    dc.drawImage(QRect(21, 21, 60, 60), m_card.avatar);
  }
  DrawLabel(dc, {91, 20, 186, 16}, QStringLiteral("帐号："), m_card.account);
  DrawLabel(dc, {91, 42, 186, 16}, QStringLiteral("姓名："), m_card.name, true);
  DrawLabel(dc, {91, 64, 186, 16}, QStringLiteral("昵称："), m_card.nickname);
  DrawLabel(dc, {91, 86, 186, 16}, QStringLiteral("电话："), m_card.telephone);
  DrawLabel(dc, {91, 108, 186, 16}, QStringLiteral("手机："), m_card.mobile);
  // "当前状态  [presence]" with the brackets in grey.
  dc.setFont(CardFont(false));
  const QFontMetrics metrics = dc.fontMetrics();
  const QString head = QStringLiteral("当前状态  [");
  QRect line(20, 149, 207, 16);
  DrawLine(dc, line, head, kPresenceFrame);
  line.setLeft(line.left() + metrics.horizontalAdvance(head));
  DrawLine(dc, line, m_card.presence, kPresence);
  line.setLeft(line.left() + metrics.horizontalAdvance(m_card.presence));
  DrawLine(dc, line, QStringLiteral("]"), kPresenceFrame);
}

void CUserInfoTipDlg::DrawVisitor(QPainter& dc) {
  dc.setFont(CardFont(true));
  if (m_card.kind == 1) {
    dc.setFont(CardFont(false));
    DrawLine(dc, {91, 21, 50, 16}, QStringLiteral("微信名："), kGrey);
    dc.setFont(CardFont(true));
    DrawLine(dc, QRect(QPoint(141, 23), QPoint(306, 41)), m_card.visitorName, kNameValue);
  } else {
    DrawLine(dc, QRect(QPoint(91, 21), QPoint(width() - 10, 41)), m_card.visitorName,
             kNameValue);
  }
  dc.setFont(CardFont(false));
  const QFontMetrics metrics = dc.fontMetrics();
  DrawLine(dc, {91, 44, 50, 16}, QStringLiteral("备  注："), kGrey);
  int y = 46;
  const std::vector<QString> remark = WrapPromptText(m_card.remark, metrics, kTextWidth);
  for (std::size_t i = 0; i < remark.size(); ++i) {
    if (i > 0) y += 20;
    DrawLine(dc, {141, y, kTextWidth, 18}, remark[i], kValue);
  }
  DrawLine(dc, {91, y + 23, 50, 16}, QStringLiteral("地  区："), kGrey);
  DrawLine(dc, QRect(QPoint(141, y + 25), QPoint(321, y + 43)), m_card.region, kValue);
  if (m_card.kind == 2) {
    int slot = y + 46;
    for (const QString& line : WrapPromptText(m_card.address, metrics, kTextWidth)) {
      DrawLine(dc, {141, slot + 2, kTextWidth, 18}, line, kValue);
      slot += 20;
    }
  }
}

void CUserInfoTipDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton ||
      !DetailsLinkRect().contains(event->position().toPoint())) {
    return;
  }
  hide();
  m_bHidden = true;
  if (m_showCard) m_showCard(m_card.userId);
}

void CUserInfoTipDlg::mouseMoveEvent(QMouseEvent* event) {
  setCursor(DetailsLinkRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                     : Qt::ArrowCursor);
}
