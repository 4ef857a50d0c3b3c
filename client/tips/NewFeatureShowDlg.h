#pragma once
// The new-feature slide show: three 700 x 480 pictures shown once after an update, on top of
// other windows. It advances every five seconds; while the pointer rests on it (the main
// window tells it) it pauses and offers previous and next buttons; the last picture carries a
// try-it-now button. Closing (its close button, try it now, Escape or Enter) writes
// [systemswitch] ShowNewFeature = 0, tells its owner and deletes the window.

#include <array>
#include <functional>

#include "ExControl.h"
#include "ExDialog.h"

class CNewFeatureShowDlg : public CExDialog {
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 480;
  static constexpr int kSlides = 3;
  static constexpr UINT_PTR kSlideTimer = 1;
  static constexpr UINT kSlideMs = 5000;
  enum Element { kClose = 1, kPrevious = 2, kNext = 3, kTryIt = 50 };

  explicit CNewFeatureShowDlg(std::function<void()> closed);
  ~CNewFeatureShowDlg() override;

  void Create();
  // The pointer rests on the slide show (pause) or has left it (advance again).
  void SetSlideTimer(bool inside);

  int Index() const { return m_index; }
  bool Running() const { return m_running; }
  const CExControl& ElementAt(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  CExControl& Element(int id);
  // Shows picture index (0 to 2), the try-it-now button on the last one.
  void ShowSlide(int index);
  void Step(int delta);
  void Close();

  std::function<void()> m_closed;
  int m_index = 0;
  bool m_running = true;
  const QImage* m_picture = nullptr;
  std::array<CExControl, 4> m_elements;  // close, previous, next, try it now
};
