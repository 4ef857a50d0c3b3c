/*
 * Shows a text as a link, follows the mouse over it and opens its address through Open. The first
 * move over the control sets m_bOverControl and starts a timer, and OnTimer clears the flag once
 * the cursor has gone. That flag picks the colour and can turn on the underline in paintEvent. A
 * left press sends WM_COMMAND to a parent that is a CWnd.
 */
#include "HyperLink.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ShellHelpers.h"

CHyperLink::CHyperLink(QWidget* parent) : CWnd(parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  MakeFonts();
}

CHyperLink::~CHyperLink() {
  KillTimer(kHoverTimer);
}

void CHyperLink::SubclassStatic(const QString& text, const QRect& rect, unsigned style) {
  m_style = style | SS_NOTIFY;
  m_strText = text;
  // Text and address stand in for each other when one is empty. An address set earlier through
  // SetURL is kept.
  if (m_strURL.isEmpty()) m_strURL = m_strText;
  if (m_strText.isEmpty()) m_strText = m_strURL;
  setGeometry(rect);
  // This must come before SizeToText, which measures with the underlined font; the widget's font
  // may have changed since the constructor ran.
  MakeFonts();
  SizeToText();
  setToolTip(m_strURL);
  update();
}

void CHyperLink::SetURL(const QString& url) {
  m_strURL = url;
  setToolTip(m_strURL);
}

void CHyperLink::SetUnderline(int underline) {
  m_nUnderline = underline;
  update();
}

bool CHyperLink::IsUnderlined() const {
  // 1 underlines at all times, -1 while the mouse is over the link, and other values not at all.
  return m_nUnderline == 1 || (m_nUnderline == -1 && m_bOverControl);
}

void CHyperLink::SetVisited(bool visited) {
  m_bVisited = visited;
  update();
}

QColor CHyperLink::TextColor() const {
  if (m_bOverControl) return m_crHoverColour;
  return m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

bool CHyperLink::Open() {
  if (!OpenWebUrl(m_strURL)) return false;
  SetVisited(true);
  return true;
}

void CHyperLink::MakeFonts() {
  // A font set on this widget wins; otherwise the application's font is used, even if the parent
  // has another.
  m_font = testAttribute(Qt::WA_SetFont) ? font() : QApplication::font();
  m_underlineFont = m_font;
  m_underlineFont.setUnderline(true);
}

void CHyperLink::SizeToText() {
  if (!m_bAdjustToFit) return;
  const QFontMetrics metrics(m_underlineFont);
  const QSize extent(metrics.horizontalAdvance(m_strText), metrics.height());
  setGeometry(FitLinkToText(geometry(), extent, contentsMargins(), m_style));
}

void CHyperLink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(m_font);
  painter.setPen(TextColor());
  Qt::Alignment align = Qt::AlignLeft;
  if (m_style & SS_CENTER) {
    align = Qt::AlignHCenter;
  } else if (m_style & SS_RIGHT) {
    align = Qt::AlignRight;
  }
  align |= (m_style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
  QRect drawn;
  painter.drawText(contentsRect(), static_cast<int>(align) | Qt::TextSingleLine, m_strText, &drawn);
  if (!IsUnderlined()) return;
  // The underline is drawn here rather than by the font: a font may put it below the text's
  // height, outside a link sized to its text.
  const QFontMetrics metrics(m_underlineFont);
  // With the text at row 0, an ascent of 11 and an underline position of 1, y is 12; in a link 12
  // pixels high the last row is 11, so the line moves up to 11.
  const int y = std::min(drawn.top() + metrics.ascent() + std::max(metrics.underlinePos(), 1),
                         contentsRect().bottom());
  painter.fillRect(QRect(drawn.left(), y, drawn.width(), std::max(metrics.lineWidth(), 1)),
                   TextColor());
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bOverControl) {
    m_bOverControl = true;
    update();
    // Started once per hover, since m_bOverControl stays set until OnTimer finds the cursor
    // outside.
    SetTimer(kHoverTimer, 100);
  }
  CWnd::mouseMoveEvent(event);
}

void CHyperLink::OnTimer(UINT_PTR id) {
  if (id != kHoverTimer) {
    CWnd::OnTimer(id);
    return;
  }
  if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
  m_bOverControl = false;
  KillTimer(kHoverTimer);
  update(rect().adjusted(0, 0, 0, 10));
  if (parentWidget()) parentWidget()->update(geometry());
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
  auto* parent = dynamic_cast<CWnd*>(parentWidget());
  if (event->button() == Qt::LeftButton && parent) {
    // As in Win32, the low 16 bits carry the control's id and the next 16 the notification code.
    const WPARAM wParam = static_cast<WPARAM>(m_nCtrlId & 0xFFFF) | (WPARAM{STN_CLICKED} << 16);
    parent->SendMessage(WM_COMMAND, wParam, static_cast<LPARAM>(GetSafeHwnd()));
  }
  CWnd::mousePressEvent(event);
}
