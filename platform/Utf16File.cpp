/*
 * Converts between QString and file bytes, with the leading byte-order mark deciding how bytes are
 * read. Read passes the whole file through Decode and does not keep the encoding found, while
 * Write produces UTF-16LE, so a UTF-8 file read and written back changes its encoding. A file that
 * cannot be opened or written is logged with its path and reported as false.
 */
#include "Utf16File.h"

#include <QFile>
#include <QSaveFile>
#include <QtDebug>

namespace {

constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Splits each code unit low byte first by arithmetic, so the result does not depend on the
// machine's byte order: U+20AC becomes AC 20.
QByteArray ToUtf16Le(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar ch : text) {
    const char16_t unit = ch.unicode();
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace

QString Utf16File::Decode(const QByteArray& bytes, Encoding* encoding) {
  if (bytes.startsWith(kUtf16LeBom)) {
    if (encoding) *encoding = Encoding::Utf16LeWithBom;
    // Integer division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 code units.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
      text[i] = QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    }
    return text;
  }
  if (bytes.startsWith(kUtf8Bom)) {
    if (encoding) *encoding = Encoding::Utf8WithBom;
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  }
  if (encoding) *encoding = Encoding::Utf8;
  return QString::fromUtf8(bytes);
}

QByteArray Utf16File::Encode(const QString& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf16LeWithBom:
      return QByteArray(kUtf16LeBom) + ToUtf16Le(text);
    case Encoding::Utf8WithBom:
      return QByteArray(kUtf8Bom) + text.toUtf8();
    case Encoding::Utf8:
      break;
  }
  return text.toUtf8();
}

bool Utf16File::Read(const QString& path, QString* text) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("Utf16File: cannot read %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    // The caller's text keeps its old value here.
    return false;
  }
  *text = Decode(file.readAll());
  return true;
}

bool Utf16File::Write(const QString& path, const QString& text) {
  // QSaveFile replaces the target only on commit, so a failed write leaves the old content in
  // place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Encode(text, Encoding::Utf16LeWithBom)) < 0 ||
      !file.commit()) {
    qWarning("Utf16File: cannot write %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    return false;
  }
  return true;
}

bool Utf16File::Append(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    qWarning("Utf16File: cannot append to %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    return false;
  }
  // The mark belongs only at the start of a file, so text that follows existing content goes
  // without it.
  const QByteArray bytes =
      file.size() == 0 ? Encode(text, Encoding::Utf16LeWithBom) : ToUtf16Le(text);
  // QFile buffers its writes; the flush brings a late error out here, where it can still be
  // returned.
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    qWarning("Utf16File: cannot append to %s: %s", qUtf8Printable(path),
             qUtf8Printable(file.errorString()));
    return false;
  }
  return true;
}
