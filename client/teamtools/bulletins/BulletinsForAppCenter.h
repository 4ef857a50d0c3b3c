#pragma once
// The bulletin window of the signed-in period as the application centre reaches it
// (BulletinWindowCalls.h), made on its first opening and kept, and the bulletin windows' host
// over the program: the skinned message box, the file and colour dialogs, the contact picker,
// the screen-capture window and the desktop's file-type icons. UI thread.

#include <memory>

#include "BulletinHost.h"
#include "BulletinWindowCalls.h"

class CBulletinDlg;
class CContactStore;

class BulletinsForAppCenter final : public BulletinWindowCalls, public BulletinHost {
 public:
  explicit BulletinsForAppCenter(const CContactStore& store);
  ~BulletinsForAppCenter() override;
  BulletinsForAppCenter(const BulletinsForAppCenter&) = delete;
  BulletinsForAppCenter& operator=(const BulletinsForAppCenter&) = delete;

  void Open() override;
  CBulletinDlg* Window() const { return m_window.get(); }

  void Tell(QWidget* parent, const QString& text, int icon) override;
  std::optional<SaveChoice> ChooseExportPath(QWidget* parent, const QString& name) override;
  QStringList ChooseFiles(QWidget* parent) override;
  QString ChoosePicture(QWidget* parent) override;
  std::optional<QColor> PickColour(QWidget* parent, const QColor& initial) override;
  std::optional<QString> AskLink(QWidget* parent) override;
  std::optional<std::vector<std::int32_t>> PickReceivers(
      QWidget* parent, const std::vector<ContactInfo>& preset) override;
  ContactInfo Contact(std::int32_t id) override;
  std::int32_t OwnId() override;
  QImage CaptureScreen(QWidget* parent) override;
  QIcon FileIcon(const QString& path) override;

 private:
  const CContactStore& m_store;
  std::unique_ptr<CBulletinDlg> m_window;
};
