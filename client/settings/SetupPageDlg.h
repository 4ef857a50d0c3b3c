#pragma once
// The common part of the system settings pages: a child dialog of the frame, placed and sized
// by it, white with its drawn elements (owned here by id), its edit boxes framed, and a rule
// in the skin's separator colour beside each group title. Enter and Esc in the page, also in
// one of its boxes, are clicks on the frame's OK (2) and close (1) elements. A page that
// refuses its input brings itself forward through the frame before it tells the user why.

#include <QLine>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "ExDialog.h"
#include "SetupPage.h"

class QLineEdit;

class CSetupPageDlg : public CExDialog, public SetupPage {
 public:
  CSetupPageDlg(QWidget* frame, int number);

  QWidget& PageWindow() override { return *this; }
  // How the page asks the frame to show a page (the frame sets it).
  void SetShowPage(std::function<void(int)> show) { m_showPage = std::move(show); }

  CExControl& ElementAt(int id) { return *m_elements.at(id); }
  bool Checked(int id) const { return m_elements.at(id)->m_nCheck == 1; }

 protected:
  struct ElementPlan {
    int id;
    int kind;
    const char16_t* text;
    QRect place;
    COLORREF colour;
  };

  bool OnInitDialog() override;
  // The page's elements and boxes (AddElements, AddEdit, m_rules).
  virtual void CreateElements() = 0;
  // After a click on an element; check boxes and radio buttons have toggled already.
  virtual void OnElementClick(int /*id*/) {}

  void AddElements(std::initializer_list<ElementPlan> plans);
  QLineEdit* AddEdit(const QRect& place, int maxLength);
  // A box of the page made elsewhere, framed as the page's own.
  void FrameEdit(QLineEdit* edit);
  void SetChecked(int id, bool checked);
  void SetEnabled(int id, bool enabled);
  // Checks the one radio and clears the others.
  void ChooseRadio(int id, std::initializer_list<int> group);
  // Asks the frame to show this page.
  void BringForward();
  // Brings the page forward, tells the refusal and gives the box the focus; false.
  bool Refuse(const QString& text, int layout, QWidget* focus);

  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;

  std::vector<QLine> m_rules;  // drawn in the skin's separator colour

 private:
  int m_number;
  std::function<void(int)> m_showPage;
  std::map<int, CExControl*> m_elements;  // owned by the element map of the base
  std::vector<QPointer<QLineEdit>> m_edits;
};
