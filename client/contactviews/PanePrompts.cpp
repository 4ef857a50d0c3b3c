/*
 * Shows the panes' notices, confirmations and name entry through ShowMsgBox and Qt's text input
 * dialog, under one shared title.
 */
#include "PanePrompts.h"

#include <QInputDialog>

#include "ShowMsgBox.h"

namespace {
const QString kNotice = QStringLiteral("提示");
constexpr int kOkOnly = 0;
constexpr int kOkCancel = 1;
constexpr int kCancelled = 2;
}  // namespace

void PanePrompts::Notify(QWidget* parent, const QString& text, int kind) {
  ShowMsgBox(parent, text, kind, kNotice, 1, kOkOnly);
}

bool PanePrompts::Ask(QWidget* parent, const QString& text, int kind) {
  // Only kCancelled counts as a no; every other result is taken as consent.
  return ShowMsgBox(parent, text, kind, kNotice, 1, kOkCancel) != kCancelled;
}

std::optional<QString> PanePrompts::EnterName(QWidget* parent, int /*mode*/,
                                              const QString& initial) {
  bool accepted = false;
  const QString text =
      QInputDialog::getText(parent, kNotice, QString(), QLineEdit::Normal, initial, &accepted);
  // A confirmed empty text comes back as an empty string, which keeps it distinct from a cancel.
  if (!accepted) return std::nullopt;
  return text;
}
