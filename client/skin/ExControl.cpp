/*
 * Draws light elements (labels, buttons, check boxes, links, pictures) that are no widgets of
 * their own but areas of an owner widget. Setters that change the look compare first and then call
 * Invalidate, which asks the owner to repaint that area; Draw later picks the routine by m_nKind.
 * Drawing also changes state: sizes of 0 are filled in, wrapped text turns into items, and links
 * and check boxes take the width of their text. Layout code can therefore rely on such sizes only
 * after the first paint. HitTestControlMap finds the element under the mouse.
 */
#include "ExControl.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

#include "AccessKeyText.h"
#include "Colorref.h"
#include "SharedFonts.h"
#include "SkinDraw.h"
#include "TextRunFit.h"
#include "TextWrap.h"

namespace {

const QString kSongTi = QStringLiteral("宋体");
constexpr COLORREF kHoverBorderColor = RGB(79, 107, 160);
constexpr COLORREF kLinkDefaultColor = RGB(46, 42, 41);
constexpr COLORREF kLinkDrawnColor = RGB(22, 112, 235);

// The font every element uses where it has not made its own.
QFont ElementSharedFont() {
  return MakeSkinFont(12, 400, false, kSongTi);
}

// With prefix the "&" marks are left out, so the width is that of the text as drawn.
int TextWidth(const QFont& font, const QString& text, bool prefix) {
  return QFontMetrics(font).horizontalAdvance(prefix ? StripAccessKeys(text) : text);
}

// One line of text in rect, cut with an ellipsis where it does not fit. With prefix, "&" marks
// the access key: the text is measured and cut as drawn, and the key stays underlined. A text
// is measured as the elements lay out (whole pixels), so a rectangle made as wide as its text
// (a link narrowed to its items) shows the whole text, never an ellipsis for a fraction of a
// pixel.
void DrawTextLine(QPainter* dc, const QRect& rect, const QString& text, Qt::Alignment align,
                  bool prefix) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const QFontMetrics metrics(dc->font());
  const int flags = static_cast<int>(align) | Qt::TextSingleLine;
  if (prefix) {
    dc->drawText(rect, flags | Qt::TextShowMnemonic,
                 ElideAccessKeyText(text, metrics, rect.width()));
  } else if (metrics.horizontalAdvance(text) <= rect.width()) {
    dc->drawText(rect, flags, text);
  } else {
    dc->drawText(rect, flags, metrics.elidedText(text, Qt::ElideRight, rect.width()));
  }
}

void DrawFocusRect(QPainter* dc, const QRect& rect) {
  dc->save();
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  dc->setPen(pen);
  dc->setBrush(Qt::NoBrush);
  // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height; the
  // adjustment keeps the dots inside.
  dc->drawRect(rect.adjusted(0, 0, -1, -1));
  dc->restore();
}

}  // namespace

// The first call decides the font and later ones are ignored. DrawLink depends on this: it asks
// for its default at each paint without replacing a font set earlier.
void CExControl::SetFont(int height, int weight, bool underline, const QString& face) {
  if (!m_font) m_font = MakeSkinFont(height, weight, underline, face);
}

void CExControl::SetAltFont(int height, int weight, bool underline, const QString& face) {
  if (!m_fontAlt) m_fontAlt = MakeSkinFont(height, weight, underline, face);
}

void CExControl::SetText(const QString& text) {
  if (m_strText == text) return;
  m_strText = text;
  Invalidate();
}

// The hover colour is set to the same value, so the text does not change colour under the mouse.
void CExControl::SetTextValue(const QString& text, COLORREF color) {
  const bool changed = m_strText != text || m_clrText != color || m_clrHover != color;
  m_strText = text;
  m_clrText = color;
  m_clrHover = color;
  if (changed) Invalidate();
}

// A font of 2 selects the alternative font, other values the element's own (see ItemFont). Adding
// does not ask for a repaint, whereas ClearItems does.
void CExControl::AddItem(const QString& text, COLORREF color, int font) {
  m_items.push_back({text, color, font});
}

