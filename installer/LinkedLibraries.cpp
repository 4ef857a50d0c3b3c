/*
 * Finds the shared libraries an ELF program needs by parsing the whole file in memory. Read walks
 * the program headers to the dynamic segment, collects the name offsets there, locates the string
 * table through FileOffset and cuts the names out of it. Structures are fetched through At, which
 * checks the bounds first. SanitizerRuntime then searches the list that Read filled.
 */
#include "LinkedLibraries.h"

#include <QFile>

#include <elf.h>

#include <cstring>

namespace LinkedLibraries {

namespace {

// A copy of a T at the offset of the bytes, or false when it does not fit inside them.
template <typename T>
bool At(const QByteArray& bytes, quint64 offset, T* value) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset past
  // the end. With 100 bytes and offset 96 only 4 remain, so a larger T is refused.
  if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T)) return false;
  std::memcpy(value, bytes.constData() + offset, sizeof(T));
  return true;
}

// The file offset of a virtual address, through the loadable segment that holds it.
bool FileOffset(const QByteArray& bytes, const Elf64_Ehdr& header, quint64 address,
                quint64* offset) {
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!At(bytes, header.e_phoff + quint64(i) * header.e_phentsize, &segment)) return false;
    // The test uses p_filesz, since memory beyond it has no bytes in the file. A segment at
    // address 0x1000 with file offset 0x400 maps 0x1234 to 0x634.
    if (segment.p_type != PT_LOAD || address < segment.p_vaddr ||
        address - segment.p_vaddr >= segment.p_filesz)
      continue;
    *offset = segment.p_offset + (address - segment.p_vaddr);
    return true;
  }
  return false;
}

}  // namespace

bool Read(const QString& path, QStringList* needed) {
  // The list is complete only when the result is true: a bad name offset returns false after
  // earlier names were appended.
  needed->clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  Elf64_Ehdr header;
  if (!At(bytes, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
      header.e_phentsize != sizeof(Elf64_Phdr))
    return false;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!At(bytes, header.e_phoff + quint64(i) * header.e_phentsize, &segment)) return false;
    if (segment.p_type != PT_DYNAMIC) continue;
    // The string table first: the needed entries are offsets into it.
    quint64 strings = 0;
    quint64 stringsSize = 0;
    // Offsets are kept until the loop ends, because the entries for the string table's place and
    // size may follow the needed ones.
    QList<quint64> names;
    for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      if (!At(bytes, segment.p_offset + at, &entry)) return false;
      if (entry.d_tag == DT_NULL) break;
      // DT_STRTAB holds a virtual address, not a file offset, so it has to go through the loadable
      // segments.
      if (entry.d_tag == DT_STRTAB && !FileOffset(bytes, header, entry.d_un.d_ptr, &strings))
        return false;
      if (entry.d_tag == DT_STRSZ) stringsSize = entry.d_un.d_val;
      if (entry.d_tag == DT_NEEDED) names.append(entry.d_un.d_val);
    }
    if (strings > quint64(bytes.size()) || quint64(bytes.size()) - strings < stringsSize)
      return false;
    const QByteArray table = bytes.mid(qsizetype(strings), qsizetype(stringsSize));
    for (const quint64 name : names) {
      // A name must start inside the table and end with a zero byte there; otherwise end is -1 and
      // the file is refused.
      const qsizetype end =
          name < quint64(table.size()) ? table.indexOf('\0', qsizetype(name)) : -1;
      if (end < 0) return false;
      needed->append(QString::fromUtf8(table.mid(qsizetype(name), end - qsizetype(name))));
    }
    return true;
  }
  // A static program needs nothing.
  return true;
}

QString SanitizerRuntime(const QStringList& needed) {
  for (const QString& library : needed) {
    for (const char* runtime : {"libasan.so", "libubsan.so", "libtsan.so", "liblsan.so"}) {
      // A prefix match accepts versioned names such as "libasan.so.8".
      if (library.startsWith(QLatin1String(runtime))) return library;
    }
  }
  return QString();
}

}  // namespace LinkedLibraries
