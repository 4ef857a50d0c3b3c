#pragma once
// A windowless drawn element of a skinned dialog: label, push button, menu button, check
// box, radio button, link or picture.
//
// Elements are records in their dialog's element map (CSkinDialogBase::AddControl). The
// dialog routes the mouse and the keyboard to them (setting the hover, pressed, selected and
// focus marks), posts their clicks to itself and calls Draw for each visible element when it
// paints into its back buffer. Dialog code sets most fields directly after construction;
// the operations below are those that also repaint or keep linked elements in step.
//
// Frames: m_pImage holds the state frames side by side (frame i at m_nSrcX + i x frame
// width, plus m_nFrameOffset). Check boxes and radio buttons use frames 4 to 7 for their
// checked looks. The image belongs to the dialog's image cache; the element never frees it.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

#include "WinTypes.h"

class CExControl {
 public:
  enum Kind {
    kLabel = 0,
    kPushButton = 1,
    kMenuButton = 2,
    kCheckBox = 3,
    kRadioButton = 4,
    kLink = 5,
    kPicture = 6,
  };

  // One coloured text piece, used when the caption is empty. font 1 is the element font,
  // 2 the alternate font.
  struct Item {
    QString text;
    COLORREF color = 0;
    int font = 1;
  };

  CExControl() = default;
  virtual ~CExControl() = default;
  CExControl(const CExControl&) = delete;
  CExControl& operator=(const CExControl&) = delete;

  // The font, or the alternate font, unless it was made already (later calls change nothing).
  void SetFont(int height, int weight, bool underline, const QString& face);
  void SetAltFont(int height, int weight, bool underline, const QString& face);
  // Sets the caption; repaints when it changed.
  void SetText(const QString& text);
  // Sets the caption, the text colour and the hover colour; repaints when something changed.
  void SetTextValue(const QString& text, COLORREF color);
  void AddItem(const QString& text, COLORREF color, int font);
  void AddNumberItem(int number, COLORREF color, int font);
  // Empties the items and repaints.
  void ClearItems();
  // The caption, or the item texts joined when the caption is empty.
  QString GetText() const;
  void CopyText(QString& out) const { out = GetText(); }
  void SetTipText(const QString& text) { m_strTip = text; }
  // Shows or hides the element, and the linked element with it unless linked by selection.
  void SetVisible(bool visible);
  // The latched-down look; shows or hides the linked element with it when linked by selection.
  void SetCheck(bool selected);
  // The check state; a push button also switches to the second set of four frames.
  void SetCheckState(int check);
  void SetFocusMark();
  // The image and its frame count; frame size = image size / frame count; an empty width or
  // height of the element takes the frame's.
  void SetImage(const QImage* image, int frameCount);
  // Shows frame index of the image through the frame offset.
  void SetImageFrame(int index);
  // The bitmap drawn without an image (avatars); its source size is m_nFrameWidth x
  // m_nFrameHeight.
  void SetGdiObject(const QImage& bitmap);
  // The element rectangle in screen coordinates (client coordinates without an owner).
  void GetRect(QRect& rect) const;
  QRect ClientRect() const { return QRect(m_nX, m_nY, m_nWidth, m_nHeight); }
  // Places the element at the rectangle's corner; a rectangle wider than 0 also sizes it.
  void MoveTo(const QRect& rect);
  // Repaints the element when its owner is shown.
  void Invalidate() const;
  // Paints the element; a null painter or an unknown kind draws nothing.
  void Draw(QPainter* dc);

  // The frame index a push or menu button is drawn with in its current state.
  int ButtonFrameIndex();
  // The frame index a check box or radio button is drawn with (0 to 3, before the checked
  // shift).
  int CheckFrameIndex() const;
  // Whether the point (client coordinates) hits the element: rectangles include all four
  // edges; round elements are hit inside their inscribed ellipse.
  bool ContainsPoint(const QPoint& pt) const;

