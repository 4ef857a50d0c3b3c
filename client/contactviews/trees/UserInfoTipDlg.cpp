/*
 * Paints one contact's card in a tool-tip window and turns clicks on its two active spots into
 * callbacks. The owner calls FillContactFields first and PlaceNear after it, because the window's
 * size is computed from the stored texts. Painting, hit testing and partial repaints take the link
 * and the edit button from the same two methods, DetailsLinkRect and VisitorLayout, so a spot
 * reacts exactly where it is drawn. A click hides the card and sets the hidden mark before the
 * callback runs.
 */
#include "contactviews/trees/UserInfoTipDlg.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "AppPaths.h"
#include "Colorref.h"
#include "RoleColours.h"
#include "RoundPicture.h"
#include "SharedFonts.h"
#include "TextColours.h"
#include "contactviews/dialogs/GroupPromptLayout.h"

namespace {

// Must equal the wrap width in UserInfoCard.cpp: DrawVisitor wraps the texts again and indexes the
// layout's rectangles by line, so another width could yield more lines than rectangles.
constexpr int kTextWidth = 180;
// Captions, the visitor's labels and the presence line's frame are secondary text, in the grey
// that every window uses for it (readable at 4.5:1 on the card's white).
const QColor kCaption = ColorFromRef(kSecondaryTextColor);
const QColor kValue(6, 36, 60);
const QColor kNameValue(8, 36, 58);
const QColor kPresence(34, 35, 37);
const QColor kBorder(196, 209, 222);

// The regular face measures the wrapped texts and the bold one the visitor's name. Sizing, layout
// and painting all take their font from here, which keeps the measured widths equal to the drawn
// ones.
QFont CardFont(bool bold) {
  return MakeSkinFont(12, bold ? 600 : 400, false, QStringLiteral("宋体"));
}

// One line of text, cut with an ellipsis at the rectangle's width.
void DrawLine(QPainter& dc, const QRect& rect, const QString& text, const QColor& colour) {
  // The text is measured with the painter's current font, so the caller sets the font before
  // calling.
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
  // Measured while the regular font is still set; after the switch to bold the caption would
  // measure differently and the value would start at the wrong place.
  const int indent = dc.fontMetrics().horizontalAdvance(caption);
  dc.setFont(CardFont(boldValue));
  DrawLine(dc, rect.adjusted(indent, 0, 0, 0), value, boldValue ? kNameValue : kValue);
}

// A file that can't be loaded gives a null image; the drawing code tests for that and leaves the
// picture out.
QImage OtherPicture(const char* name) {
  return QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + QLatin1String(name)));
}

}  // namespace

CUserInfoTipDlg::CUserInfoTipDlg(std::function<void(std::int32_t)> showCard,
                                 std::function<void(std::int32_t, const QString&)> editRemark)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint),
      m_showCard(std::move(showCard)),
      m_editRemark(std::move(editRemark)),
      m_sexIcons{OtherPicture("boy.png"), OtherPicture("girl.png"), OtherPicture("unknow.png")},
      m_pin(OtherPicture("visitor_location.png")),
      m_edit(OtherPicture("edit.png")) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Without tracking Qt reports moves only while a button is held, and neither the hover frame nor
  // the hand cursor would follow the pointer.
  setMouseTracking(true);
  resize(UserInfoCard::kPersonWidth, UserInfoCard::kPersonHeight);
}

// Computed anew from m_card at each call, so there is no stored layout to refresh when the fields
// change. For a person every rectangle is empty.
VisitorCardLayout CUserInfoTipDlg::VisitorLayout() const {
  return LayOutVisitorCard(m_card, QFontMetrics(CardFont(false)), QFontMetrics(CardFont(true)));
}

// Stores a copy and asks for a repaint; the window keeps its old size until PlaceNear is called.
void CUserInfoTipDlg::FillContactFields(const UserInfoCard& card) {
  m_card = card;
  update();
}

// A person's link has a fixed place, a visitor's hangs on the bottom right corner and so moves
// down as the remark and address grow: at 330 x 154 it starts at (263, 129). This relies on the
// size PlaceNear has set.
QRect CUserInfoTipDlg::DetailsLinkRect() const {
  if (m_card.kind == 0) return {222, 149, 70, 16};
  return {width() - 67, height() - 25, 70, 16};
}

// With a right anchor of 300, a 290 wide card and a 1920 wide screen the card starts at x = 303.
// With a right anchor of 1700 it would need 2001 pixels, so it goes to the left anchor minus 293.
void CUserInfoTipDlg::PlaceNear(int leftAnchor, int rightAnchor, int mode, const QPoint& pointer) {
  const QSize size(m_card.Width(), CardHeight(m_card, QFontMetrics(CardFont(false))));
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  // The pointer may lie on no screen, and there may be no primary screen either; a fixed size then
  // stands in, so PlaceCard still has bounds to work with.
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QSize area = screen ? screen->geometry().size() : QSize(1920, 1080);
  setGeometry(PlaceCard(leftAnchor, rightAnchor, mode, pointer, area, size));
  show();
  raise();
  // The mark describes one showing only, so a new showing starts without it.
  m_bHidden = false;
}

void CUserInfoTipDlg::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  dc.setPen(kBorder);
  // A one pixel pen draws the right and bottom edges just past the rectangle, so it is made one
  // pixel smaller to keep them inside the window.
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
  // The contact's picture, round as everywhere else.
  DrawRoundPicture(&dc, QRect(21, 21, 60, 60), m_card.avatar);
  if (m_card.kind == 0)
    DrawPerson(dc);
  else
    DrawVisitor(dc);
  if (DetailsLinkRect().isEmpty()) return;
  dc.setFont(CardFont(false));
  DrawLine(dc, DetailsLinkRect(), QStringLiteral("详细资料"), ColorFromRef(LinkColour()));
}

