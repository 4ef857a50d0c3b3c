#pragma once
// The questions and notices the contact panes put to the user, all titled "提示": message
// boxes and the name entry dialog, each the active modal dialog (ActiveModalScope.h) while it
// runs. The program's default shows the real dialogs; tests
// register one that answers from a script and records what was asked. UI thread.

#include <QString>

#include <cstdint>
#include <optional>

#include "UpwardCalls.h"

class QWidget;

class PanePrompts : public UpwardCalls<PanePrompts> {
 public:
  // A notice with the face of the kind (the program's message box, button "确定").
  virtual void Notify(QWidget* parent, const QString& text, int kind);
  // A question with "确定" and "取消"; true unless the user cancelled or closed it.
  virtual bool Ask(QWidget* parent, const QString& text, int kind);
  // The name entry dialog (CNamedGroupDlg) in the mode, pre-filled, for a new group or for
  // renaming the group of the id; the trimmed text entered, nothing on cancel.
  virtual std::optional<QString> EnterName(QWidget* parent, int mode, const QString& initial,
                                           bool isNew, std::int32_t id);
};
