#pragma once
// The skin chooser "皮肤选择": a 310 x 140 pop-up below the main window's skin button with a
// preview of each installed skin (skin/skindata.ini lists them; each skin's view.gif holds two
// 64 x 65 frames, normal and highlighted), the current skin's preview marked. A click on
// another skin posts its name to the main window (3064), which switches every skinned window
// to it; the pop-up closes on a choice, Enter, Escape, its close box, or once another window
// is in front (checked every 100 ms). A skin without a readable preview is left out; at most
// the first four previews are shown. A heap object that deletes itself when it closes. UI
// thread.

#include <QImage>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "ExControl.h"
#include "ExDialog.h"
#include "TimerHost.h"

class CSelSkinDlg final : public CExDialog {
 public:
  static constexpr int kWidth = 310;
  static constexpr int kHeight = 140;
  static constexpr int kPageSize = 4;
  static constexpr int kFirstPreview = 100;
  static constexpr UINT_PTR kForegroundTimer = 1;
  enum Element { kClose = 1, kTitle };

  // topLeft in screen coordinates; the choice goes to owner. timers: the pop-up's own
  // window's when null.
  CSelSkinDlg(QWidget* parent, HWND owner, QPoint topLeft, TimerHost* timers = nullptr);
  ~CSelSkinDlg() override;

  // Reads the skin list, shows the pop-up in front.
  void Create();

  const QStringList& SkinNames() const { return m_names; }
  int CurrentIndex() const { return m_current; }
  // The preview element of skin index i, or null.
  const CExControl* Preview(int index) const;

  void OnTimer(UINT_PTR id) override;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnCancel() override;
  void OnOK() override;

 private:
  void ReadSkins();
  void CloseChooser();

  HWND m_owner;
  QPoint m_topLeft;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost& m_timers;
  QStringList m_names;
  std::vector<QImage> m_previews;
  std::vector<std::unique_ptr<CExControl>> m_previewElements;
  int m_current = -1;
  bool m_closing = false;
  const QImage* m_form = nullptr;
  std::array<CExControl, kTitle + 1> m_elements;
};