void CExControl::AddNumberItem(int number, COLORREF color, int font) {
  AddItem(QString::number(number), color, font);
}

void CExControl::ClearItems() {
  m_items.clear();
  Invalidate();
}

// The text wins over the items. A wrapped label has moved its text into items, so its lines come
// back joined without separators.
QString CExControl::GetText() const {
  if (!m_strText.isEmpty()) return m_strText;
  QString joined;
  for (const Item& item : m_items)
    joined += item.text;
  return joined;
}

void CExControl::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // The new value is stored before the linked element is told, so two elements linked to each
  // other stop at the comparison above instead of calling back and forth.
  m_bVisible = visible;
  if (m_pLinked && !m_bLinkBySelection) m_pLinked->SetVisible(visible);
  Invalidate();
}

void CExControl::SetCheck(bool selected) {
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  // With m_bLinkBySelection the linked element is shown while this one is selected, as a page is
  // by its tab; SetVisible then leaves it alone.
  if (m_pLinked && m_bLinkBySelection) m_pLinked->SetVisible(selected);
  Invalidate();
}

void CExControl::SetCheckState(int check) {
  if (m_nCheck == check) return;
  m_nCheck = check;
  // A checked push button uses a second set of frames four frames further on: with frames of 20
  // pixels the offset is 80. The image must be set before, since the offset is computed from the
  // frame width.
  if (m_nKind == kPushButton) m_nFrameOffset = check == 1 ? 4 * m_nFrameWidth : 0;
  Invalidate();
}

void CExControl::SetFocusMark() {
  if (m_bFocusMark) return;
  m_bFocusMark = true;
  Invalidate();
}

// Keeps the pointer and not a copy, so the image must outlive its use here. A size that is already
// set stays, which lets a layout choose another size than the frame's. A strip 128 pixels wide
// with 8 frames gives frames of 16. A null image or a frame count of 0 returns before the
// division.
void CExControl::SetImage(const QImage* image, int frameCount) {
  m_pImage = image;
  m_nFrameCount = frameCount;
  if (!image || frameCount <= 0) return;
  m_nFrameWidth = image->width() / frameCount;
  m_nFrameHeight = image->height();
  if (m_nWidth == 0) m_nWidth = m_nFrameWidth;
  if (m_nHeight == 0) m_nHeight = m_nFrameHeight;
}

void CExControl::SetImageFrame(int index) {
  // The same frame again draws nothing new: the owner is not repainted.
  const int offset = index * m_nFrameWidth;
  if (offset == m_nFrameOffset) return;
  m_nFrameOffset = offset;
  Invalidate();
}

void CExControl::SetGdiObject(const QImage& bitmap) {
  m_bitmap = bitmap;
}

// A rectangle without width moves the element and keeps its whole size, the height included. No
// repaint is requested.
void CExControl::MoveTo(const QRect& rect) {
  m_nX = rect.x();
  m_nY = rect.y();
  if (rect.width() > 0) {
    m_nWidth = rect.width();
    m_nHeight = rect.height();
  }
}

// In screen coordinates when there is an owner, otherwise in the element's own client coordinates.
void CExControl::GetRect(QRect& rect) const {
  rect = ClientRect();
  if (m_pOwner) rect.moveTopLeft(m_pOwner->mapToGlobal(rect.topLeft()));
}

void CExControl::Invalidate() const {
  // Nothing is requested without a visible owner. The area is one pixel larger at the right and
  // the bottom than the element.
  if (m_pOwner && m_pOwner->isVisible()) m_pOwner->update(ClientRect().adjusted(0, 0, 1, 1));
}

bool CExControl::ContainsPoint(const QPoint& pt) const {
  if (m_bRound) {
    return QRegion(ClientRect(), QRegion::Ellipse).contains(pt);
  }
  // The far edges count as inside: x 10 with width 20 accepts 10 to 30. Two adjoining elements can
  // both contain the shared edge, and the hit test then takes the first in its order.
  return pt.x() >= m_nX && pt.x() <= m_nX + m_nWidth && pt.y() >= m_nY &&
         pt.y() <= m_nY + m_nHeight;
}

