// What a payload's client links, read from its ELF file, and the installer's refusal to write
// the manifest of a payload whose client is not a program or carries a sanitizer.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>

#include "LinkedLibraries.h"
#include "PayloadManifest.h"
#include "ProgramRun.h"
#include "TestSupport.h"

namespace {

constexpr quint64 kBase = 0x400000;

template <typename T>
void Append(QByteArray& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The smallest 64-bit ELF program that names these libraries as needed: a header, one loadable
// segment over the whole file, a dynamic segment and its string table.
QByteArray MiniElf(const QStringList& needed) {
  QByteArray strings(1, '\0');
  std::vector<Elf64_Dyn> entries;
  for (const QString& library : needed) {
    entries.push_back({DT_NEEDED, {Elf64_Xword(strings.size())}});
    strings.append(library.toUtf8()).append('\0');
  }
  const quint64 dynamicAt = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
  const quint64 dynamicSize = (entries.size() + 3) * sizeof(Elf64_Dyn);
  const quint64 stringsAt = dynamicAt + dynamicSize;
  entries.push_back({DT_STRTAB, {kBase + stringsAt}});
  entries.push_back({DT_STRSZ, {Elf64_Xword(strings.size())}});
  entries.push_back({DT_NULL, {0}});
  const quint64 total = stringsAt + quint64(strings.size());

  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = 2;
  Elf64_Phdr load{};
  load.p_type = PT_LOAD;
  load.p_vaddr = kBase;
  load.p_filesz = total;
  load.p_memsz = total;
  Elf64_Phdr dynamic{};
  dynamic.p_type = PT_DYNAMIC;
  dynamic.p_offset = dynamicAt;
  dynamic.p_vaddr = kBase + dynamicAt;
  dynamic.p_filesz = dynamicSize;
  dynamic.p_memsz = dynamicSize;

  QByteArray bytes;
  Append(bytes, header);
  Append(bytes, load);
  Append(bytes, dynamic);
  for (const Elf64_Dyn& entry : entries)
    Append(bytes, entry);
  return bytes + strings;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(LinkedLibraries, ReadsTheNeededEntriesAndRefusesWhatIsNotAWholeElfFile) {
  QTemporaryDir dir;
  const QStringList needed = {QStringLiteral("libasan.so.8"), QStringLiteral("libc.so.6")};
  const QByteArray program = MiniElf(needed);
  const struct {
    const char* name;
    QByteArray bytes;
    bool read;
    QStringList needed;
  } cases[] = {
      {"two needed", program, true, needed},
      {"none needed", MiniElf({}), true, {}},
      {"text", QByteArray("#!/bin/sh\necho Pelquardo\n"), false, {}},
      {"empty", QByteArray(), false, {}},
      {"cut in the program headers", program.left(sizeof(Elf64_Ehdr) + 10), false, {}},
      {"cut in the dynamic entries",
       program.left(sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr) + 8),
       false,
       {}},
      {"cut in the strings", program.left(program.size() - 4), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    ASSERT_TRUE(Write(path, c.bytes));
    QStringList read;
    EXPECT_EQ(LinkedLibraries::Read(path, &read), c.read);
    EXPECT_EQ(read, c.needed);
  }
  QStringList none;
  EXPECT_FALSE(LinkedLibraries::Read(dir.filePath(QStringLiteral("missing")), &none));
  // A real program of the system needs the C library.
  QStringList shell;
  ASSERT_TRUE(LinkedLibraries::Read(QStringLiteral("/bin/sh"), &shell));
  EXPECT_TRUE(shell.contains(QStringLiteral("libc.so.6"))) << shell.join(u' ').toStdString();
  EXPECT_EQ(LinkedLibraries::SanitizerRuntime(shell), QString());
}

TEST(LinkedLibraries, NamesTheFirstSanitizerRunTime) {
  const struct {
    QStringList needed;
    const char* runtime;
  } cases[] = {
      {{"libQt6Core.so.6", "libasan.so.8", "libubsan.so.1"}, "libasan.so.8"},
      {{"libubsan.so.1", "libc.so.6"}, "libubsan.so.1"},
      {{"libtsan.so.2"}, "libtsan.so.2"},
      {{"liblsan.so.0"}, "liblsan.so.0"},
      {{"libc.so.6", "libsanity.so.1", "libmyasan.so"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkedLibraries::SanitizerRuntime(c.needed), QString::fromUtf8(c.runtime))
        << c.needed.join(u' ').toStdString();
  }
}

// Install --make-manifest over a payload folder whose client is each of these.
TEST(MakeManifest, WritesOnlyForAClientThatIsAProgramWithoutASanitizer) {
  const struct {
    const char* name;
    QByteArray client;
    bool written;
    const char* complaint;
  } cases[] = {
      {"clean", MiniElf({"libQt6Widgets.so.6", "libc.so.6"}), true, ""},
      {"sanitized", MiniElf({"libasan.so.8", "libubsan.so.1", "libc.so.6"}), false,
       "links libasan.so.8"},
      {"not a program", QByteArray("Pelquardo"), false, "is not a program"},
      {"no client", QByteArray(), false, "is not a program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir payload;
    if (!c.client.isEmpty()) {
      ASSERT_TRUE(Write(payload.filePath(QStringLiteral("Pelquardo")), c.client));
    }
    ASSERT_TRUE(Write(payload.filePath(QStringLiteral("skin.ini")), "[skin]\n"));
    QProcess install;
    install.start(BuildPath(QStringLiteral("Install/Install")),
                  {QStringLiteral("--make-manifest"), payload.path()});
    ASSERT_TRUE(install.waitForFinished(30000));
    EXPECT_EQ(install.exitCode(), c.written ? 0 : 1);
    EXPECT_EQ(QFileInfo::exists(payload.filePath(QString::fromLatin1(PayloadManifest::kFileName))),
              c.written);
    EXPECT_TRUE(install.readAllStandardError().contains(c.complaint));
  }
}

}  // namespace
