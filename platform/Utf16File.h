#pragma once
// Whole-file reading and writing of UTF-16LE text with a byte-order mark.

#include <QByteArray>
#include <QString>

class Utf16File {
 public:
  // How the bytes of a text file are encoded.
  enum class Encoding { Utf8, Utf8WithBom, Utf16LeWithBom };

  // The text of these bytes: a UTF-16LE byte-order mark selects UTF-16LE (an odd last byte is
  // dropped), else UTF-8 with its byte-order mark skipped. encoding receives what was found.
  static QString Decode(const QByteArray& bytes, Encoding* encoding = nullptr);
  // The bytes of the text in this encoding, byte-order mark included.
  static QByteArray Encode(const QString& text, Encoding encoding);

  // Reads a file; a UTF-16LE byte-order mark selects UTF-16LE, else the bytes are UTF-8.
  // False when the file cannot be read.
  static bool Read(const QString& path, QString* text);
  // Writes the text as UTF-16LE preceded by the byte-order mark, replacing the file.
  static bool Write(const QString& path, const QString& text);
  // Appends UTF-16LE text; a new or empty file first gets the byte-order mark.
  static bool Append(const QString& path, const QString& text);
};