QColor CExControl::DisabledColor() const {
  // 0 means that no colour was set, so black cannot be chosen for disabled text.
  return m_clrDisabled == 0 ? QColor(129, 129, 129) : ColorFromRef(m_clrDisabled);
}

QFont CExControl::ElementFont() const {
  return m_font ? *m_font : ElementSharedFont();
}
QFont CExControl::AltFont() const {
  return m_fontAlt ? *m_fontAlt : ElementSharedFont();
}

// Made on first use in a fixed size and face; a font given to SetFont does not affect it.
QFont CExControl::BoldFont() {
  if (!m_fontBold) m_fontBold = MakeSkinFont(12, 600, false, kSongTi);
  return *m_fontBold;
}

QFont CExControl::ItemFont(int index) const {
  return index == 2 ? AltFont() : ElementFont();
}

void CExControl::SetRectWidth(int width) {
  if (width == m_nWidth) return;
  const QRect old = ClientRect();
  m_nWidth = width;
  // A shrinking element leaves its old area to be repainted; a growing one repaints itself.
  if (m_pOwner && m_pOwner->isVisible()) m_pOwner->update(old.adjusted(0, 0, 1, 1));
  Invalidate();
}

void CExControl::Draw(QPainter* dc) {
  if (!dc) return;
  // Pen, font and clip are restored at the end, so one element's settings do not leak into the
  // next one drawn with the same painter.
  dc->save();
  switch (m_nKind) {
    case kLabel:
      DrawLabel(dc);
      break;
    case kPushButton:
    case kMenuButton:
      DrawButton(dc);
      break;
    case kCheckBox:
    case kRadioButton:
      DrawCheckBox(dc);
      break;
    case kLink:
      DrawLink(dc);
      break;
    case kPicture:
      DrawPicture(dc);
      break;
    default:
      break;
  }
  dc->restore();
}

void CExControl::DrawImageFrame(QPainter* dc, const QRect& dest, const QRect& src) const {
  if (!m_pImage) return;
  DrawSlicePieces(
      dc, *m_pImage,
      ComputeFrameSlices(dest, src, m_bSliced, m_nLeftEdge, m_nRightEdge, m_nCenterPiece), true);
}

void CExControl::DrawBitmap(QPainter* dc) const {
  if (m_bitmap.isNull()) return;
  const QRect rect = ClientRect();
  if (m_bRound && m_bRoundClip) {
    // Unscaled, clipped to the ellipse inscribed in the element.
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(rect));
    dc->save();
    dc->setClipPath(ellipse);
    dc->drawImage(rect.topLeft(), m_bitmap, QRect(0, 0, rect.width(), rect.height()));
    dc->restore();
    return;
  }
  // The first frame, or the whole bitmap where no frame size is set, is scaled to the element.
  const int sw = m_nFrameWidth > 0 ? m_nFrameWidth : m_bitmap.width();
  const int sh = m_nFrameHeight > 0 ? m_nFrameHeight : m_bitmap.height();
  dc->drawImage(rect, m_bitmap, QRect(0, 0, sw, sh));
}

// Passes this element's hover on to its partners. They are repainted only on a change, which keeps
// two linked elements from requesting paints from each other forever.
void CExControl::LightLinked() {
  if (m_nHoverTwin != 1 && !m_bLinkBySelection) return;
  for (CExControl* linked : {m_pLinked, m_bTopLayer ? m_pLinked2 : nullptr}) {
    if (linked && linked->m_bTwinHover != m_bHover) {
      linked->m_bTwinHover = m_bHover;
      linked->Invalidate();
    }
  }
}

