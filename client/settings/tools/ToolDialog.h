#pragma once
// The look that the small dialogs of the settings share: the frame picture
// "kiv_msgbox_form.gif" in nine slices, a title label at (20, 15) in the skin's title colour,
// the close box from "V4_4_Btn_1.png" at the top right, buttons from the skin's button
// pictures with the skin's button-text colour, and optionally the bottom band in the skin's
// band colour. The elements are owned here by id.

#include <QSize>
#include <QString>

#include <map>

#include "ExDialog.h"

class CToolDialog : public CExDialog {
 public:
  CExControl& ElementAt(int id) { return *m_elements.at(id); }

 protected:
  CToolDialog(QWidget* parent, QSize size, QString title, bool band);

  bool OnInitDialog() override;
  // The dialog's elements (AddElement, AddCloseBox, AddButton) and child windows.
  virtual void CreateElements() = 0;
  // Drawn after the form and before the elements.
  virtual void DrawExtras(QPainter* /*dc*/) {}

  CExControl& AddElement(int id, int kind, const QString& text, const QRect& place,
                         COLORREF colour);
  void AddTitle(int id);
  void AddCloseBox(int id);
  // A button drawn from a four-frame picture of the skin ("V4_4_Btn_3.png" for the buttons
  // of the bottom band, "V4_4_Btn_2.png" or "head_btn2.png" beside lists).
  CExControl& AddButton(int id, const QString& text, const QRect& place, const QString& picture);
  void SetEnabled(int id, bool enabled);

  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;

  const QSize m_size;
  const QString m_title;

 private:
  struct Look {
    QString picture;
    int frames = 4;
    int sourceY = 0;
  };
  bool m_band;
  const QImage* m_form = nullptr;
  std::map<int, CExControl*> m_elements;  // owned by the element map of the base
  std::map<int, Look> m_looks;
};
