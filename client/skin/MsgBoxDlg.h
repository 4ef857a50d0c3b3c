#pragma once
// The program's own modal message box.
//
// Usually shown through ShowMsgBox. Callers that need its special modes construct it
// themselves: the forced-offline notice (m_nOfflineNotice, with the "修改密码" link and the
// "重新登录" button) and the block-list mode (m_bBlockList, with "管理屏蔽名单"). While shown,
// the box disables every other skinned window (except in block-list mode).
//
// Results: the first button 1 in sets 0 and 1 (7 and 8), 6 in set 3; the second button 7;
// the third button, the close button and Escape 2; the link 1; "重新登录" 1 with
// m_bReloginChosen set. The block-list button keeps the box open.

#include <QImage>
#include <QString>
#include <QStringList>

#include "ExControl.h"
#include "ExDialog.h"

class CMsgBoxDlg : public CExDialog {
 public:
  CMsgBoxDlg(QWidget* parent, const QString& text, const QString& caption, int buttons,
             bool firstDefault);
  ~CMsgBoxDlg() override;

  int m_nBoxWidth = 250;
  int m_nBoxHeight = 130;
  CExControl m_btnFirst;
  CExControl m_btnSecond;
  CExControl m_btnThird;
  CExControl m_btnClose;
  CExControl m_lblCaption;
  CExControl m_lnkPassword;
  CExControl m_btnRelogin;
  CExControl m_btnBlockList;
  QString m_strCaption;
  QString m_strText;
  int m_nButtons = 0;
  bool m_bFirstDefault = false;
  const QImage* m_hForm = nullptr;
  QStringList m_lines;
  int m_nLayout = 0;  // 0 list layout, any other value the icon layout
  int m_nIcon = 0;    // 0 to 4; other values draw no icon
  int m_nOfflineNotice = 0;
  bool m_bBlockList = false;
  int m_nNoticeWidth = 0;
  int m_nLinkWidth = 0;
  bool m_bRelogin = false;
  bool m_bReloginChosen = false;
  bool m_bYesNo = false;
  bool m_bAutoSize = true;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void LayoutText();
  CExControl* Element(int id);
};
