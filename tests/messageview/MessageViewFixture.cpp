#include "MessageViewFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include "AppPaths.h"
#include "CallRecorder.h"
#include "GifFixture.h"
#include "ImageItem.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "SkinTestSupport.h"

void MessageViewFixture::SetUp() {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  m_userFolder = SessionPaths::UserFolder();
  // The picture folders are made in advance, so tests can write straight into them. mkpath also
  // succeeds when a folder is already there.
  for (const char* folder : {"recvpic", "sendpic", "public"})
    QDir().mkpath(m_userFolder + u'/' + QLatin1String(folder));
  AttachmentReceiver::Register(&m_files);
  ShellOpener::Install(&m_opener);
  // Starts each test with an empty record, so calls left by an earlier test are not counted.
  CallRecorder::Clear();
}

void MessageViewFixture::TearDown() {
  // The opener and file table are members of the fixture, destroyed after this method returns.
  // Passing null here keeps the registrations from outliving them.
  ShellOpener::Install(nullptr);
  AttachmentReceiver::Register(nullptr);
  SessionPaths::SetAccount(QString());
}

QString MessageViewFixture::UserFile(const QString& relative) const {
  return m_userFolder + u'/' + relative;
}

QString MessageViewFixture::WritePicture(const QString& relative, QSize size,
                                         const QColor& colour) const {
  const QString path = UserFile(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  // EXPECT is used because a GoogleTest ASSERT cannot be used in a function that returns a value.
  // After a failed write the path is still returned.
  EXPECT_TRUE(WriteFileBytes(path, MakePng(size, colour)));
  return path;
}

// The size must be zero, which writes an empty file, or at least that of the small PNG. For a
// smaller size nothing is padded or cut, and the size check below reports the mismatch.
QString MessageViewFixture::WritePaddedPicture(const QString& relative, qint64 bytes) const {
  const QString path = UserFile(relative);
  QByteArray content = bytes > 0 ? MakePng(QSize(30, 20), QColor(200, 0, 0)) : QByteArray();
  content.append(QByteArray(bytes - content.size(), '\0'));
  EXPECT_TRUE(WriteFileBytes(path, content));
  EXPECT_EQ(QFileInfo(path).size(), bytes);
  return path;
}

QString MessageViewFixture::Skin(const QString& name) {
  return AppPaths::ProgramPath(QStringLiteral("skin/") + name);
}

std::unique_ptr<CRichEditCtrlEx> MessageViewFixture::MakeView(QSize size) const {
  auto view = std::make_unique<CRichEditCtrlEx>();
  view->resize(size);
  ShowActive(view.get());
  return view;
}

QStringList MessageViewFixture::ShownPaths(const CRichEditCtrlEx& view) {
  QStringList paths;
  for (const auto& [position, id] : view.EmbeddedObjects()) {
    // An object without a record adds an empty string, so the list keeps one entry per embedded
    // object and the order stays comparable.
    const auto record = view.m_items.find(id);
    paths << (record == view.m_items.end() ? QString() : record->second.path);
  }
  return paths;
}

void MessageViewFixture::TypeKeys(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // The key code is 0 and the character travels as the event's text, so this suits typed text
    // and not shortcuts or keys such as Return.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
  ProcessEvents();
}

int CountPixels(const QImage& image, const QColor& colour, int tolerance) {
  int count = 0;
  // RGB32 gives every pixel four bytes, which lets the scan lines be read as QRgb whatever format
  // came in.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      // Each channel must be within the tolerance, ends included: a red of 200 with tolerance 24
      // accepts 176 to 224.
      if (std::abs(qRed(line[x]) - colour.red()) <= tolerance &&
          std::abs(qGreen(line[x]) - colour.green()) <= tolerance &&
          std::abs(qBlue(line[x]) - colour.blue()) <= tolerance)
        ++count;
    }
  }
  return count;
}

void SaveViewScreenshot(const QImage& image, const QString& name) {
  SaveScreenshot(image, name);
}
