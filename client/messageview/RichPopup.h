#pragma once
// A pop-up that a message view places and shows but that the conversation window draws: the
// new-message strip (CRichContentTip), the input strip (CRichContentInputing) and the item
// tool bar (CRichToolBar). The view owns each one it asked for. UI thread.

#include <QRect>
#include <QSize>
#include <QString>

class RichPopup {
 public:
  virtual ~RichPopup() = default;
  // The strip's stored value (the new-message strip keeps the sender it announces).
  virtual void SetValue(int value) = 0;
  // The strip's text: "%s:%s" of sender and message, or the visitor's current input.
  virtual void SetText(const QString& text) = 0;
  // Places the pop-up at the geometry (in the coordinates of the view's parent) and shows it.
  virtual void ShowAt(const QRect& geometry) = 0;
  // Moves a shown pop-up (size included).
  virtual void Move(const QRect& geometry) = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
  // The item tool bar: the character position of the picture it serves, which of its two
  // optional buttons ("点击添加到表情", "点击涂鸦") it offers, and its size.
  virtual void SetItemPosition(int /*position*/) {}
  virtual int ItemPosition() const { return -1; }
  virtual void ShowButtons(bool /*addToEmoticons*/, bool /*draw*/) {}
  virtual QSize Size() const { return {}; }
};
