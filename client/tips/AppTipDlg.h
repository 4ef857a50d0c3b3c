#pragma once
// The timed tip: a 370 x 190 notice at the work area's corner telling that something new waits
// in the application centre ("您有新的投票。" or "您的公告板上有新内容。") with the button
// "去看看"; it plays the message sound when the sound settings allow it and closes itself ten
// seconds after it was made. "去看看" on the votes tip has the application centre open the
// votes window; on the bulletin tip it only closes. Each tip is a heap object that deletes
// itself when it closes. UI thread.

#include <array>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "TimerHost.h"

class CAppTipDlg final : public CExDialog {
 public:
  static constexpr int kWidth = 370;
  static constexpr int kHeight = 190;
  static constexpr UINT_PTR kLifeTimer = 1;
  static constexpr UINT kLifeMs = 10000;
  enum Kind { kVotes = 0, kBulletin = 1 };
  enum Element { kClose = 1, kTitle, kText, kGoSee };

  // timers: the tip's own window's when null.
  CAppTipDlg(QWidget* parent, int kind, const QString& text, TimerHost* timers = nullptr);
  ~CAppTipDlg() override;

  // Initialises and shows the tip.
  void Create();

  int Kind() const { return m_kind; }
  const CExControl& ElementAt(int id) const { return m_elements[static_cast<std::size_t>(id)]; }

  void OnTimer(UINT_PTR id) override;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  int OnNcHitTest(const QPoint& screenPt) override;
  void OnCancel() override;

 private:
  void CloseTip();

  const int m_kind;
  const QString m_text;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost& m_timers;
  const QImage* m_form = nullptr;
  bool m_closing = false;
  std::array<CExControl, kGoSee + 1> m_elements;
};

// The caption strip of the small notices: a point of the top 30 pixels of the client area,
// except the 32 pixels at its right, drags the window.
bool InNoticeCaptionStrip(const QWidget& window, const QPoint& screenPt);
