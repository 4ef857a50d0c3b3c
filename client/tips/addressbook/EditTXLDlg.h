#pragma once
// The contact dialog of the address book: "新建联系人" or "修改联系人" with the name, the
// fixed telephone, the mobile number (64 characters each) and a remark (60). 保存 refuses a
// name that is blank ("姓名不能为空！", the focus back on the name) and otherwise ends with 1,
// the texts taken as typed; 取消, the close button and Escape end with 2. Enter saves unless
// the remark has the focus. Modal.

#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>
#include <functional>

#include "AddressBookEntry.h"
#include "ExControl.h"
#include "ExDialog.h"

class CEditTXLDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kSave,
    kCancel,
    kTitle,
    kNameLabel,
    kPhoneLabel,
    kMobileLabel,
    kRemarkLabel
  };
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 350;
  static constexpr int kFieldLimit = 64;
  static constexpr int kRemarkLimit = 60;

  // tell shows a refusal over the dialog.
  CEditTXLDlg(QWidget* parent, bool isNew, AddressBookEntry entry,
              std::function<void(QWidget*, const QString&)> tell);
  ~CEditTXLDlg() override;

  // Checks and takes the texts: true when the dialog may end with 1.
  bool Save();
  const AddressBookEntry& Entry() const { return m_entry; }
  QLineEdit* NameEdit() const { return m_fields[0]; }
  QLineEdit* PhoneEdit() const { return m_fields[1]; }
  QLineEdit* MobileEdit() const { return m_fields[2]; }
  QPlainTextEdit* RemarkEdit() const { return m_remark; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  bool OnInitDialog() override;

 protected:
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  bool m_isNew;
  AddressBookEntry m_entry;
  std::function<void(QWidget*, const QString&)> m_tell;
  std::array<QLineEdit*, 3> m_fields{};  // children, deleted with the dialog
  QPlainTextEdit* m_remark = nullptr;
  const QImage* m_form = nullptr;
  std::array<CExControl, kRemarkLabel + 1> m_elements;
};
