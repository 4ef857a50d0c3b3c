// The emoticon picker with 300 system and 1,000 custom emoticons, each figure printed beside
// decoding one page's 50 pictures alone (the thumbnails read and stretched to 20 x 20) in the
// same run:
//
// - the picker's first showing, from nothing to its first paint (aim: under 200 ms);
// - one page turn of the custom set with its repaint (aim: under 16 ms);
// - the manager's OK: both files rewritten, the picker and the custom table reloaded (no aim).
//
// Each figure is the median of its runs. Measure in a build without the sanitizers
// (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release). The program exits 1 when a figure is over
// its aim.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "EmoticonFile.h"
#include "ImageDlg.h"
#include "ImageManageDlg.h"
#include "ImagePicker.h"
#include "PictureHelpers.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"

namespace {

using BenchMeasures::Ms;
using BenchMeasures::Median;

bool g_over = false;

void Report(const char* figure, double ms, double decodeMs, double aimMs) {
  const bool over = aimMs > 0 && ms > aimMs;
  g_over = g_over || over;
  std::printf("%-36s %9.2f ms  %9.2f ms  %s%s\n", figure, ms, decodeMs,
              aimMs > 0 ? qPrintable(QStringLiteral("aim %1 ms").arg(aimMs)) : "no aim",
              over ? "  OVER" : "");
}

void Paint(QWidget& window) {
  QImage target(window.size(), QImage::Format_ARGB32_Premultiplied);
  window.render(&target);
}

void Click(QWidget& window, QPoint at) {
  const QPoint global = window.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
  QApplication::sendPostedEvents();
}

// 300 system entries over the generated faces, 1,000 custom pictures of 40 x 40.
void WriteSets() {
  const QString user = SessionPaths::UserFolder();
  std::vector<EmoticonEntry> system;
  for (int i = 1; i <= kSystemEmoticonLimit; ++i) {
    const int face = (i - 1) % 56 + 1;
    const bool animated = face > 8 && face % 6 == 0;
    system.push_back({QStringLiteral("e%1.%2")
                          .arg(face, 2, 10, QLatin1Char('0'))
                          .arg(animated ? QStringLiteral("gif") : QStringLiteral("png")),
                      QStringLiteral("n%1").arg(i), QStringLiteral("[/:c%1]").arg(i)});
  }
  EmoticonFile::Rewrite(user + QStringLiteral("/emoticon.ini"), system);
  const QString custom = user + QStringLiteral("/customemos/");
  QDir().mkpath(custom);
  std::vector<EmoticonEntry> mine;
  for (int i = 1; i <= 1000; ++i) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((i * 37) % 360, 180, 220));
    const QString name = QStringLiteral("c%1.png").arg(i);
    picture.save(custom + name);
    mine.push_back({name, QStringLiteral("custom%1").arg(i), QStringLiteral("/s%1").arg(i)});
  }
  EmoticonFile::Rewrite(custom + QStringLiteral("emoticon.ini"), mine);
}

// One page of pictures read and stretched as the cells show them.
double PlainPageDecode(const QStringList& files) {
  return Median(
      [&] {
        for (const QString& file : files) {
          const QImage picture = LoadImageFile(file);
          if (picture.isNull()) std::printf("plain decode failed: %s\n", qPrintable(file));
          StretchBitmap(picture, 20, 20);
        }
      },
      9);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir data;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench"));
  QDir().mkpath(SessionPaths::UserFolder());
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  CreateSharedFonts();
  WriteSets();

  QStringList systemPage, customPage;
  const EmoticonSetPaths system = EmoticonSetPaths::Of(EmoticonSetKind::System);
  const EmoticonSetPaths custom = EmoticonSetPaths::Of(EmoticonSetKind::Custom);
  for (const EmoticonEntry& entry : EmoticonFile::Read(system.iniFile, system.limit)) {
    if (systemPage.size() < CImageDlg::kPerPage) systemPage << system.thumbnailFolder + entry.file;
  }
  const std::vector<EmoticonEntry> mine = EmoticonFile::Read(custom.iniFile, custom.limit);
  for (int i = CImageDlg::kPerPage; i < 2 * CImageDlg::kPerPage; ++i)
    customPage << custom.pictureFolder + mine[static_cast<std::size_t>(i)].file;

  std::printf("%-36s %12s  %12s\n", "figure", "picker", "page decode");
  const double read = Median(
      [&] {
        EmoticonFile::Read(system.iniFile, system.limit);
        EmoticonFile::Read(custom.iniFile, custom.limit);
      },
      7);
  Report("both files read alone", read, 0, 0);
  const double systemDecode = PlainPageDecode(systemPage);
  CImagePicker handle;
  const double first = Median(
      [&] {
        CImageDlg::Destroy();
        CImageDlg* picker = CImageDlg::Open(&handle, 300, 400, nullptr);
        Paint(*picker);
      },
      7);
  Report("first showing, first paint", first, systemDecode, 200);

  CImageDlg& picker = *CImageDlg::Picker();
  Click(picker, QPoint(60, 157));  // the custom set: 20 pages, each decoded at its first turn
  const double customDecode = PlainPageDecode(customPage);
  const double turn = Median(
      [&] {
        if (picker.CurrentPage() == picker.PageCount()) {
          CImageDlg::ReloadAll();  // pages decoded again from the first
          Click(picker, QPoint(60, 157));
        }
        Click(picker, QPoint(214, 138));
        Paint(picker);
      },
      15);
  Report("custom page turn, repainted", turn, customDecode, 16);

  CImageManageDlg* manager = CImageManageDlg::Open();
  QElapsedTimer ok;
  ok.start();
  manager->Save();
  Report("manager OK (1,300 entries)", Ms(ok), customDecode, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CImageDlg::Destroy();
  return g_over ? 1 : 0;
}
