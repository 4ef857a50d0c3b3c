/*
 * Shows the default prompts as modal dialogs: the message box with one button or two, and the name
 * entry dialog.
 */
#include "contactviews/dialogs/PanePrompts.h"

#include "ActiveModalScope.h"
#include "ShowMsgBox.h"
#include "contactviews/dialogs/NamedGroupDlg.h"

namespace {
const QString kNotice = QStringLiteral("提示");
constexpr int kOkOnly = 0;
constexpr int kOkCancel = 1;
constexpr int kCancelled = 2;
}  // namespace

void PanePrompts::Notify(QWidget* parent, const QString& text, int kind) {
  ShowActiveMsgBox(parent, text, kind, kNotice, 1, kOkOnly);
}

bool PanePrompts::Ask(QWidget* parent, const QString& text, int kind) {
  // Anything but the cancel value counts as consent.
  return ShowActiveMsgBox(parent, text, kind, kNotice, 1, kOkCancel) != kCancelled;
}

std::optional<QString> PanePrompts::EnterName(QWidget* parent, int mode, const QString& initial,
                                              bool isNew, std::int32_t id) {
  CNamedGroupDlg dialog(initial, parent, isNew, id, mode);
  // Declared after the dialog, so the scope ends before the dialog it points to is destroyed.
  const ActiveModalScope active(&dialog);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.Text();
}
