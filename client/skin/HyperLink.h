#pragma once
// A static shown as a web-style link: link, visited and hover colours, underlined while the
// mouse is over it (or always, or never), the hand cursor, its target as tool tip, and sized
// to its text. A press is reported to the parent as WM_COMMAND (low word of wParam the
// control id, high word STN_CLICKED, lParam the link's handle); the parent decides what the
// click does, and opens the target with Open when the link leads to an address.

#include <QFont>
#include <QString>

#include "Colorref.h"
#include "LinkGeometry.h"
#include "RoleColours.h"
#include "Wnd.h"

constexpr UINT STN_CLICKED = 0;

class CHyperLink : public CWnd {
 public:
  explicit CHyperLink(QWidget* parent = nullptr);
  ~CHyperLink() override;

  // Binds the link to a static of a dialog: its text, place in the parent and style. An empty
  // target takes the text and an empty text takes the target; the fonts come from the
  // control's font (the application's font when it has none set); with automatic sizing on,
  // the link is sized to its text (FitLinkToText); the target becomes the tool tip.
  void SubclassStatic(const QString& text, const QRect& rect, unsigned style);

  void SetURL(const QString& url);
  QString GetURL() const { return m_strURL; }
  QString GetWindowText() const { return m_strText; }
  void SetCtrlId(int id) { m_nCtrlId = id; }
  int GetCtrlId() const { return m_nCtrlId; }
  // -1: underlined only while hovered (the default); 1: always; other values: never.
  void SetUnderline(int underline);
  int GetUnderline() const { return m_nUnderline; }
  void SetVisited(bool visited);
  bool GetVisited() const { return m_bVisited; }
  void SetAutoSize(bool adjustToFit) { m_bAdjustToFit = adjustToFit; }
  bool IsHovered() const { return m_bOverControl; }
  // The colour and font the text is drawn with now.
  QColor TextColor() const;
  const QFont& CurrentFont() const { return IsUnderlined() ? m_underlineFont : m_font; }

  // Opens the target in the desktop's browser or mail program when its scheme is http, https
  // or mailto (anything else is refused); an opened link becomes visited. False when refused
  // or not opened.
  bool Open();

  static constexpr UINT_PTR kHoverTimer = 100;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void MakeFonts();
  void SizeToText();
  bool IsUnderlined() const;

  // The skin's link colour, hovered too (the underline marks the hover); a visited link in
  // the web's visited purple.
  QColor m_crLinkColour = ColorFromRef(LinkColour());
  QColor m_crVisitedColour{85, 26, 139};
  QColor m_crHoverColour = m_crLinkColour;
  bool m_bOverControl = false;
  bool m_bVisited = false;
  int m_nUnderline = -1;
  bool m_bAdjustToFit = true;
  unsigned m_style = 0;
  int m_nCtrlId = 0;
  QString m_strURL;
  QString m_strText;
  QFont m_font;
  QFont m_underlineFont;
};
