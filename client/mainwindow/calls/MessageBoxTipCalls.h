#pragma once
// What the main window and its tray ask of the message box's tray pop-up: whether it exists
// and shows, whether it holds a screen point, hiding it, placing it for the pending notices
// (onlyWhenChanged: only when its number of rows would change), and its window (for the
// demo's screenshot). The message box
// registers the implementation; until then there is no pop-up. UI thread.

#include <QPoint>

class QWidget;

#include "UpwardCalls.h"

class MessageBoxTipCalls : public UpwardCalls<MessageBoxTipCalls> {
 public:
  virtual bool Exists() { return false; }
  virtual bool Shown() { return false; }
  virtual bool Contains(const QPoint& /*screenPoint*/) { return false; }
  virtual void Hide() {}
  virtual void UpdateAndPlace(bool /*onlyWhenChanged*/) {}
  virtual QWidget* Window() { return nullptr; }
};
