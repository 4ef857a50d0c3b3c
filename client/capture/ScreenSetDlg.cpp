/*
 * Edits colour, pen width and font height, kept in a map with one entry per tool. ShowForTool
 * stores the settings handed in, arranges and places the panel for that tool and posts the
 * settings back; later clicks and list choices change the entry through Current and post again.
 * Each settings message carries its own copy, so the receiver never shares the map. Tool 0 means
 * no tool: the panel hides and no settings are posted. OnInitDialog must have run before
 * ShowForTool, because Layout uses the font list made there.
 */
#include "ScreenSetDlg.h"

#include <QPainter>

#include "CaptureMessages.h"
#include "ComboxDlg.h"

// COLORREF order, red in the low byte: 0x0000FF is red and 0xFF0000 blue. Entry i belongs to
// swatch id i + 1, and the first eight form the upper row.
const std::array<COLORREF, 16> CScreenSetDlg::kPalette = {
    0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x800000, 0x800080, 0x808000,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFF00};
// Row 4 is height 12, the default that OnInitDialog and ShowForTool fall back on by number; a
// change to this list must keep that row in step.
const std::array<int, 9> CScreenSetDlg::kFontHeights = {8, 9, 10, 11, 12, 14, 16, 18, 20};

namespace {
constexpr COLORREF kFallbackBackground = 0xFFF1D8;
}  // namespace

CScreenSetDlg::CScreenSetDlg(QWidget* capture, HWND captureWindow)
    : CExDialog(capture), m_capture(captureWindow) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
}

CScreenSetDlg::~CScreenSetDlg() = default;

// The id must lie between kFirstSwatch and kTextPicture, as it is turned straight into an index.
const CExControl& CScreenSetDlg::ElementAt(int id) const {
  return m_elements[id - 1];
}

bool CScreenSetDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setWindowTitle(QStringLiteral("截图设置"));
  setFixedSize(kWidth, kHeight);
  for (int id = kFirstSwatch; id <= kTextPicture; ++id) {
    CExControl& element = m_elements[id - 1];
    element.m_nID = id;
    element.m_nKind = id == kTextPicture ? CExControl::kMenuButton : CExControl::kPushButton;
    // Only the three pen buttons stay down, since they show the width in use; CheckPen moves the
    // check among them.
    element.m_bAutoRelease = id < kPen1 || id > kPen8;
    AddControl(id, &element);
  }
  m_fontList = new CComboxDlg(this, false, 20);
  for (const int height : kFontHeights)
    m_fontList->AddString(QString::number(height));
  m_fontList->Create();
  // Should the list report this choice, m_tool is still 0 and PostSettings sends nothing.
  m_fontList->SetCurSel(4);
  LoadSkin();
  Layout();
  return true;
}

void CScreenSetDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("screen_bk2.png"));
  struct Pictures {
    int first, last, frames, size;
    const char* name;
  };
  const Pictures pictures[] = {{kFirstSwatch, 16, 2, 15, "screen_color.png"},
                               {kPen1, kPen8, 3, 24, "screen_pen.png"},
                               {kBigSwatch, kBigSwatch, 1, 28, "screen_color_big.png"},
                               {kTextPicture, kTextPicture, 1, 22, "screen_btn.png"}};
  for (const Pictures& set : pictures) {
    const QImage* image = LoadSkinImage(QString::fromLatin1(set.name));
    if (!image) continue;
    for (int id = set.first; id <= set.last; ++id) {
      m_elements[id - 1].SetImage(image, set.frames);
      // Pictures of one kind are stacked in their file: swatch 3 reads from (3 - 1) * 15 = 30. The
      // text picture comes from the tool bar's file, at the same offset of 44 that the bar's text
      // button uses.
      m_elements[id - 1].m_nSrcY = id == kTextPicture ? 44 : (id - set.first) * set.size;
    }
  }
}

