#pragma once
// The bubble of the tray corner: one class for four uses, chosen by its mode. 1, a system
// message of the service (340 x 200, fades in, the message's page; stays until closed or for
// the message's seconds; logged in systemlog, or only logged when it was read elsewhere);
// 2, the personal folder grew too large (360 x 160, three buttons); 3, a short notice
// (200 x 130, slides up, about five seconds and longer while the pointer rests on it); 4, a
// message from an OA system (340 x 200, like 1, at most 6000 seconds). Modes 1 and 4 report the
// message read (215). Each bubble is a heap object that deletes itself when it closes; bubbles
// open together lie on top of each other in the corner, the later in front. Where the platform
// cannot place windows (Wayland) the bubble hands its text to the desktop's notifications
// instead of showing itself.
//
// The page of modes 1 and 4 is shown in a text view that runs no script and loads nothing
// from outside; a click on a web link in it opens the link in the desktop's browser, other
// links do nothing. UI thread.

#include <QStringList>
#include <QTextBrowser>

#include <array>
#include <functional>
#include <memory>

#include "AnimationTimeline.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "TimerHost.h"

// The view of a bubble's page: resources (pictures, style sheets) are never loaded; a picture
// shows as one clear pixel.
class InertPageView final : public QTextBrowser {
 public:
  explicit InertPageView(QWidget* parent);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

class CBubbleTipDlg final : public CExDialog {
 public:
  enum Mode { kSystemMessage = 1, kFolderSize = 2, kNotice = 3, kOaMessage = 4 };
  enum Element { kDetails = 1, kCancel, kChangeSettings, kClose };
  enum Timer : UINT_PTR {
    kSlideTimer = 1,
    kHoverTimer,
    kFadeTimer,
    kLifeTimer,
    kStoreTimer,
    kShowTimer,
  };
  static constexpr int kOaSeconds = 6000;

  static QSize SizeOf(int mode);

  // timers: where the bubble arms its timers (its own window's when null).
  CBubbleTipDlg(QWidget* parent, int mode, TimerHost* timers = nullptr);
  ~CBubbleTipDlg() override;

  // Modes 2 and 3.
  void SetMessage(const QString& text, const QString& title);
  // Modes 1 and 4: the four values are only kept.
  void SetSystemMessage(const QString& title, const QString& subject, std::int64_t time,
                        const QString& content);
  // 0: no limit.
  void SetDisplaySeconds(int seconds) { m_displaySeconds = seconds; }
  // Mode 1: the message is logged and the bubble closes without being shown.
  void SetStoreOnly(bool storeOnly) { m_storeOnly = storeOnly; }
  // Mode 4.
  void SetOaSender(const QString& oaName, const QString& mail, const QString& name);
  // Mode 2: what "查看详情" opens (the folder cleaner).
  void SetOpenDetails(std::function<void()> open) { m_openDetails = std::move(open); }

  // Initialises the hidden bubble and starts its timers.
  void Create();

  // Logs a system message in systemlog (its entry of the recent conversations follows).
  static bool SaveSystemMessage(const QString& subject, const QString& plainText,
                                const QString& content, std::int64_t time);
  // Logs a message of an OA system in oa_message, shown or not.
  static bool SaveOaMessage(const QString& oaName, const QString& mail, const QString& name,
                            const QString& subject, const QString& content, const QString& link,
                            std::int64_t time);

  int Mode() const { return m_mode; }
  const QString& Title() const { return m_title; }
  // Modes 2 and 3: the notice text.
  const QString& Text() const { return m_text; }
  // Mode 3: the notice's lines when it takes two or more (drawn by the bubble), else empty.
  const QStringList& Lines() const { return m_lines; }
  const QString& Page() const { return m_page; }
  InertPageView* View() const { return m_view; }
  const CExControl& ElementAt(int id) const { return m_elements[static_cast<std::size_t>(id)]; }

  // A tick of one of the bubble's timers.
  void OnTimer(UINT_PTR id) override;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  // Escape, and the close of the window system.
  void OnCancel() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void CreateElements();
  void BuildPage(bool boldTime);
  // The bubble at its corner, or its text at the desktop's notifications where windows
  // cannot be placed (then it closes).
  bool ShowInCorner(std::uint32_t animation);
  // The message's read stamp of kind 9 (system) or 10 (OA) is reported once and dropped.
  void ReportRead();
  void CloseBubble();

  const int m_mode;
  std::unique_ptr<TimerHost> m_ownTimers;
  TimerHost& m_timers;
  QString m_text;
  QString m_title;
  QString m_subject;
  std::int64_t m_time = 0;
  QString m_content;
  int m_displaySeconds = 0;
  bool m_storeOnly = false;
  QString m_oaName;
  QString m_mail;
  QString m_senderName;
  QStringList m_lines;
  int m_ticks = 0;
  bool m_hovered = false;
  bool m_pageWritten = false;
  bool m_closing = false;
  QString m_page;
  InertPageView* m_view = nullptr;
  QtAnimationTimeline m_timeline;
  const QImage* m_form = nullptr;
  std::function<void()> m_openDetails;
  std::array<CExControl, kClose + 1> m_elements;
};
