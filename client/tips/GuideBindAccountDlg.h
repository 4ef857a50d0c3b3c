#pragma once
// The account-binding guide: one 700 x 480 picture on top of other windows that invites the
// user to bind the account. Its bind-now button, cut from the picture itself at (198, 362),
// asks its owner to open the account-binding page of the personal profile; it and the close
// button close the guide, which deletes itself.

#include <QImage>

#include <array>
#include <functional>

#include "ExControl.h"
#include "ExDialog.h"

class CGuideBindAccountDlg : public CExDialog {
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 480;
  static constexpr QRect kBindButton{198, 362, 300, 40};
  enum Element { kClose = 1, kBindNow = 2 };

  explicit CGuideBindAccountDlg(std::function<void()> bindNow);
  ~CGuideBindAccountDlg() override;

  void Create();

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void Close();

  std::function<void()> m_bindNow;
  const QImage* m_picture = nullptr;
  QImage m_buttonFrame;
  std::array<CExControl, 3> m_elements;
};
