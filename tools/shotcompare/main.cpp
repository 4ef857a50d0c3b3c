// shotcompare <before folder> <after folder>: every PNG of the first folder is compared pixel
// for pixel with the PNG of the same name in the second. Prints one line per picture that is
// missing or differs (size, or the count of differing pixels and the rectangle holding them) and
// the totals; the exit code is 0 only when every picture is there and equal.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

// The count of pixels that differ between two pictures of the same size, and the smallest
// rectangle that holds them.
struct PixelDiff {
  qsizetype count = 0;
  QRect bounds;
};

PixelDiff CompareImages(const QImage& a, const QImage& b) {
  PixelDiff diff;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (rowA[x] != rowB[x]) {
        diff.bounds |= QRect(x, y, 1, 1);
        ++diff.count;
      }
    }
  }
  return diff;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream out(stdout);
  if (argc != 3) {
    out << "usage: shotcompare <before folder> <after folder>\n";
    return 2;
  }
  const QDir before(QString::fromLocal8Bit(argv[1]));
  const QDir after(QString::fromLocal8Bit(argv[2]));
  const QStringList names = before.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    out << "no pictures in " << before.path() << "\n";
    return 2;
  }
  int differing = 0;
  for (const QString& name : names) {
    if (!after.exists(name)) {
      out << "missing  " << name << "\n";
      ++differing;
      continue;
    }
    const QImage a = QImage(before.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(after.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull()) {
      out << "unreadable " << name << "\n";
      ++differing;
    } else if (a.size() != b.size()) {
      out << "size     " << name << " " << a.width() << "x" << a.height() << " -> " << b.width()
          << "x" << b.height() << "\n";
      ++differing;
    } else if (const PixelDiff diff = CompareImages(a, b); diff.count != 0) {
      out << "pixels   " << name << " " << diff.count << " differ within " << diff.bounds.width()
          << "x" << diff.bounds.height() << " at " << diff.bounds.x() << "," << diff.bounds.y()
          << "\n";
      ++differing;
    }
  }
  out << names.size() << " pictures, " << differing << " differ or are missing\n";
  return differing == 0 ? 0 : 1;
}