void CScreenSetDlg::Layout() {
  const bool arrow = m_tool == 1, text = m_tool == 5;
  setFixedSize(arrow ? kArrowWidth : kWidth, kHeight);
  // The big swatch anchors the palette. The arrow has no pens or font list to its left, so
  // everything moves left and the panel narrows.
  CExControl& big = m_elements[kBigSwatch - 1];
  big.m_nX = arrow ? 5 : 90;
  big.m_nY = 5;
  big.m_nWidth = big.m_nHeight = 28;
  for (int i = 0; i < 16; ++i) {
    CExControl& swatch = m_elements[i];
    // For i = 9 with the big swatch at x = 90, this is the second column of the lower row: x = 90
    // + 33 + 15 = 138, y = 5 + 15 = 20.
    swatch.m_nX = big.m_nX + 28 + 5 + (i % 8) * 15;
    swatch.m_nY = i < 8 ? big.m_nY - 2 : big.m_nY + 15;
    swatch.m_nWidth = swatch.m_nHeight = 15;
  }
  for (int id = kPen1; id <= kPen8; ++id) {
    CExControl& pen = m_elements[id - 1];
    pen.m_nX = 4 + (id - kPen1) * 26;
    pen.m_nY = 7;
    pen.m_nWidth = pen.m_nHeight = 24;
    // The pens share the left side with the text picture and font list, so the two groups are
    // never visible together.
    pen.m_bVisible = !arrow && !text;
  }
  CExControl& picture = m_elements[kTextPicture - 1];
  picture.m_nX = 7;
  picture.m_nY = 8;
  picture.m_nWidth = picture.m_nHeight = 22;
  picture.m_bVisible = text;
  m_fontList->setGeometry(picture.m_nX + 22 + 2, 6, 46, 25);
  m_fontList->setVisible(text);
  update();
}

CaptureToolSettings& CScreenSetDlg::Current() {
  // The lookup creates an entry for a tool not seen before; stamping the tool below makes even a
  // fresh entry carry the right code when posted.
  CaptureToolSettings& settings = m_settings[m_tool];
  settings.tool = m_tool;
  return settings;
}

void CScreenSetDlg::CheckPen(int penWidth) {
  const int id = penWidth == 1 ? kPen1 : penWidth == 3 ? kPen3 : penWidth == 8 ? kPen8 : 0;
  // A width without a button leaves the checks as they were.
  if (id == 0) return;
  for (int pen = kPen1; pen <= kPen8; ++pen)
    m_elements[pen - 1].SetCheck(pen == id);
}

void CScreenSetDlg::ShowForTool(const CaptureToolSettings& settings, const QRect& toolBar,
                                const QSize& screen) {
  m_tool = settings.tool;
  if (m_tool == 0) {
    hide();
    return;
  }
  m_settings[m_tool] = settings;
  // Needs m_tool set, and must precede the placing below, which reads the width that Layout
  // chooses.
  Layout();
  CheckPen(settings.penWidth);
  const auto at = std::find(kFontHeights.begin(), kFontHeights.end(), settings.fontHeight);
  const int row = at == kFontHeights.end() ? 4 : int(at - kFontHeights.begin());
  // Keeps the panel on the screen: with a width of 248 on a 1920-pixel screen, a bar at 1800 puts
  // it at 1672.
  const int x = std::max(0, std::min(toolBar.left(), screen.width() - width()));
  const int bottom = toolBar.top() + toolBar.height();
  // 43 is the panel's height of 38 plus a gap of 5. On a screen 1080 high, a 28-pixel bar at 1020
  // ends at 1048; 1048 + 43 does not fit, so the panel goes above at 977 and ends at 1015.
  move(x, bottom + 43 < screen.height() ? bottom + 5 : toolBar.top() - 43);
  show();
  raise();
  // A height the list does not hold becomes its "12"; the list reports the choice as the
  // user's, and the tool's settings go to the capture window.
  m_settings[m_tool].fontHeight = kFontHeights[row];
  m_fontList->SetCurSel(row);
  PostSettings();
}

