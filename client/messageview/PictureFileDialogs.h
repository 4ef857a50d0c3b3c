#pragma once
// The file choosers of the picture windows (the emoticon dialogs, the message view's save-as
// and the drawing editor): the real one uses the desktop's dialogs; tests register a scripted
// one. Filters are in the desktop dialog's form ("图片文件 (*.png *.jpg);;所有文件 (*)").
// UI thread.

#include <QString>
#include <QStringList>

class QWidget;

class PictureFileDialogs {
 public:
  virtual ~PictureFileDialogs() = default;
  // Existing files to open, in the order chosen; empty when cancelled.
  virtual QStringList ChooseOpenFiles(QWidget* parent, const QString& filter, bool multiple);
  // A path to save to, starting from the proposed name and the first filter (the desktop
  // dialog asks before overwriting); defaultSuffix goes on a name typed without one. Empty
  // when cancelled.
  virtual QString ChooseSavePath(QWidget* parent, const QString& proposed, const QString& filter,
                                 const QString& defaultSuffix);

  static PictureFileDialogs& Current();
  // Tests: answers from the given chooser until it is unregistered (null).
  static void Register(PictureFileDialogs* dialogs);
};
