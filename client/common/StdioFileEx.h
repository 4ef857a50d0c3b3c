#pragma once
// Text files read and written line by line, either as UTF-16LE with a byte-order mark or as
// 8-bit text (UTF-8). Lines are returned without their CR LF; writing adds no line end.

#include <QByteArray>
#include <QString>

#include <cstdio>

#include "WinTypes.h"

class CStdioFileEx {
 public:
  // Open flags (the values of the Windows file classes).
  static constexpr UINT modeRead = 0x0000;
  static constexpr UINT modeWrite = 0x0001;
  static constexpr UINT modeReadWrite = 0x0002;
  static constexpr UINT modeCreate = 0x1000;
  static constexpr UINT modeNoTruncate = 0x2000;
  static constexpr UINT typeText = 0x4000;
  static constexpr UINT typeBinary = 0x8000;
  // Forces UTF-16 writing.
  static constexpr UINT modeWriteUnicode = 0x100000;

  CStdioFileEx() = default;
  ~CStdioFileEx();
  CStdioFileEx(const CStdioFileEx&) = delete;
  CStdioFileEx& operator=(const CStdioFileEx&) = delete;

  // UTF-16 with modeWriteUnicode, or when a text file opened for reading starts with FF FE;
  // 8-bit otherwise. False when the file cannot be opened.
  bool Open(const QString& path, UINT flags);
  void Close();
  bool IsUnicodeText() const { return m_isUnicodeText; }

  // The next line without a final CR LF (a line that ends in LF alone keeps it). An empty
  // line is a line: false only at the end of the file or on a read error.
  bool ReadString(QString& line);
  // Writes the text as it stands; in UTF-16 mode a file still at position 0 first gets the
  // byte-order mark. False when the write failed.
  bool WriteString(const QString& text);
  // 8-bit (UTF-8) text; converted and written as UTF-16 in UTF-16 mode.
  bool WriteString(const QByteArray& text);

  // True when the file's first two bytes are FF FE.
  static bool IsFileUnicode(const QString& path);

 private:
  bool WriteBytes(const QByteArray& bytes);

  std::FILE* m_file = nullptr;
  bool m_isUnicodeText = false;
};
