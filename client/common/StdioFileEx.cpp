/*
 * Reads and writes text through a C stdio stream in one of two encodings. Open settles the
 * encoding once, and ReadString and WriteString then branch on it until the next Open. In UTF-16
 * mode the stream position decides about the byte-order mark: at 0 a read skips it and a write
 * adds it. Both encodings write through WriteBytes, which flushes each time.
 */
#include "StdioFileEx.h"

#include "FileCook.h"

namespace {

// The stdio mode of the Windows text-file class: create truncates unless told not to, write
// without create appends, everything else reads; '+' where read and write access differ.
QByteArray StdioMode(UINT flags) {
  QByteArray mode;
  if (flags & CStdioFileEx::modeCreate) {
    mode += (flags & CStdioFileEx::modeNoTruncate) ? 'a' : 'w';
  } else if (flags & CStdioFileEx::modeWrite) {
    mode += 'a';
  } else {
    mode += 'r';
  }
  // modeRead gives "r", modeReadWrite alone "r+", modeCreate with modeWrite "w", and modeCreate
  // with modeReadWrite "w+", since modeReadWrite does not contain the modeWrite bit.
  if ((mode[0] == 'r' && (flags & CStdioFileEx::modeReadWrite)) ||
      (mode[0] != 'r' && !(flags & CStdioFileEx::modeWrite))) {
    mode += '+';
  }
  // In glibc "e" closes the descriptor on exec, so child programs do not inherit it.
  return mode + "be";
}

void StripCrLf(QString& line) {
  if (line.size() >= 2 && line.endsWith(QStringLiteral("\r\n"))) line.chop(2);
}

}  // namespace

CStdioFileEx::~CStdioFileEx() {
  Close();
}

bool CStdioFileEx::Open(const QString& path, UINT flags) {
  Close();
  if (flags & modeWriteUnicode) {
    m_isUnicodeText = true;
  } else if ((flags & typeText) && !(flags & (modeCreate | modeWrite))) {
    // Checked through a separate file object before the stream is opened, so the stream still
    // starts at position 0. A missing file counts as 8-bit here, and the fopen below then fails.
    m_isUnicodeText = IsFileUnicode(path);
  } else {
    m_isUnicodeText = false;
  }
  m_file = std::fopen(path.toUtf8().constData(), StdioMode(flags).constData());
  if (!m_file) return false;
  // Appending streams report their real position, so that the byte-order mark goes only
  // into an empty file.
  if (StdioMode(flags).startsWith('a')) std::fseek(m_file, 0, SEEK_END);
  return true;
}

void CStdioFileEx::Close() {
  if (m_file) std::fclose(m_file);
  // Reset so that a second Close, from Open or the destructor, does not close the same stream
  // twice.
  m_file = nullptr;
}

bool CStdioFileEx::ReadString(QString& line) {
  line.clear();
  if (!m_file) return false;
  if (m_isUnicodeText) {
    if (std::ftell(m_file) == 0) {
      unsigned char mark[2];
      // Skips the two bytes of the mark without comparing them; an empty file ends here with
      // false.
      if (std::fread(mark, 1, 2, m_file) != 2) return false;
    }
    bool any = false;
    for (;;) {
      unsigned char unit[2];
      // Units are stored low byte first: 41 00 becomes 'A'. A single byte left at the end of the
      // file is dropped.
      if (std::fread(unit, 1, 2, m_file) != 2) break;
      any = true;
      const auto c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
      line += QChar(c);
      if (c == u'\n') break;
    }
    // Tells the end of the file from an empty line: CR LF alone sets any and returns true with an
    // empty string.
    if (!any) return false;
    StripCrLf(line);
    return true;
  }
  QByteArray bytes;
  bool any = false;
  for (int c; (c = std::fgetc(m_file)) != EOF;) {
    any = true;
    bytes += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (!any) return false;
  // Decoded only once the line is complete, because a UTF-8 character may span several bytes.
  line = QString::fromUtf8(bytes);
  StripCrLf(line);
  return true;
}

bool CStdioFileEx::WriteString(const QString& text) {
  if (!m_file) return false;
  if (!m_isUnicodeText) return WriteBytes(text.toUtf8());
  QByteArray bytes;
  if (std::ftell(m_file) == 0) bytes += "\xFF\xFE";
  for (const QChar c : text) {
    bytes += static_cast<char>(c.unicode() & 0xFF);
    bytes += static_cast<char>(c.unicode() >> 8);
  }
  return WriteBytes(bytes);
}

bool CStdioFileEx::WriteString(const QByteArray& text) {
  if (m_isUnicodeText) return WriteString(QString::fromUtf8(text));
  return m_file && WriteBytes(text);
}

bool CStdioFileEx::WriteBytes(const QByteArray& bytes) {
  // Flushed at once, so that a full disk shows in this write's result.
  return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_file) ==
             static_cast<std::size_t>(bytes.size()) &&
         std::fflush(m_file) == 0;
}

bool CStdioFileEx::IsFileUnicode(const QString& path) {
  CFileCook file(QString{});
  if (!file.Open(path, CFileCook::modeRead | CFileCook::typeBinary)) return false;
  unsigned char mark[2];
  // A file shorter than two bytes fails the count before the mark is compared.
  return file.Read(mark, 2) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
}
