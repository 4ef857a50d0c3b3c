// Compares two folders of PNG pictures pixel for pixel: every picture of the first folder must be
// in the second with the same size and the same pixels. Prints one line per picture that differs or
// is missing (with the count of differing pixels and the box holding them) and exits 1 when any
// does, 0 otherwise.
//
//   pngdiff <reference folder> <new folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTextStream>

namespace {

struct Difference {
  qsizetype pixels = 0;
  QRect box;
};

Difference compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (rowA[x] != rowB[x]) {
        ++d.pixels;
        d.box |= QRect(x, y, 1, 1);
      }
    }
  }
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream out(stdout);
  if (argc != 3) {
    out << "usage: pngdiff <reference folder> <new folder>\n";
    return 2;
  }
  const QDir reference(QString::fromLocal8Bit(argv[1]));
  const QDir fresh(QString::fromLocal8Bit(argv[2]));
  const QStringList names = reference.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    out << "no pictures in " << reference.path() << "\n";
    return 2;
  }
  int differing = 0;
  for (const QString& name : names) {
    const QImage a = QImage(reference.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(fresh.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    if (b.isNull()) {
      out << name << ": missing\n";
      ++differing;
    } else if (a.size() != b.size()) {
      out << name << ": size " << a.width() << "x" << a.height() << " became " << b.width() << "x"
          << b.height() << "\n";
      ++differing;
    } else if (const Difference d = compare(a, b); d.pixels > 0) {
      out << name << ": " << d.pixels << " pixels differ within " << d.box.x() << "," << d.box.y()
          << " " << d.box.width() << "x" << d.box.height() << "\n";
      ++differing;
    }
  }
  out << names.size() << " pictures compared, " << differing << " differ\n";
  return differing == 0 ? 0 : 1;
}
