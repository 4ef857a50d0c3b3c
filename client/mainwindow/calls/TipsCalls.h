#pragma once
// What the main window asks of the tips above it: the new-mail tip's window, the show of
// new features, the hot-key warning, the skin chooser and the account-binding guide. The tips
// register their implementation when they exist (UpwardCalls.h). UI thread.

#include <QPoint>

#include "UpwardCalls.h"

class QWidget;

class TipsCalls : public UpwardCalls<TipsCalls> {
 public:
  // Creates the new-mail tip's window (the desktop its parent).
  virtual void CreateNewMailTip() {}
  // Prepares the show of new features; its window follows from the main window's timer.
  virtual void PrepareNewFeatureShow() {}
  // Runs the warning that global hot keys could not be registered, with its choice not to
  // show it again; kind 0 both keys failed, 1 the first, 2 the second.
  virtual void ShowHotKeyWarning(int /*kind*/) {}
  // Opens a new skin chooser with its top-left corner at the screen point, in front of the
  // main window; returns its window (null when none was opened).
  virtual QWidget* OpenSkinChooser(QPoint /*topLeft*/) { return nullptr; }
  // Shows the guide that reminds the user to bind the account (modeless, on the desktop).
  virtual void ShowBindAccountGuide() {}
};