// Later calls of take override earlier ones, so the order below is the priority of the states. An
// index the strip does not have is ignored: with 3 frames, a disabled frame of 3 leaves the frame
// chosen before.
int CExControl::ButtonFrameIndex() {
  int frame = m_nNormalFrame;
  auto take = [&](int index) {
    if (index < m_nFrameCount) frame = index;
  };
  if (m_nHoverTwin == 1 && m_pLinked && (m_pLinked->m_bHover || m_pLinked->m_bPressed)) {
    m_bTwinHover = true;
  }
  if (!m_bHover) {
    if (!m_bEnabled) {
      take(m_nDisabledFrame);
    } else if (m_bSelected) {
      take(m_nPressedFrame);
    } else if (m_bTwinHover) {
      take(m_nHoverFrame);
    }
    // With focus style 2 the hover frame stands for the focus mark and replaces even the selected
    // look.
    if (m_nFocusStyle == 2 && m_bEnabled && m_bFocusMark) take(m_nHoverFrame);
  } else {
    take(m_nHoverFrame);
    if (m_bEnabled && m_bPressed) take(m_nPressedFrame);
    if (!m_bEnabled) take(m_nDisabledFrame);
    if (m_bEnabled && m_bSelected) {
      take(m_nPressedFrame);
    } else if (m_bTwinHover && !(m_bEnabled && m_bPressed)) {
      take(m_nHoverFrame);
    }
  }
  return frame;
}

int CExControl::CheckFrameIndex() const {
  int frame = 0;
  auto take = [&](int index) {
    if (index < m_nFrameCount) frame = index;
  };
  if (m_bHover) {
    take(m_nHoverFrame);
    if (m_bEnabled && m_bPressed) take(m_nPressedFrame);
  }
  // Comes last, so a disabled box looks disabled even under the mouse. The checked state is not
  // part of this index; DrawCheckBox adds it.
  if (!m_bEnabled) take(m_nDisabledFrame);
  return frame;
}

void CExControl::DrawButton(QPainter* dc) {
  LightLinked();
  const int frame = ButtonFrameIndex();
  if (m_pImage) {
    if (m_nWidth == 0) m_nWidth = m_nFrameWidth;
    if (m_nHeight == 0) m_nHeight = m_nFrameHeight;
    // The column is the sum of the image's origin, the state's frame and the checked offset: frame
    // 2 of 20 pixels with offset 80 and origin 0 starts at x 120.
    const QRect src(m_nSrcX + frame * m_nFrameWidth + m_nFrameOffset, m_nSrcY, m_nFrameWidth,
                    m_nFrameHeight);
    DrawImageFrame(dc, ClientRect(), src);
  } else {
    DrawBitmap(dc);
  }

  const QRect rect = ClientRect();
  if (m_nFocusStyle == 1 && m_bEnabled && m_bFocusMark) {
    DrawFocusRect(dc, rect.adjusted(2, 2, -2, -2));
  }
  if (m_bHoverBorder && m_bEnabled && m_bVisible && m_bHover) {
    dc->save();
    dc->setPen(ColorFromRef(kHoverBorderColor));
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(rect.adjusted(0, 0, -1, -1));
    dc->restore();
  }

  // Disabled wins over the other states; the pressed colour is used only when it was switched on,
  // and otherwise a lit button takes the hover colour.
  const bool lit = IsLit();
  QColor color;
  if (!m_bEnabled) {
    color = DisabledColor();
  } else if (!lit) {
    color = ColorFromRef(m_clrText);
  } else if (m_bUsePressedColor && (m_bPressed || m_bSelected)) {
    color = ColorFromRef(m_clrPressed);
  } else {
    color = ColorFromRef(m_clrHover);
  }
  dc->setPen(color);

  if (!m_strText.isEmpty()) {
    const bool prefix = m_nNoPrefix != 1;
    dc->setFont(m_bBoldWhenLit && m_bEnabled && lit ? BoldFont() : ElementFont());
    // Without m_nTextDX the text is centred: x 10, width 80 and a text of 30 start at 35. With it
    // the text starts that far from the middle, whatever its length.
    int left = m_nTextDX != 0 ? m_nX + m_nWidth / 2 + m_nTextDX
                              : m_nX + (m_nWidth - TextWidth(dc->font(), m_strText, prefix)) / 2;
    if (m_strText.contains(u'&')) left += 3;
    int top = m_nY + m_nTextDY;
    // Unless m_nTextDY shifts the text, an odd height loses its top pixel so that the text is
    // centred in an even one.
    if (m_nTextDY == 0 && m_nHeight % 2 == 1) top = m_nY + 1;
    const QRect textRect(left, top, m_nX + m_nWidth - left, m_nY + m_nHeight - top);
    DrawTextLine(dc, textRect, m_strText, Qt::AlignLeft | Qt::AlignVCenter, prefix);
  } else if (!m_items.empty()) {
    QString joined;
    for (const Item& item : m_items)
      joined += item.text;
    const int x0 = m_nX + (m_nWidth - TextWidth(ElementFont(), joined, true)) / 2;
    DrawItemsLeftToRight(dc, x0, true, true);
  }
}

