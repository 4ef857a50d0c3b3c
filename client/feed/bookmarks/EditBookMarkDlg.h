#pragma once
// The editor of one bookmark (modal): its name, its address and whether it is the default.
// Mode 1 adds ("添加书签"), mode 0 modifies ("修改书签"). Confirming trims both texts and refuses
// an empty address, an empty name and a name with one of / \ : * ? < > ' " |.

#include <QString>

#include <optional>

#include "ExDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CEditBookMarkDlg : public CExDialog {
 public:
  CEditBookMarkDlg(QWidget* parent, int mode);

  QString name;
  QString address;
  int isdefault = 0;

  // Fills the edits from name, address and isdefault and selects the name.
  void Fill();
  // Confirms: true (and the fields set) when the texts are accepted; else the message shown
  // and the edit to correct focused.
  bool Validate();
  // What refuses the texts: the message, and whether the address (else the name) is wrong.
  struct Refusal {
    QString message;
    bool address = false;
  };
  static std::optional<Refusal> Check(const QString& name, const QString& address);

  QLineEdit& NameEdit() { return *m_name; }
  QLineEdit& AddressEdit() { return *m_address; }
  QCheckBox& DefaultBox() { return *m_default; }
  QPushButton& OkButton() { return *m_ok; }

 protected:
  void DrawDialog(QPainter* dc) override;

 private:
  int m_mode;
  QLineEdit* m_name;
  QLineEdit* m_address;
  QCheckBox* m_default;
  QPushButton* m_ok;
  QPushButton* m_cancel;
};