void CScreenSetDlg::DrawDialog(QPainter* dc) {
  if (m_background) {
    // The narrow arrow panel is pieced together from both ends of the 248-pixel background. On 164
    // pixels the right piece starts at 14 and overlaps the left one by 6.
    if (m_tool == 1) {
      dc->drawImage(QRect(0, 0, 20, kHeight), *m_background, QRect(0, 0, 20, kHeight));
      dc->drawImage(QRect(width() - 150, 0, 150, kHeight), *m_background,
                    QRect(98, 0, 150, kHeight));
    } else {
      dc->drawImage(QPoint(0, 0), *m_background);
    }
  } else {
    dc->fillRect(rect(), ColorFromRef(kFallbackBackground));
  }
  DrawControls(dc);
  // Without the skin's pictures the swatches, the widths and the text picture are drawn.
  const CaptureToolSettings& settings = m_settings[m_tool];
  for (int id = kFirstSwatch; id <= kBigSwatch; ++id) {
    const CExControl& element = m_elements[id - 1];
    // Tested per element, because each picture file can be missing on its own.
    if (element.m_pImage || !element.m_bVisible) continue;
    const QRect box = element.ClientRect();
    if (id <= 16 || id == kBigSwatch) {
      const COLORREF color = id == kBigSwatch ? settings.color : kPalette[id - 1];
      dc->fillRect(box.adjusted(1, 1, -1, -1), ColorFromRef(color));
      dc->setPen(element.m_bHover ? Qt::white : QColor(0x70, 0x70, 0x70));
      dc->setBrush(Qt::NoBrush);
      dc->drawRect(box.adjusted(0, 0, -1, -1));
    } else {
      if (element.m_bSelected) dc->fillRect(box, QColor(0xA0, 0xC8, 0xF0));
      const int width = id == kPen1 ? 1 : id == kPen3 ? 3 : 8;
      dc->setPen(Qt::NoPen);
      dc->setBrush(QColor(0x30, 0x30, 0x30));
      // The dots get radii of 1, 2 and 5 for the widths 1, 3 and 8, so the thinnest can still be
      // seen.
      dc->drawEllipse(box.center(), width / 2 + 1, width / 2 + 1);
    }
  }
  if (m_tool == 5 && !m_elements[kTextPicture - 1].m_pImage) {
    dc->setPen(QColor(0x30, 0x30, 0x30));
    dc->drawText(m_elements[kTextPicture - 1].ClientRect(), Qt::AlignCenter, QStringLiteral("A"));
  }
}

bool CScreenSetDlg::OnControlClick(int id) {
  CaptureToolSettings& settings = Current();
  if (id >= kFirstSwatch && id < kFirstSwatch + 16) {
    settings.color = kPalette[id - 1];
    settings.colorIndex = id - 1;
    m_elements[kBigSwatch - 1].Invalidate();
  } else if (id >= kPen1 && id <= kPen8) {
    settings.penWidth = id == kPen1 ? 1 : id == kPen3 ? 3 : 8;
    CheckPen(settings.penWidth);
  } else {
    // The big swatch and the text picture only display something; clicking them changes and posts
    // nothing.
    return true;
  }
  update();
  PostSettings();
  return true;
}

bool CScreenSetDlg::OnChildSelChanged(QWidget* child) {
  if (child != m_fontList) return true;
  const int row = m_fontList->GetCurSel();
  // A row outside the table, such as a negative one for no choice, leaves the height alone.
  if (row < 0 || row >= int(kFontHeights.size())) return true;
  Current().fontHeight = kFontHeights[row];
  PostSettings();
  return true;
}

void CScreenSetDlg::PostSettings() {
  if (m_tool == 0) return;
  ::PostMessage(m_capture, kMsgCaptureToolSettings, 0,
                std::make_unique<CaptureToolSettings>(Current()));
}

bool CScreenSetDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg) != 0) return true;
  if (msg.message == WM_KEYDOWN) {
    // The capture window decides what Escape does; this panel does not close itself.
    if (msg.key == Qt::Key_Escape) {
      ::PostMessage(m_capture, UM_CAPTURE_FLOAT_EVENT, CaptureFloatEvent::kEscape);
      return true;
    }
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}
