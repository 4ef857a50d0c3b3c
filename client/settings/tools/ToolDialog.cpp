/*
 * Provides the common frame of the tool dialogs: fixed size, title, close box, buttons and skin. A
 * derived class adds its elements in CreateElements; the Add methods record each one in m_elements
 * and, for buttons, the wanted picture in m_looks. LoadSkin later combines the two maps and gives
 * the elements their pictures. DrawDialog paints the background and leaves room for the derived
 * class's own drawing before the controls.
 */
#include "ToolDialog.h"

#include <QPainter>

#include "SkinFiles.h"

CToolDialog::CToolDialog(QWidget* parent, QSize size, QString title, bool band)
    : CExDialog(parent), m_size(size), m_title(std::move(title)), m_band(band) {}

// CreateElements must run before LoadSkin, which only reaches elements and pictures already
// recorded.
bool CToolDialog::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(m_size);
  setWindowTitle(m_title);
  CreateElements();
  LoadSkin();
  return true;
}

CExControl& CToolDialog::AddElement(int id, int kind, const QString& text, const QRect& place,
                                    COLORREF colour) {
  auto element = std::make_unique<CExControl>();
  element->m_nID = id;
  element->m_nKind = kind;
  element->SetFont(12, 400, false, QStringLiteral("宋体"));
  element->m_strText = text;
  element->m_clrText = element->m_clrHover = colour;
  // The plain pointer is taken before ownership moves to AddControl, because element is empty
  // afterwards. m_elements only refers to the control.
  CExControl* added = element.get();
  m_elements[id] = added;
  AddControl(id, std::move(element));
  PlaceControl(added, place.topLeft(), place.width(), place.height());
  return *added;
}

void CToolDialog::AddTitle(int id) {
  AddElement(id, CExControl::kLabel, m_title, QRect(20, 15, m_size.width() - 60, 15),
             g_skinColors.qcolor[5]);
}

// The box sits flush in the top right corner: in a dialog 340 wide it begins at x 300.
void CToolDialog::AddCloseBox(int id) {
  AddElement(id, CExControl::kPushButton, QString(), QRect(m_size.width() - 40, 0, 40, 40), 0);
  m_looks[id] = {QStringLiteral("V4_4_Btn_1.png"), 3, 80};
}

CExControl& CToolDialog::AddButton(int id, const QString& text, const QRect& place,
                                   const QString& picture) {
  CExControl& button = AddElement(id, CExControl::kPushButton, text, place, g_skinColors.qcolor[9]);
  button.m_bAlignCenter = true;
  m_looks[id] = {picture, 4, 0};
  AddTabStopControl(&button);
  return button;
}

// The flag alone does not repaint the control, hence the Invalidate.
void CToolDialog::SetEnabled(int id, bool enabled) {
  ElementAt(id).m_bEnabled = enabled;
  ElementAt(id).Invalidate();
}

void CToolDialog::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* check = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  // A picture loaded again replaces the earlier one: each is loaded once for all its elements.
  std::map<QString, const QImage*> pictures;
  for (const auto& [id, look] : m_looks)
    if (!pictures.count(look.picture)) pictures[look.picture] = LoadSkinImage(look.picture);
  // Elements with a recorded look get its picture, check boxes without one share the check
  // picture, and labels are left as they are.
  for (auto& [id, element] : m_elements) {
    if (const auto look = m_looks.find(id); look != m_looks.end()) {
      const QImage* picture = pictures[look->second.picture];
      if (look->second.frames == 3) {
        element->m_pImage = picture;
        element->m_nFrameWidth = element->m_nFrameHeight = 40;
        element->m_nFrameCount = 3;
        element->m_nSrcY = look->second.sourceY;
      } else if (picture) {
        // Place and size are read before SetImage and restored after it, so the button keeps the
        // rectangle given to AddButton whatever the picture measures.
        const int width = element->m_nWidth, height = element->m_nHeight;
        element->SetImage(picture, 4);
        if (width > 0) element->MoveTo(QRect(element->m_nX, element->m_nY, width, height));
      }
    } else if (element->m_nKind == CExControl::kCheckBox) {
      element->m_pImage = check;
      element->m_nFrameCount = 4;
      element->m_nFrameWidth = element->m_nFrameHeight = 16;
    }
  }
  update();
}

// Painting goes from back to front, so DrawExtras can draw over the band but stays beneath the
// controls.
void CToolDialog::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  // Both corner points belong to the rectangle: at height 200 the band covers y 145 to 199, behind
  // buttons whose top is at 158.
  if (m_band)
    dc->fillRect(QRect(QPoint(1, height() - 55), QPoint(width() - 1, height() - 1)),
                 ColorFromRef(g_skinColors.qcolor[20]));
  DrawExtras(dc);
  DrawControls(dc);
}