// Draws the items one after another from x0 and returns where the last one ends. An empty result
// means that the items were shortened instead and another paint was requested, so the caller must
// not use a width from this pass.
std::optional<int> CExControl::DrawItemsLeftToRight(QPainter* dc, int x0, bool buttonFonts,
                                                    bool prefix) {
  const int right = m_nX + m_nWidth;
  const bool boldLit = buttonFonts && m_bBoldWhenLit && m_bEnabled && IsLit();
  const auto fontOf = [&](std::size_t i) {
    return boldLit && static_cast<int>(i) < m_nBoldItems ? BoldFont() : ItemFont(m_items[i].font);
  };
  // Runs that overflow are cut as one text, "…" after the last character that fits (captions
  // with access keys are cut item by item as they are drawn).
  std::vector<QString> shown;
  for (const Item& item : m_items)
    shown.push_back(item.text);
  // Fitting changes only the copies in shown, so the items keep their full text and can reappear
  // when the element grows. The m_bFitItems way below rewrites the items for good.
  if (!prefix && !m_bFitItems) {
    shown = FitRunsToWidth(shown, right - x0, [&](int i, const QString& text) {
      return TextWidth(fontOf(static_cast<std::size_t>(i)), text, false);
    });
  }
  int x = x0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    Item& item = m_items[i];
    const QFont font = fontOf(i);
    const int width = TextWidth(font, shown[i], prefix);
    // 21 pixels at the right are kept free for the dots: with right at 200, an item ending beyond
    // 179 is cut.
    if (m_bFitItems && x + width > right - 21) {
      // Cut: the items before this one, this one shortened until it fits, then "...".
      QString text = item.text;
      while (!text.isEmpty() && x + TextWidth(font, text, prefix) > right - 21)
        text.chop(1);
      // Copied before resize, which destroys this item and leaves the reference item dangling.
      const int font1 = item.font;
      const COLORREF color = item.color;
      m_items.resize(i);
      if (!text.isEmpty()) m_items.push_back({text, color, font1});
      m_items.push_back({QStringLiteral("..."), 0, 1});
      // Cleared so that the next paint draws the shortened items as they are instead of cutting
      // them again.
      m_bFitItems = false;
      Invalidate();
      return std::nullopt;
    }
    dc->setFont(font);
    dc->setPen(ColorFromRef(item.color));
    DrawTextLine(dc, QRect(x, m_nY, right - x, m_nHeight), shown[i],
                 Qt::AlignLeft | Qt::AlignVCenter, prefix);
    // Held at the right edge, so the returned end cannot lie outside the element and DrawLink can
    // only narrow it.
    x = std::min(x + width, right);
  }
  m_bFitItems = false;
  return x;
}

