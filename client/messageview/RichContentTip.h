#pragma once
// The new-message strip: laid over the bottom 26 pixels of a message view that is scrolled up
// when a message arrives, it shows the sender's avatar and "name:summary". A click scrolls
// the view to its end and hides the strip; the view hides it too when it reaches its end. A
// child of the view's parent, shown without taking the focus; made once, hidden, and kept.
// While shown it follows the sender's avatar (once a second); hidden, it runs no timer. UI
// thread.

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QPointer>

#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "StripColours.h"

class CRichContentTip : public CExDialog {
 public:
  static constexpr int kHeight = 26;
  static constexpr int kAvatarId = 1;
  static constexpr int kAvatarSide = 18;
  // Both run only while the strip shows.
  static constexpr UINT_PTR kAvatarTimer = 2;  // 1000 ms: the sender's avatar
  static constexpr UINT_PTR kHideTimer = 3;    // 100 ms: hides once the shown flag is clear

  // view: the message view the strip belongs to (its parent is the strip's parent).
  explicit CRichContentTip(QAbstractScrollArea* view);
  ~CRichContentTip() override;

  void CreateHidden();
  // Fills the strip for the sender (m_nSenderId): the text's one-line summary after the
  // sender's name, and the sender's avatar. Nothing changes for sender -1.
  void SetTipText(const QString& text);
  // Shows the strip at (x, y) of its parent, width x 26, below `after` in the stacking order
  // when given (else above the view), without activating it.
  void ShowAt(int width, int y, int x, QWidget* after = nullptr);
  // Hides the strip and clears the shown flag.
  void HideStrip();
  // The colours of the current skin (again after a skin change).
  void ChooseColours();

  const QString& Text() const { return m_strText; }
  const CExControl& Avatar() const { return m_avatar; }
  StripColours Colours() const { return {m_clrFill, m_clrLine}; }

  void OnTimer(UINT_PTR id) override;

  HWND m_hView{};
  bool m_bInitialised = false;
  std::int32_t m_nSenderId = -1;
  bool m_bShown = false;
  std::int32_t m_nAvatarIndex = 0;
  QDateTime m_avatarTime;  // when the avatar shown was taken

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Loads the sender's avatar at 18 x 18 and remembers its index and the time.
  void LoadAvatar(std::int32_t avatarIndex, bool reload);
  void StopTimers();

  QPointer<QAbstractScrollArea> m_view;
  CExControl m_avatar;
  QString m_strText;
  COLORREF m_clrFill = 0;
  COLORREF m_clrLine = 0;
};
