#pragma once
// A pop-up that a message view places and shows but that the conversation window draws: the
// new-message strip (CRichContentTip), the input strip (CRichContentInputing) and the item
// tool bar (CRichToolBar). The view owns each one it asked for. UI thread.

#include <QRect>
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
};