void CExControl::DrawCheckBox(QPainter* dc) {
  const int frame = CheckFrameIndex();
  if (m_nWidth == 0) m_nWidth = m_nFrameWidth;
  if (m_nHeight == 0) m_nHeight = m_nFrameHeight;
  if (m_pImage) {
    int sx = m_nSrcX + frame * m_nFrameWidth;
    // The checked frames follow the four unchecked ones: hover frame 1 of 16 pixels, when checked,
    // is read at 16 + 64 = 80.
    if (m_nCheck == 1) sx += 4 * m_nFrameWidth;
    const QRect src(sx, m_nSrcY, m_nFrameWidth, m_nFrameHeight);
    dc->drawImage(QRect(m_nX, m_nY, m_nFrameWidth, m_nFrameHeight), *m_pImage, src);
  }
  if (m_strText.isEmpty()) return;

  if (m_bFocusMark && m_bEnabled) {
    // The focus frame uses the width from before this paint's measuring. If SetRectWidth below
    // changes it, that call requests another paint, which draws the frame in the right size. A
    // text ending in a full-width colon gets a frame 3 pixels shorter.
    const int right = m_nX + m_nWidth - (m_strText.endsWith(u'：') ? 7 : 4);
    const int left = m_nX + m_nFrameWidth + 5;
    DrawFocusRect(dc, QRect(left, m_nY + 1, right - left, m_nHeight - 2));
  }
  dc->setFont(ElementFont());
  // The element becomes as wide as box and text, so a click on the text counts too: 16 for the
  // box, 60 for the text and 10 for the gaps make 86.
  SetRectWidth(TextWidth(dc->font(), m_strText, false) + m_nFrameWidth + 10);
  dc->setPen(m_bEnabled ? ColorFromRef(m_clrText) : DisabledColor());
  const int left = m_nX + m_nFrameWidth + 4;
  const int bottom = m_nY + m_nHeight - (m_nHeight == 16 ? 1 : 0);
  const QRect textRect(left, m_nY + 2, m_nX + m_nWidth - 2 - left, bottom - (m_nY + 2));
  DrawTextLine(dc, textRect, m_strText, Qt::AlignLeft | Qt::AlignVCenter, false);
}

void CExControl::DrawLabel(QPainter* dc) {
  if (!m_strText.isEmpty()) {
    dc->setFont(ElementFont());
    const QFontMetrics metrics(dc->font());
    // A size of 0 is measured at the first paint and then kept; a longer text set later is cut to
    // it unless the width is set to 0 again.
    if (m_nWidth == 0) m_nWidth = metrics.horizontalAdvance(m_strText);
    if (m_nHeight == 0) m_nHeight = metrics.height();
    // Wrapping happens once: the lines become items and the text is cleared, so later paints go
    // straight to the items. They keep the line breaks and the colour of this moment, even if the
    // width or m_clrText changes afterwards.
    if (m_bMultiLine && m_bWrapText) {
      QStringList lines;
      for (const QString& paragraph : m_strText.split(u'\n')) {
        WrapLabelText(paragraph, lines, m_nWidth - 1, metrics);
      }
      m_items.clear();
      for (const QString& line : lines)
        m_items.push_back({line, m_clrText, 1});
      m_strText.clear();
      Invalidate();
    } else {
      dc->setPen(m_bEnabled ? ColorFromRef(m_clrText) : DisabledColor());
      const Qt::Alignment align = m_bAlignRight    ? Qt::AlignRight
                                  : m_bAlignCenter ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
      DrawTextLine(dc, ClientRect(), m_strText, align | Qt::AlignVCenter, false);
      return;
    }
  }
  if (m_items.empty()) return;

  if (m_bAlignRight) {
    int right = m_nX + m_nWidth;
    // Runs from the last item to the first, so that the row ends at the right edge: with right at
    // 200 and a last item of 30, the one before it ends at 170.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      const QFont font = ItemFont(it->font);
      const int width = TextWidth(font, it->text, false);
      dc->setFont(font);
      dc->setPen(ColorFromRef(it->color));
      DrawTextLine(dc, QRect(m_nX, m_nY, right - m_nX, m_nHeight), it->text,
                   Qt::AlignRight | Qt::AlignVCenter, false);
      right -= width;
    }
  } else if (m_bMultiLine) {
    dc->setFont(ElementFont());
    dc->setPen(ColorFromRef(m_clrText));
    // At least 1, because the height is divided by it.
    const int lineHeight = std::max(m_nLineHeight, 1);
    const int fullLines = m_nHeight / lineHeight;
    const int count = static_cast<int>(m_items.size());
    for (int i = 0; i < count; ++i) {
      const QRect line(m_nX, m_nY + i * lineHeight, m_nWidth, lineHeight);
      // When not all lines fit, the last one that does gets the dots and ends 45 pixels early.
      // Height 50 with lines of 20 holds 2, so of 5 items the first is drawn whole, the second
      // with dots and the rest not at all. A height below one line draws nothing.
      if (count > fullLines && i == fullLines - 1) {
        DrawTextLine(dc, line.adjusted(0, 0, -45, 0), m_items[i].text + QStringLiteral("..."),
                     Qt::AlignLeft | Qt::AlignTop, false);
        break;
      }
      if (count > fullLines && i >= fullLines) break;
      DrawTextLine(dc, line, m_items[i].text, Qt::AlignLeft | Qt::AlignTop, false);
    }
  } else {
    DrawItemsLeftToRight(dc, m_nX, false, false);
  }
}

