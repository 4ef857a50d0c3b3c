#pragma once
// What the bulletin windows need of the program: the message box, the file dialogs, the colour
// dialog, the contact picker, the screen-capture window, the signed-in user's id and the
// file-type icons of the desktop. The program's implementation is BulletinsForAppCenter; tests
// give a fake. UI thread.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "ContactInfo.h"

class QWidget;

class BulletinHost {
 public:
  virtual ~BulletinHost() = default;

  // The program's message box with one "确定" button, titled "提示", with the icon code.
  virtual void Tell(QWidget* parent, const QString& text, int icon) = 0;
  // A save dialog over the filter "HTML文件(*.html)" proposing the name; the path and whether
  // the HTML filter was the chosen one, nothing when cancelled.
  struct SaveChoice {
    QString path;
    bool htmlFilter = true;
  };
  virtual std::optional<SaveChoice> ChooseExportPath(QWidget* parent, const QString& name) = 0;
  // An open dialog for existing files (several at once), or for one picture.
  virtual QStringList ChooseFiles(QWidget* parent) = 0;
  virtual QString ChoosePicture(QWidget* parent) = 0;
  virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) = 0;
  // The hyperlink of the selection, nothing when cancelled.
  virtual std::optional<QString> AskLink(QWidget* parent) = 0;
  // The contact picker preselecting the records; the chosen ids, nothing when cancelled.
  virtual std::optional<std::vector<std::int32_t>> PickReceivers(
      QWidget* parent, const std::vector<ContactInfo>& preset) = 0;
  virtual ContactInfo Contact(std::int32_t id) = 0;
  virtual std::int32_t OwnId() = 0;
  // The screen-capture window run over the parent; a null image when cancelled.
  virtual QImage CaptureScreen(QWidget* parent) = 0;
  // The desktop's icon of a file's type.
  virtual QIcon FileIcon(const QString& path) = 0;
};
