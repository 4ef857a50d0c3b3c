#pragma once
// The program's password field: a small skinned child dialog with one password edit inside
// a one-pixel frame, showing the grey placeholder "请输入密码" while it is empty and has no
// focus. Every character shows as ● (U+25CF).
//
// The password stays inside the edit: it cannot be copied, cut or dragged out, the edit has
// no context menu, and it never goes to a tool tip, the log or the accessibility name (which
// reads the masked text). The box keeps only a digest of the text it last reported.
//
// Messages to the holder (lParam the box as a QWidget*): WM_CHILD_NOTIFY (3104) code 0 when
// the text changed, codes 2 and 3 for Tab and Shift+Tab; WM_CHILD_ACTIVATE (3031) (0, 0) for
// Enter. Escape does nothing (the holder does not see it).

#include <QByteArray>
#include <QFont>
#include <QLineEdit>
#include <QString>

#include "ExControl.h"
#include "ExDialog.h"

class CPwdEditDlg : public CExDialog {
 public:
  explicit CPwdEditDlg(QWidget* parent);
  ~CPwdEditDlg() override;

  // Sets the text: a non-empty text shows the edit; an empty one shows the placeholder
  // unless the edit has the focus.
  void SetText(const QString& text);
  QString GetText() const { return m_pEdit->text(); }
  QLineEdit* Edit() const { return m_pEdit; }

  int m_nEditHeight = 16;  // the login window sets 18
  QString m_strPlaceholder = QStringLiteral("请输入密码");
  bool m_bHasText = true;
  bool m_bHover = false;
  bool m_bInit = false;
  QFont m_font;
  CExControl* m_pFrameElement = nullptr;  // the holder's element that draws the frame

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;
  void OnCancel() override {}
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PostToHolder(UINT message, WPARAM wParam) const;
  void OnEditChange();
  void SetHasText(bool hasText);
  void ApplyEditColors();
  void SetHover();

  QLineEdit* m_pEdit;       // child widget
  QByteArray m_lastDigest;  // SHA-256 of the text last reported
};
