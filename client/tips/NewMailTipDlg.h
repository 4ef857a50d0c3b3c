#pragma once
// The new-mail tip: a borderless 310 x 130 pop-up at the work area's corner that announces the
// mail events of the signed-in account one at a time, ten seconds each (NewMailQueue.h): one
// new mail with its subject, or several with the link "查看全部". A click on the subject or the
// link opens the web mail; the close button only hides the tip, the next event still waits for
// the ten seconds to run out. With [BaseSetup] popnewmail not 1 the events drain without being
// shown. One tip for the process, made hidden at start and fed through its queue.
//
// An event's text is a list of fields separated by carriage returns: 0 the account, 1 to 3 a
// summary whose middle part is emphasised, 4 the subject behind a three-character prefix, 5 a
// line whose first three characters are a label. UI thread.

#include <array>
#include <functional>
#include <memory>

#include "ExControl.h"
#include "ExDialog.h"
#include "NewMailQueue.h"
#include "TimerHost.h"

class CNewMailTipDlg final : public CExDialog {
 public:
  static constexpr int kWidth = 310;
  static constexpr int kHeight = 130;
  // The queue's tick, which runs only while an event waits or holds the tip.
  static constexpr UINT_PTR kTickTimer = 1;
  static constexpr UINT kTickMs = 100;
  enum Element { kClose = 1, kSubjectLabel = 3, kSubject = 4, kFourthLine = 6, kViewAll = 7 };

  // openMail opens the web mail (the main window's web sign-on); timers: the tip's own
  // window's when null.
  explicit CNewMailTipDlg(std::function<void()> openMail, TimerHost* timers = nullptr);
  ~CNewMailTipDlg() override;

  void Create();
  // Appends one event (kind 8 or 9) to the queue; never shows anything itself.
  void QueueEvent(int kind, const QString& text);

  const NewMailQueue& Queue() const { return m_queue; }
  const CExControl& ElementAt(int id) const { return m_elements[static_cast<std::size_t>(id)]; }

  void OnTimer(UINT_PTR id) override;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  int OnNcHitTest(const QPoint& screenPt) override;

 private:
  void Show();
  // The elements of the current event (kind 8: subject and fourth line; 9: the link).
  void LayOutEvent();

  std::function<void()> m_openMail;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost& m_timers;
  NewMailQueue m_queue;
  bool m_ticking = false;  // kTickTimer runs
  const QImage* m_background = nullptr;
  QImage m_icon;
  std::array<CExControl, kViewAll + 1> m_elements;
};
