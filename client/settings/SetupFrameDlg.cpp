/*
 * Builds, skins and paints the shell that the settings windows share. CreateFrameElements has to
 * run before LoadSkin, which looks up the close, OK, Cancel and title elements by id; a missing
 * one makes map::at throw. DrawFrame paints from the form image that LoadSkin stored.
 */
#include "SetupFrameDlg.h"

#include <QPainter>

#include <memory>

#include "Colorref.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"

void CSetupFrameDlg::CreateFrameElements(const QString& title, const std::vector<QString>& tabs) {
  // The raw pointer is recorded before ownership moves to AddControl, so the element can still be
  // reached through m_elements.
  const auto add = [this](int id, int kind, const QString& text, const QRect& place) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = id;
    element->m_nKind = kind;
    element->SetFont(12, 400, false, QStringLiteral("宋体"));
    element->m_strText = text;
    element->MoveTo(place);
    m_elements[id] = element.get();
    AddControl(id, std::move(element));
    return m_elements[id];
  };
  add(kClose, CExControl::kPushButton, QString(), QRect(kWidth - 40, 0, 40, 40));
  CExControl* ok = add(kOk, CExControl::kPushButton, QStringLiteral("确定"),
                       QRect(kWidth - 194, kHeight - 44, 82, 29));
  CExControl* cancel = add(kCancel, CExControl::kPushButton, QStringLiteral("取消"),
                           QRect(kWidth - 102, kHeight - 44, 82, 29));
  ok->m_bAlignCenter = cancel->m_bAlignCenter = true;
  add(kTitle, CExControl::kLabel, title, QRect(20, 15, 200, 15));
  // Tab i gets the id kFirstTab + i and a row of 35 pixels: for i = 2 that is id 22, starting at y
  // = 130.
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
    CExControl* tab = add(kFirstTab + i, CExControl::kPushButton, tabs[static_cast<std::size_t>(i)],
                          QRect(1, 60 + 35 * i, 188, 35));
    tab->m_bAlignCenter = true;
    tab->m_clrText = tab->m_clrHover = RGB(255, 255, 255);
  }
  AddTabStopControl(ok);
  AddTabStopControl(cancel);
  BuildTabOrder();
}

void CSetupFrameDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kOk, kCancel}) {
    CExControl& element = ElementAt(id);
    element.SetImage(button, 4);
    element.MoveTo(QRect(element.m_nX, element.m_nY, 82, 29));
    element.m_clrText = element.m_clrHover =
        id == kOk ? g_skinColors.qcolor[9] : RGB(118, 118, 118);
  }
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  update();
}

// Without a form image the tab column falls back to a fixed blue; otherwise its colour is sampled
// from the middle of row 10 of the image.
void CSetupFrameDlg::DrawFrame(QPainter* dc, int tabCount,
                               const std::function<bool(int n)>& shown) {
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  // The tab column in the colour of the form's title band, the chosen tab lighter.
  const QColor column =
      m_form ? m_form->pixelColor(m_form->width() / 2, 10).darker(110) : QColor(0x2e, 0x6f, 0xb8);
  // 519 - 56 gives 463 rows, y 55 to 517, so the last row and x = 0 stay uncovered.
  dc->fillRect(QRect(1, 55, 188, kHeight - 56), column);
  for (int n = 1; n <= tabCount; ++n) {
    // n counts from 1 and ids from kFirstTab, so n = 3 reads element 22; a tabCount above the tabs
    // created makes at() throw.
    const CExControl& tab = *m_elements.at(kFirstTab + n - 1);
    if (shown(n) && (tab.m_bSelected || tab.m_bHover))
      dc->fillRect(tab.ClientRect(), tab.m_bSelected ? column.lighter(150) : column.lighter(120));
  }
}
