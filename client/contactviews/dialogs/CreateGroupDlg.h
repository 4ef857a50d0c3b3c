#pragma once
// The modal form in which the user names a new public group, chooses who may join it and
// writes its synopsis. It sends nothing: after IDOK (1) its opener reads the trimmed name,
// the trimmed synopsis and the validation type; the close button, "取消" and Escape end it
// with IDCANCEL (2). An empty name (blanks only) is told ("群名称不能为空！") and the form
// stays. Enter creates, except in the synopsis, where it starts a new line.

#include <QString>

#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"

class CExEdit;
class CSkinScrollWnd;
class GroupTextEdit;

class CCreateGroupDlg : public CExDialog {
 public:
  enum Element {
    kTitle = 1,
    kNameLabel = 2,
    kValidationLabel = 3,
    kSynopsisLabel = 4,
    kClose = 5,
    kCreate = 6,
    kCancel = 7,
    kAnyone = 8,  // validation radios 8, 9, 10 for types 0, 1, 2
    kVerify = 9,
    kNobody = 10,
  };

  CCreateGroupDlg(QWidget* parent, const QString& text);
  ~CCreateGroupDlg() override;

  const QString& Name() const { return m_strName; }
  const QString& Synopsis() const { return m_strSynopsis; }
  std::uint16_t ValidationType() const { return m_nValidationType; }

  CExControl& ElementAt(int id) { return m_elements[id]; }
  CExEdit* NameEdit() const { return m_pName; }
  GroupTextEdit* SynopsisEdit() const { return m_pSynopsis; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CheckAndCreate();
  void SelectValidation(std::uint16_t type);

  QString m_strName;
  QString m_strSynopsis;
  std::uint16_t m_nValidationType;
  CExEdit* m_pName;                          // child widget
  GroupTextEdit* m_pSynopsis;                // child widget
  CSkinScrollWnd* m_pScrollFrame = nullptr;  // belongs to the synopsis edit
  const QImage* m_pBackground = nullptr;
  CExControl m_elements[kNobody + 1];  // by element id; 0 unused
};
