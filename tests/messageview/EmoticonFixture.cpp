/*
 * Lets the emoticon tests run without a user and with known files. File choosers take their
 * answers from queues, and message boxes are noted and closed by an event filter on the
 * application. The fixture starts each test with two empty sets, which a test may replace with
 * generated ones before it opens a dialog.
 */
#include "EmoticonFixture.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include "EmoticonClock.h"
#include "EmoticonFile.h"
#include "ImageDlg.h"
#include "ImageManageDlg.h"
#include "MsgBoxDlg.h"

QStringList ScriptedFileDialogs::ChooseOpenFiles(QWidget*, const QString& filter, bool multiple) {
  // Noted before the answer is looked up, so a cancelled request is recorded too.
  asked.push_back({QString(), filter, QString(), multiple});
  if (openAnswers.empty()) return {};
  QStringList answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

QString ScriptedFileDialogs::ChooseSavePath(QWidget*, const QString& proposed,
                                            const QString& filter, const QString& defaultSuffix) {
  asked.push_back({proposed, filter, defaultSuffix, false});
  if (saveAnswers.empty()) return {};
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

MessageBoxAnswers::MessageBoxAnswers() {
  qApp->installEventFilter(this);
}

MessageBoxAnswers::~MessageBoxAnswers() {
  qApp->removeEventFilter(this);
}

bool MessageBoxAnswers::eventFilter(QObject* watched, QEvent* event) {
  auto* box = dynamic_cast<CMsgBoxDlg*>(watched);
  if (box && event->type() == QEvent::Show) {
    texts << box->m_strText;
    QPointer<CMsgBoxDlg> shown = box;
    // Closes the box on a later turn of the event loop, once its Show event has been handled. The
    // QPointer covers a box that is deleted before then.
    QTimer::singleShot(0, this, [shown] {
      if (shown) shown->EndDialog(1);
    });
  }
  return false;
}

QColor CustomColour(int index) {
  return QColor::fromHsv((index * 53) % 360, 200, 220);
}

void EmoticonFixture::SetUp() {
  MessageViewFixture::SetUp();
  QDir().mkpath(CustomFolder());
  WriteSystemSet(0);
  WriteCustomSet(0);
}

void EmoticonFixture::TearDown() {
  CImageDlg::Destroy();
  if (CImageManageDlg* manager = CImageManageDlg::Manager()) manager->CloseManager();
  // Runs the pending deleteLater calls now, before the base fixture is torn down.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EmoticonClock::Set({});
  MessageViewFixture::TearDown();
}

void EmoticonFixture::WriteSystemSet(int count) const {
  std::vector<EmoticonEntry> entries;
  for (int i = 1; i <= count; ++i) {
    // Faces repeat after 56, so entry 57 uses face 1 again while its name and code stay unique.
    // Face 12 is a gif, but face 6 is a png.
    const int face = (i - 1) % 56 + 1;
    const bool animated = face > 8 && face % 6 == 0;
    entries.push_back({QStringLiteral("e%1.%2")
                           .arg(face, 2, 10, QLatin1Char('0'))
                           .arg(animated ? QStringLiteral("gif") : QStringLiteral("png")),
                       QStringLiteral("n%1").arg(i), QStringLiteral("[/:c%1]").arg(i)});
  }
  const QString file = UserFile(QStringLiteral("emoticon.ini"));
  QFile::remove(file);
  ASSERT_TRUE(EmoticonFile::Rewrite(file, entries));
}

void EmoticonFixture::WriteCustomSet(int count) const {
  std::vector<EmoticonEntry> entries;
  for (int i = 1; i <= count; ++i) {
    const QString name = QStringLiteral("c%1.png").arg(i);
    // The picture is written along with its entry, so each name in the file has a picture.
    WritePicture(QStringLiteral("customemos/") + name, QSize(10, 10), CustomColour(i));
    entries.push_back({name, QStringLiteral("custom%1").arg(i), QStringLiteral("/s%1").arg(i)});
  }
  const QString file = CustomFolder() + QStringLiteral("emoticon.ini");
  QFile::remove(file);
  ASSERT_TRUE(EmoticonFile::Rewrite(file, entries));
}
