#include "ChildBoxDraw.h"

#include "Colorref.h"
#include "SkinFiles.h"

namespace {

constexpr COLORREF kPlaceholderColor = 0xB2B2B2;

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
                             const QSize& client, int editHeight) {
  dc->setFont(font);
  dc->setPen(ColorFromRef(kPlaceholderColor));
  const QRect line(6, (client.height() - editHeight) / 2 + 1, client.width() - 3 - 6, editHeight);
  dc->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(text, Qt::ElideRight, line.width()));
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
