/*
 * Puts the bulletin windows' requests through to Qt's standard dialogs, the contact picker, the
 * screen capture and the contact records. Open makes the window on the first call and hands it
 * this object as its host, so the window's later questions come back to the methods below. Where
 * the answer is optional, a cancelled dialog becomes nullopt, which keeps it apart from an
 * accepted but empty answer.
 */
#include "BulletinsForAppCenter.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

#include "AnnexListCtrl.h"
#include "BulletinDlg.h"
#include "CaptureWindowCalls.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ShowMsgBox.h"
#include "contactviews/dialogs/UserSelDlg.h"

BulletinsForAppCenter::BulletinsForAppCenter(const CContactStore& store) : m_store(store) {
  BulletinWindowCalls::Register(this);
}

// Withdraws the registration made by the constructor, so that later callers do not reach a
// destroyed object.
BulletinsForAppCenter::~BulletinsForAppCenter() {
  BulletinWindowCalls::Register(nullptr);
}

void BulletinsForAppCenter::Open() {
  if (!m_window) m_window = std::make_unique<CBulletinDlg>(*this);
  m_window->Open();
}

void BulletinsForAppCenter::Tell(QWidget* parent, const QString& text, int icon) {
  ShowMsgBox(parent, text, icon, QStringLiteral("提示"));
}

std::optional<BulletinHost::SaveChoice> BulletinsForAppCenter::ChooseExportPath(
    QWidget* parent, const QString& name) {
  const QString filter = QStringLiteral("HTML文件(*.html)");
  QString chosen;
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("导出公告"),
                                                    name.left(257), filter, &chosen);
  // Qt reports a cancelled save dialog as an empty path. The proposed name was cut to its first
  // 257 characters; the path that comes back is not cut.
  if (path.isEmpty()) return std::nullopt;
  return SaveChoice{path, chosen == filter};
}

QStringList BulletinsForAppCenter::ChooseFiles(QWidget* parent) {
  return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                       QStringLiteral("所有文件 (*)"));
}

QString BulletinsForAppCenter::ChoosePicture(QWidget* parent) {
  return QFileDialog::getOpenFileName(
      parent, QString(), QString(),
      QStringLiteral("Image Files(*.jpg *.jpeg *.bmp *.png *.gif *.ico)"));
}

std::optional<QColor> BulletinsForAppCenter::PickColour(QWidget* parent, const QColor& initial) {
  const QColor colour = QColorDialog::getColor(initial, parent);
  // QColorDialog returns an invalid colour when it is cancelled.
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

std::optional<QString> BulletinsForAppCenter::AskLink(QWidget* parent) {
  bool ok = false;
  const QString link =
      QInputDialog::getText(parent, QStringLiteral("超链接"), QStringLiteral("URL:"),
                            QLineEdit::Normal, QStringLiteral("http://"), &ok);
  // The flag decides, not the text: accepting an emptied field returns an empty link, cancelling
  // returns nullopt.
  if (!ok) return std::nullopt;
  return link;
}

std::optional<std::vector<std::int32_t>> BulletinsForAppCenter::PickReceivers(
    QWidget* parent, const std::vector<ContactInfo>& preset) {
  CUserSelDlg::Request request;
  request.mode = 1;
  request.preset = preset;
  request.presetRemovable = true;
  return CUserSelDlg::Pick(parent, m_store, request);
}

ContactInfo BulletinsForAppCenter::Contact(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

std::int32_t BulletinsForAppCenter::OwnId() {
  return ContactModelCalls::Current().OwnRecord().m_nId;
}

QImage BulletinsForAppCenter::CaptureScreen(QWidget* parent) {
  return CaptureWindowCalls::Current().RunCapture(parent);
}

QIcon BulletinsForAppCenter::FileIcon(const QString& path) {
  return MimeIconFor(path);
}
