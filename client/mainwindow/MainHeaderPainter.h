#pragma once
// What the main window paints of its own above the elements: the skin's background picture
// (and, at the first paint, the search box's colour picked from it), the own name (red while
// the user is marked) with the status button placed after it, the search hint while the box
// is hidden, the signature's texts, and the organisation's name in the title strip with the
// login-places link placed after it. UI thread.

#include <QFont>
#include <QString>
#include <QTransform>

#include <functional>

#include "Colorref.h"

class CExControl;
class QImage;
class QPainter;
class QWidget;
struct ContactInfo;

class CMainHeaderPainter {
 public:
  // window: the main window painted; element: its element of an id; searchBox: its search
  // box, or null before it exists.
  CMainHeaderPainter(QWidget& window, std::function<CExControl&(int)> element,
                     std::function<QWidget*()> searchBox);
  CMainHeaderPainter(const CMainHeaderPainter&) = delete;
  CMainHeaderPainter& operator=(const CMainHeaderPainter&) = delete;

  // The skin load: its background picture (the image cache's) and main text colour
  // ("q-maindlg" clr1).
  void SetSkin(QImage* background, COLORREF mainText);
  COLORREF MainText() const { return m_clrMainText; }
  // The main panel is built: the name's font made, the search box's colour picked anew.
  void ResetForPanel();
  // The organisation name shown in the title strip (none: the logo shows).
  const QString& OrgName() const { return m_strOrgName; }
  void SetOrgName(const QString& name) { m_strOrgName = name; }
  // The background colour of the search box, picked from the painted background (0 until the
  // first paint).
  COLORREF SearchBoxColor() const { return m_clrSearchBox; }

  void DrawBackground(QPainter* dc);
  void DrawOwnName(QPainter* dc, const ContactInfo& own);
  void DrawSearchHint(QPainter* dc);
  void UpdateSignatureTexts(const ContactInfo& own);
  // True when the login-places elements moved and the title strip is to be repainted.
  bool DrawOrganisationName(QPainter* dc);

 private:
  // From the painted picture, onto which the painter maps the window's coordinates.
  void PickSearchBoxColor(const QImage& painted, const QTransform& onto);

  QWidget& m_window;
  std::function<CExControl&(int)> m_element;
  std::function<QWidget*()> m_searchBox;
  QImage* m_pBackground = nullptr;  // "kiv_main_form.png" of the skin (the image cache's)
  COLORREF m_clrMainText = 0;
  QString m_strOrgName;  // the organisation name, read at the first skin load
  QFont m_nameFont;      // the own name: 18 px "宋体" 600
  COLORREF m_clrSearchBox = 0;
};