void CUserInfoTipDlg::DrawPerson(QPainter& dc) {
  DrawLabel(dc, {91, 20, 186, 16}, QStringLiteral("帐号："), m_card.account);
  DrawLabel(dc, {91, 42, 186, 16}, QStringLiteral("姓名："), m_card.name, true);
  DrawLabel(dc, {91, 64, 186, 16}, QStringLiteral("昵称："), m_card.nickname);
  DrawLabel(dc, {91, 86, 186, 16}, QStringLiteral("电话："), m_card.telephone);
  DrawLabel(dc, {91, 108, 186, 16}, QStringLiteral("手机："), m_card.mobile);
  // "当前状态  [presence]" with the brackets in grey.
  dc.setFont(CardFont(false));
  const QFontMetrics metrics = dc.fontMetrics();
  const QString head = QStringLiteral("当前状态  [");
  // The three pieces share one line: after each, the left edge moves on by the width of the piece
  // while the right edge stays, so a long presence text is cut in the room that is left.
  QRect line(20, 149, 207, 16);
  DrawLine(dc, line, head, kCaption);
  line.setLeft(line.left() + metrics.horizontalAdvance(head));
  DrawLine(dc, line, m_card.presence, kPresence);
  line.setLeft(line.left() + metrics.horizontalAdvance(m_card.presence));
  DrawLine(dc, line, QStringLiteral("]"), kCaption);
}

void CUserInfoTipDlg::DrawVisitor(QPainter& dc) {
  const VisitorCardLayout layout = VisitorLayout();
  if (m_card.kind == 1) {
    dc.setFont(CardFont(false));
    DrawLine(dc, {91, 21, 50, 16}, QStringLiteral("微信名："), kCaption);
    dc.setFont(CardFont(true));
    DrawLine(dc, QRect(QPoint(141, 23), QPoint(306, 41)), m_card.visitorName, kNameValue);
    // 1 takes the first icon, 2 the second, and every other value the one for unknown.
    const QImage& sex = m_sexIcons[m_card.sex == 1 ? 0 : m_card.sex == 2 ? 1 : 2];
    if (!sex.isNull()) dc.drawImage(layout.sexIcon, sex);
  } else {
    dc.setFont(CardFont(true));
    DrawLine(dc, QRect(QPoint(91, 21), QPoint(width() - 10, 41)), m_card.visitorName, kNameValue);
  }
  dc.setFont(CardFont(false));
  const QFontMetrics metrics = dc.fontMetrics();
  DrawLine(dc, {91, 44, 50, 16}, QStringLiteral("备  注："), kCaption);
  // The same text, font and width as in the layout give the same number of lines, which is what
  // makes remarkLines[i] valid for each i.
  const std::vector<QString> remark = WrapPromptText(m_card.remark, metrics, kTextWidth);
  for (std::size_t i = 0; i < remark.size(); ++i)
    DrawLine(dc, layout.remarkLines[i], remark[i], kValue);
  if (!m_edit.isNull() && !layout.editButton.isEmpty())
    dc.drawImage(layout.editButton, m_edit, QRect(m_bEditHover ? 16 : 0, 0, 16, 16));
  DrawLine(dc, layout.regionLabel, QStringLiteral("地  区："), kCaption);
  DrawLine(dc, layout.region, m_card.region, kValue);
  const std::vector<QString> address = WrapPromptText(m_card.address, metrics, kTextWidth);
  // Bounded by the layout's lines: a WeChat visitor has none, so its address isn't drawn even when
  // the field is filled.
  for (std::size_t i = 0; i < layout.addressLines.size(); ++i)
    DrawLine(dc, layout.addressLines[i], address[i], kValue);
  if (!layout.locationPin.isEmpty() && !m_pin.isNull()) dc.drawImage(layout.locationPin, m_pin);
}

void CUserInfoTipDlg::HideForClick() {
  hide();
  m_bHidden = true;
  // The hidden window may get no further move to clear this, and the next showing would begin with
  // the hovered frame.
  m_bEditHover = false;
}

// The link is tested before the edit button, and a press elsewhere goes to the base class. The
// card is hidden before a callback runs, so it doesn't stand over whatever the callback opens.
void CUserInfoTipDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && DetailsLinkRect().contains(at)) {
    HideForClick();
    if (m_showCard) m_showCard(m_card.userId);
    return;
  }
  if (event->button() == Qt::LeftButton && m_card.kind != 0 &&
      VisitorLayout().editButton.contains(at)) {
    HideForClick();
    // The card's fields may change while the entry dialog runs: it works on a copy.
    const UserInfoCard card = m_card;
    if (m_editRemark) m_editRemark(card.userId, card.remark);
    return;
  }
  QWidget::mousePressEvent(event);
}

void CUserInfoTipDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool overEdit = m_card.kind != 0 && VisitorLayout().editButton.contains(at);
  // Only a change of state repaints, and only the button's 16 x 16 pixels, not the card on each
  // move.
  if (overEdit != m_bEditHover) {
    m_bEditHover = overEdit;
    update(VisitorLayout().editButton);
  }
  setCursor(DetailsLinkRect().contains(at) || overEdit ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// No move event arrives once the pointer is outside, so the hovered frame is taken back here.
void CUserInfoTipDlg::leaveEvent(QEvent*) {
  if (!m_bEditHover) return;
  m_bEditHover = false;
  update(VisitorLayout().editButton);
}
