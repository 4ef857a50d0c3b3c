#pragma once
// The visitor-typing strip: right below the message view of a visitor conversation, it shows
// "访客正在输入：" and what the visitor is typing, in a small text box with skinned scroll
// bars. The view places, shows and hides it; made once, hidden, and kept. A child of the
// view's parent, shown without taking the focus. UI thread.

#include <QPointer>
#include <QTextEdit>

#include "ExDialog.h"
#include "RichEditEx.h"
#include "StripColours.h"

class CSkinScrollWnd;

class CRichContentInputing : public CExDialog {
 public:
  static constexpr int kHeight = 52;
  static constexpr UINT_PTR kHideTimer = 1;  // 100 ms: hides once the shown flag is clear
  static constexpr int kTextBoxId = 2085;

  explicit CRichContentInputing(QWidget* view);
  ~CRichContentInputing() override;

  void CreateHidden();
  // Shows "访客正在输入：" and the text and scrolls the box to its end; the same text as
  // last time changes nothing.
  void SetInputText(const QString& text);
  // Places the strip (coordinates of its parent) and shows it without activating it.
  void ShowAt(const QRect& geometry);
  // Hides the strip and clears the shown flag.
  void HideStrip();
  void ChooseColours();

  CRichEditEx* TextBox() const { return m_box; }
  StripColours Colours() const { return {m_clrFill, m_clrLine}; }

  void OnTimer(UINT_PTR id) override;

  HWND m_hView{};
  bool m_bInitialised = false;
  QString m_strLastText;
  bool m_bShown = false;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ScrollBoxToEnd();

  CRichEditEx* m_box = nullptr;  // a child, deleted with the strip
  CSkinScrollWnd* m_pScroll = nullptr;
  COLORREF m_clrFill = 0;
  COLORREF m_clrLine = 0;
  bool m_bFollowEnd = false;  // the box goes to its end when its text is laid out
};
