#pragma once
// The maker of a message view's pop-ups, registered by the conversation window, which draws
// them. Without a registered maker no pop-up exists and every operation on one does nothing.

#include <QStringList>

#include <memory>

#include "RichPopup.h"
#include "UpwardCalls.h"
#include "WinTypes.h"

class QWidget;

class RichPopupCalls : public UpwardCalls<RichPopupCalls> {
 public:
  // Each is a hidden pop-up of the view; view is its widget, viewWindow its handle.
  virtual std::unique_ptr<RichPopup> CreateContentTip(QWidget* /*view*/, HWND /*viewWindow*/) {
    return nullptr;
  }
  virtual std::unique_ptr<RichPopup> CreateContentInputing(QWidget* /*view*/, HWND /*viewWindow*/) {
    return nullptr;
  }
  virtual std::unique_ptr<RichPopup> CreateToolBar(QWidget* /*view*/, HWND /*viewWindow*/) {
    return nullptr;
  }
  // The process-wide full-size picture viewer: shows the pictures, opened at index current.
  virtual void ShowSourcePictures(const QStringList& /*paths*/, int /*current*/) {}
};
