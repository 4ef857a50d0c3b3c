#pragma once
// The one modal dialog that is open at the moment (theActiveModalDlg). The openers of the
// dialogs that the contact panes and the group commands run (the order dialogs, the
// create-group dialog, the name entry, the contact picker, the panes' questions) make the
// dialog the active one while it runs; notices that arrive meanwhile (a forced sign-off, a
// changed password) and message boxes of operations that run meanwhile take it as their
// parent, so that they show over it. The pointer is guarded: it reads null once its dialog is
// destroyed. UI thread.

#include <QPointer>
#include <QWidget>

// The active modal dialog, null when none is open.
QWidget* ActiveModalDialog();
// Forgets the active modal dialog.
void ClearActiveModalDialog();
// The parent of a notice: the active modal dialog when one is open, else fallback.
QWidget* NoticeParent(QWidget* fallback);

// Makes a dialog the active modal dialog for the life of the scope, then gives the place back
// to the dialog that held it before (a picker opened from a modal dialog hands back to it).
class ActiveModalScope {
 public:
  explicit ActiveModalScope(QWidget* dialog);
  ~ActiveModalScope();
  ActiveModalScope(const ActiveModalScope&) = delete;
  ActiveModalScope& operator=(const ActiveModalScope&) = delete;

 private:
  QPointer<QWidget> m_previous;
};
