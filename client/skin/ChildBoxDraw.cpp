#include "ChildBoxDraw.h"

#include <algorithm>

#include "Colorref.h"
#include "SkinFiles.h"
#include "TextColours.h"

namespace {

// 4.9:1 on the white interior.

}  // namespace

int DrawChildBoxFrame(QPainter* dc, const QRect& client, CExControl* frameElement, bool active,
                      COLORREF border) {
  if (frameElement) {
    if (frameElement->m_bTwinHover != active) {
      frameElement->m_bTwinHover = active;
      frameElement->Invalidate();
    }
    return 0;
  }
  dc->fillRect(client, ColorFromRef(active ? g_skinColors.qcolor[21] : border));
  return 1;
}

void DrawChildBoxPlaceholder(QPainter* dc, const QFont& font, const QString& text,
                             const QSize& client, const QRect& edit) {
  dc->setFont(font);
  dc->setPen(ColorFromRef(kHintTextColor));
  const QFontMetrics metrics = dc->fontMetrics();
  // A line edit centres its text line in its height, rounding down (the line is the taller
  // of the font's height and the text's bounds).
  const int lineHeight = std::max(metrics.boundingRect(text).height(), metrics.height());
  const QRect line(6, edit.top() + (edit.height() - lineHeight + 1) / 2, client.width() - 3 - 6,
                   lineHeight);
  dc->drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               metrics.elidedText(text, Qt::ElideRight, line.width()));
}

void SetChildBoxEditColors(QLineEdit* edit, COLORREF staticText) {
  QPalette palette = edit->palette();
  const bool asStatic = edit->isReadOnly() || !edit->isEnabled();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, Qt::transparent);
    const QColor text = asStatic ? ColorFromRef(staticText) : QColor(Qt::black);
    palette.setColor(group, QPalette::Text, text);
    // Without the focus the selection is drawn as plain text (see CEditEn).
    if (!edit->hasFocus()) palette.setColor(group, QPalette::HighlightedText, text);
  }
  edit->setPalette(palette);
}
