#pragma once
// The base of the wizard's pages: a skinned child dialog (378 x 370) of the wizard with its
// drawn elements, texts from the string table, and the wizard's keys passed up while a page
// holds the focus.

#include <QString>

#include <map>
#include <memory>

#include "ExDialog.h"

class CVantorixInstallDlg;

class CInstallPage : public CExDialog {
 public:
  explicit CInstallPage(CVantorixInstallDlg* wizard);

  // The element with the id (made on first use).
  CExControl& Element(int id);
  bool IsChecked(int id);
  void SetElementText(int id, const QString& text);
  // Registers the elements, texts and positions (runs once, before the page is first shown).
  void CreatePage();

 protected:
  // A text element at (x, y), 15 pixels high; grey texts use 0x777777, titles weight 600.
  CExControl& AddText(int id, int x, int y, int width, const QString& text, bool grey = false);
  CExControl& AddTitle(int id, const QString& text);
  // A check box or radio button (16 pixels high), ticked or not.
  CExControl& AddChoice(int id, int kind, int x, int y, int width, const QString& text,
                        bool checked);
  virtual void BuildPage() = 0;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void DrawDialog(QPainter* dc) override;
  // Whether the framework's input routing (Tab, arrows, Space) runs before the wizard's keys.
  bool m_bRouteInput = true;

  CVantorixInstallDlg* m_pWizard;

 private:
  std::map<int, std::unique_ptr<CExControl>> m_elements;
};
