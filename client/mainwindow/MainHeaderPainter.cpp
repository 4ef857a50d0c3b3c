/*
 * Paints the main window's background and header texts, and places the elements that must follow
 * those texts. Positions depend on measured text widths, so they are worked out while painting,
 * and an element is moved only when its place changes. SetSkin supplies the picture and text
 * colour, and ResetForPanel the name's font, so both belong before the drawing. The search box
 * takes its colour from the background once that has been painted.
 */
#include "MainHeaderPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

#include "ContactInfo.h"
#include "ExControl.h"
#include "MainPanelElements.h"
#include "MainWindowLayout.h"
#include "OrgLogo.h"
#include "RestrictionState.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinFiles.h"
#include "TextHelpers.h"

CMainHeaderPainter::CMainHeaderPainter(QWidget& window, std::function<CExControl&(int)> element,
                                       std::function<QWidget*()> searchBox)
    : m_window(window), m_element(std::move(element)), m_searchBox(std::move(searchBox)) {}

void CMainHeaderPainter::SetSkin(QImage* background, COLORREF mainText) {
  m_pBackground = background;
  m_clrMainText = mainText;
}

void CMainHeaderPainter::ResetForPanel() {
  m_nameFont = MakeSkinFont(18, 600, false, QStringLiteral("宋体"));
  // Zero stands for "not picked yet" and makes the next suitable background paint pick the colour
  // again.
  m_clrSearchBox = 0;
}

void CMainHeaderPainter::DrawBackground(QPainter* dc) {
  // Without a picture the window gets a plain skin colour, and the search box's colour is not
  // picked.
  if (!m_pBackground || m_pBackground->isNull()) {
    dc->fillRect(m_window.rect(), ColorFromRef(g_skinColors.qcolor[1]));
    return;
  }
  const int bw = BackgroundLayoutWidth(g_strSkinFolder, m_pBackground->width());
  for (const BackgroundPiece& piece :
       MainBackgroundPieces(m_window.width(), m_window.height(), bw)) {
    if (piece.target.isValid()) dc->drawImage(piece.target, *m_pBackground, piece.source);
  }
  // The device type is checked first because the cast to QImage is valid only when the painter
  // draws on an image.
  if (m_clrSearchBox == 0 && dc->device() && dc->device()->devType() == QInternal::Image)
    PickSearchBoxColor(*static_cast<const QImage*>(dc->device()), dc->transform());
}

void CMainHeaderPainter::PickSearchBoxColor(const QImage& painted, const QTransform& onto) {
  // The picture may hold only a part of the window (a paint of that part): a paint that leaves
  // the sample out lets a later one pick it.
  const QPoint sample = onto.map(QPoint(50, 135));
  if (!painted.rect().contains(sample)) return;
  m_clrSearchBox = RefFromColor(painted.pixelColor(sample));
  if (!m_searchBox()) return;
  QPalette palette = m_searchBox()->palette();
  palette.setColor(QPalette::Base, ColorFromRef(m_clrSearchBox));
  m_searchBox()->setPalette(palette);
}

void CMainHeaderPainter::DrawOwnName(QPainter* dc, const ContactInfo& own) {
  QColor colour(255, 255, 255);
  if (own.m_nState != 0 && RestrictionState::IsMarked(static_cast<std::uint32_t>(own.m_nId)))
    colour = QColor(220, 0, 0);
  QString name = own.m_strName;
  const int terminal = ClientSourceValue.load();
  // Added before the fitting, so the suffix counts towards the width and may be cut with the name.
  if (terminal >= 2 && terminal <= 7) name += QStringLiteral("-模拟手机");
  dc->setFont(m_nameFont);
  dc->setPen(colour);
  // The name may run until the status button (24 px, 5 px after the text) stands 12 px from
  // the window's right edge.
  const FittedText fitted =
      FitText(m_nameFont, dc->device(), name, m_window.width() - 104 - 5 - 24 - 12);
  const int tw = fitted.width;
  const QRect area(104, 46, tw, 17);
  dc->drawText(area, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, fitted.text);
  CExControl& status = m_element(MainElement::kStatusMenu);
  // In a window 280 px wide the text gets at most 135 px, so the button stands at 244 and ends at
  // 268, 12 px from the edge.
  if (status.m_nX != tw + 109) status.MoveTo(QRect(tw + 109, 43, 0, 0));
}

void CMainHeaderPainter::DrawSearchHint(QPainter* dc) {
  if (m_searchBox() && m_searchBox()->isVisible()) return;
  dc->setFont(SharedFont(4));
  dc->setPen(ColorFromRef(m_clrMainText));
  // Both corners belong to the rectangle: a 300 px window gives columns 35 to 298, 264 px for the
  // hint.
  const QRect area(QPoint(35, 129), QPoint(m_window.width() - 2, 157));
  const QString hint = QStringLiteral("搜索：访客、客服");
  dc->drawText(area, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
               dc->fontMetrics().elidedText(hint, Qt::ElideRight, area.width()));
}

void CMainHeaderPainter::UpdateSignatureTexts(const ContactInfo& own) {
  const QString& signature = own.m_strDescription;
  if (signature.isEmpty()) {
    m_element(MainElement::kSignature).m_strText = QStringLiteral("编辑个人签名");
    m_element(MainElement::kSignatureEdit).m_strTip.clear();
    return;
  }
  m_element(MainElement::kSignature).m_strText = signature;
  // Escaping works on a copy, so the contact record and the signature shown keep their single
  // ampersands.
  QString tip = signature;
  EscapeAmpersands(tip);
  m_element(MainElement::kSignatureEdit).m_strTip = tip;
}

bool CMainHeaderPainter::DrawOrganisationName(QPainter* dc) {
  if (m_strOrgName.isEmpty()) return false;
  const int w = m_window.width();
  dc->setFont(SharedFont(1));
  dc->setPen(COrgLogo::OrgNameColor());
  const QFontMetrics metrics(SharedFont(1));
  CExControl& places = m_element(MainElement::kLoginPlaces);
  // Visible login places need more room: at a width of 400 the limit is 225, the counted text
  // width at most 215 and the link's x at most 240.
  const int limit = places.m_bVisible ? w - 175 : w - 120;
  const int tw = std::min(metrics.horizontalAdvance(m_strOrgName), limit - 10);
  const QRect area(QPoint(12, 12), QPoint(limit - 1, 27));
  dc->drawText(area, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop,
               metrics.elidedText(m_strOrgName, Qt::ElideRight, area.width()));
  // An unmoved link returns false, so the repaint that follows a move does not ask for yet
  // another.
  if (places.m_nX == tw + 25) return false;
  places.MoveTo(QRect(tw + 25, 13, 60, 15));
  m_element(MainElement::kLoginPlacesFrame).MoveTo(QRect(tw + 14, 13, 80, 15));
  return true;
}
