#pragma once
// The installer's message box: a caption band, the text, and one row of buttons by button set.
//
// Sets: 0 "确定" (result 1); 1 "确定" (1) and "取消" (2); 4 "是" (6) and "否" (7). The close
// box and Escape answer 2, Enter acts as the first button. The focus mark starts on the first
// button with the default-button flag, else on the last of a two-button set.

#include <QString>

#include <array>

#include "ExDialog.h"

class CInstallMsgBox : public CExDialog {
 public:
  CInstallMsgBox(QWidget* parent, const QString& text, const QString& caption, int buttons,
                 bool defaultFirst);

  enum Element { kFirst = 1, kNo = 2, kCancel = 3, kClose = 4, kCaption = 5 };
  CExControl& Button(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  // The answer the box ended with, or -1 while it is open.
  int Answer() const { return m_nAnswer; }

  // Runs a box modally and returns its answer.
  static int ShowMessage(int buttons, QWidget* parent, const QString& text, const QString& caption,
                         bool defaultFirst);

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void DrawDialog(QPainter* dc) override;

 private:
  void Answer(int result);

  QString m_strText;
  QString m_strCaption;
  int m_nButtons;
  bool m_bDefaultFirst;
  int m_nAnswer = -1;
  std::array<CExControl, 6> m_elements;
};
