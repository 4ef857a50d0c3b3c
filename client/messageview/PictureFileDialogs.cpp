/*
 * Asks the user for picture paths through Qt's file dialogs, behind virtual methods that a
 * registered object can override. Callers go through Current, which gives the registered chooser
 * or else one shared default object.
 */
#include "PictureFileDialogs.h"

#include <QFileDialog>

#include <atomic>

namespace {

std::atomic<PictureFileDialogs*> g_registered{nullptr};

}  // namespace

QStringList PictureFileDialogs::ChooseOpenFiles(QWidget* parent, const QString& filter,
                                                bool multiple) {
  if (multiple) return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
  const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  // A cancelled dialog gives an empty string, which must become an empty list and not a list
  // holding one empty path.
  return path.isEmpty() ? QStringList() : QStringList{path};
}

QString PictureFileDialogs::ChooseSavePath(QWidget* parent, const QString& proposed,
                                           const QString& filter, const QString& defaultSuffix) {
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

PictureFileDialogs& PictureFileDialogs::Current() {
  static PictureFileDialogs real;
  PictureFileDialogs* registered = g_registered.load();
  return registered ? *registered : real;
}

void PictureFileDialogs::Register(PictureFileDialogs* dialogs) {
  // Only the pointer is kept, so the chooser must outlive its registration.
  g_registered.store(dialogs);
}
