#pragma once
// The frame of the settings windows ("系统设置", "个人资料设置"): the title, a column of tabs
// on the left, OK, Cancel and the close button on the shared dialog form, the pages beside the
// tabs. The frames that derive from it make, show and confirm their own pages. UI thread.

#include <functional>
#include <map>
#include <vector>

#include "ExDialog.h"

class CSetupFrameDlg : public CExDialog {
 public:
  enum Element : int { kClose = 1, kOk = 2, kCancel = 3, kTitle = 5, kFirstTab = 20 };
  static constexpr int kWidth = 632;
  static constexpr int kHeight = 519;

  CExControl& ElementAt(int id) { return *m_elements.at(id); }

 protected:
  CSetupFrameDlg() : CExDialog(nullptr) {}

  // The title, OK, Cancel, close and one tab per text from the top, OK and Cancel in the tab
  // order.
  void CreateFrameElements(const QString& title, const std::vector<QString>& tabs);
  void LoadSkin() override;
  // The form and the tab column, a chosen or hovered tab of those shown lighter (tab n counted
  // from 1); the controls come after what the frame draws over this.
  void DrawFrame(QPainter* dc, int tabCount, const std::function<bool(int n)>& shown);

  std::map<int, CExControl*> m_elements;  // owned by the element map of the base
  const QImage* m_form = nullptr;
};
