#pragma once
// A small menu drawn as a skinned popup window (the chat window's screen-capture options).
//
// Looks like BCMenu but does not grab the keyboard and mouse: a click on a row posts
// WM_COMMAND with the row's command id to the owner, and the popup closes itself when a row
// is clicked or, after half a second of grace, when it is no longer the active window or its
// owner has gone. It deletes itself.

#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"

class CMenuDlg : public CExDialog {
 public:
  static constexpr int kMaxItems = 20;

  CMenuDlg();
  ~CMenuDlg() override;

  bool AddItem(UINT id, const QString& text);

  QPointer<QWidget> m_pOwner;  // receives WM_COMMAND (a CWnd)
  std::vector<QString> m_texts;
  std::vector<UINT> m_ids;
  std::map<UINT, int> m_checked;
  std::map<UINT, int> m_icons;
  int m_nX = 0;
  int m_nY = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nTicks = 0;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override {}
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void Close();
  std::array<CExControl, kMaxItems> m_rows;
};

// The open popup menu, or null.
extern QPointer<CMenuDlg> g_pMenuDlg;