void CExControl::DrawLink(QPainter* dc) {
  // The default text colour counts as not set and is replaced by the link blue; another colour is
  // used as it is.
  const COLORREF color = m_clrText == kLinkDefaultColor ? kLinkDrawnColor : m_clrText;
  if (!m_strText.isEmpty()) {
    if (m_bUnderlineOnHover && m_bEnabled && m_bHover) {
      SetAltFont(12, 400, true, kSongTi);
      dc->setFont(*m_fontAlt);
    } else {
      SetFont(12, 400, false, kSongTi);
      dc->setFont(*m_font);
    }
    if (m_bAutoWidth) {
      const int width = std::min(TextWidth(dc->font(), m_strText, false) + 3, m_nMaxWidth);
      if (width != m_nWidth) {
        // Moves the link by half the difference so that its middle stays in place: growing from 40
        // to 60 shifts it 10 pixels to the left, though not past the owner's left edge.
        if (m_bAlignCenter) m_nX -= (width - m_nWidth) / 2;
        m_nX = std::max(m_nX, 0);
        SetRectWidth(width);
      }
    }
    dc->setPen(ColorFromRef(color));
    DrawTextLine(dc, ClientRect(), m_strText,
                 (m_bAlignCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, false);
    return;
  }
  if (m_items.empty()) return;
  const std::optional<int> end = DrawItemsLeftToRight(dc, m_nX, false, false);
  // Narrows the link to its items, so that the space after them does not react to the mouse. After
  // a cut there is no end yet and the width waits for the next paint.
  if (end && *end < m_nX + m_nWidth && m_pOwner) SetRectWidth(*end - m_nX);
}

void CExControl::DrawPicture(QPainter* dc) const {
  if (!m_pImage) {
    DrawBitmap(dc);
    return;
  }
  // Stretching scales the whole image to the element and ignores frames; the other way draws one
  // frame in its own size, whatever the element's.
  if (m_bStretchImage) {
    dc->drawImage(ClientRect(), *m_pImage);
    return;
  }
  const QRect src(m_nSrcX + m_nFrameOffset, m_nSrcY, m_nFrameWidth, m_nFrameHeight);
  dc->drawImage(QRect(m_nX, m_nY, m_nFrameWidth, m_nFrameHeight), *m_pImage, src);
}

// Elements of the top layer are tried first, then the map in ascending id, so where two overlap
// the lower id wins. Clickable kinds are a range of the enum from kPushButton to kLink; a new kind
// placed between them becomes clickable. With multiLineLabels, enabled multi-line labels are found
// as well. Null means that nothing usable lies under the point.
CExControl* HitTestControlMap(const std::map<int, CExControl*>& controls, const QPoint& pt,
                              bool multiLineLabels) {
  auto clickable = [](const CExControl* c) {
    return c->m_bVisible && c->m_bEnabled && c->m_nKind >= CExControl::kPushButton &&
           c->m_nKind <= CExControl::kLink;
  };
  for (const auto& [id, control] : controls) {
    if (control->m_bTopLayer && clickable(control) && control->ContainsPoint(pt)) return control;
  }
  for (const auto& [id, control] : controls) {
    const bool label = multiLineLabels && control->m_nKind == CExControl::kLabel &&
                       control->m_bMultiLine && control->m_bVisible && control->m_bEnabled;
    if ((clickable(control) || label) && control->ContainsPoint(pt)) return control;
  }
  return nullptr;
}