  int m_nKind = kLabel;
  bool m_bVisible = true;
  bool m_bEnabled = true;
  bool m_bHover = false;
  bool m_bPressed = false;
  int m_nUser1 = 0;
  int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
  int m_nUser2 = 0, m_nUser3 = 0;
  bool m_bUser1 = false, m_bUser2 = false;
  const QImage* m_pImage = nullptr;
  int m_nFrameWidth = 0, m_nFrameHeight = 0;
  int m_nSrcX = 0, m_nSrcY = 0;
  int m_nFrameCount = 4;
  int m_nFrameOffset = 0;
  int m_nNormalFrame = 0, m_nHoverFrame = 1, m_nPressedFrame = 2, m_nDisabledFrame = 3;
  bool m_bSelected = false;
  bool m_bTwinHover = false;
  int m_nTextDX = 0;
  int m_nTextDY = 0;
  QString m_strText;
  COLORREF m_clrText = 0;
  COLORREF m_clrHover = 0;
  COLORREF m_clrPressed = 0;
  COLORREF m_clrDisabled = 0;  // 0: grey RGB(129,129,129)
  bool m_bUsePressedColor = false;
  bool m_bAlignRight = false;
  bool m_bAlignCenter = false;
  std::vector<Item> m_items;
  bool m_bFitItems = false;  // one shot: cut the items to the width at the next paint
  std::optional<QFont> m_font, m_fontAlt, m_fontBold;
  bool m_bBoldWhenLit = false;
  bool m_bFocusMark = false;
  int m_nFocusStyle = 0;  // 0 none, 1 dotted rectangle, 2 hover frame while focused
  int m_nCheck = 0;
  QString m_strTip;
  bool m_bUser3 = false;
  bool m_bHandCursor = false;
  int m_nID = 0;
  QWidget* m_pOwner = nullptr;
  int m_nCenterPiece = 0;
  int m_nLeftEdge = 3, m_nRightEdge = 3;
  bool m_bSliced = true;
  QImage m_bitmap;
  bool m_bHoverBorder = false;
  bool m_bAutoRelease = true;
  bool m_bAutoWidth = true;
  bool m_bTopLayer = false;
  CExControl* m_pLinked = nullptr;
  CExControl* m_pLinked2 = nullptr;
  bool m_bLinkBySelection = false;
  int m_nMaxWidth = 100000;
  bool m_bUnderlineOnHover = true;
  bool m_bDoubleClickPress = false;
  bool m_bStretchImage = false;
  bool m_bMultiLine = false;
  bool m_bWrapText = false;
  int m_nLineHeight = 16;
  int m_nUser4 = 0;
  int m_nBoldItems = 1;
  int m_nHoverTwin = 0;
  bool m_bRound = false;
  bool m_bRoundClip = true;
  int m_nNoPrefix = 0;

 private:
  bool IsLit() const { return m_bHover || m_bPressed || m_bSelected || m_bTwinHover; }
  QColor DisabledColor() const;
  QFont ElementFont() const;
  QFont AltFont() const;
  QFont BoldFont();
  QFont ItemFont(int index) const;
  void SetRectWidth(int width);
  void DrawImageFrame(QPainter* dc, const QRect& dest, const QRect& src) const;
  void DrawBitmap(QPainter* dc) const;
  void DrawButton(QPainter* dc);
  void DrawCheckBox(QPainter* dc);
  void DrawLabel(QPainter* dc);
  void DrawLink(QPainter* dc);
  void DrawPicture(QPainter* dc) const;
  void LightLinked();
  // Items left to right from x0 with the fit cut; returns the right end of the last item, or
  // nothing when the cut ended this paint.
  std::optional<int> DrawItemsLeftToRight(QPainter* dc, int x0, bool buttonFonts, bool prefix);
};

// The element under a point (client coordinates): first the visible, enabled top-layer
// elements of kinds 1 to 5, then the visible, enabled elements of kinds 1 to 5 (and, with
// multiLineLabels, the multi-line labels), each pass in ascending id order.
CExControl* HitTestControlMap(const std::map<int, CExControl*>& controls, const QPoint& pt,
                              bool multiLineLabels);
