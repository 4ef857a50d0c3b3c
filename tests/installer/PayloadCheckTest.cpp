// A payload's manifest of digests and its check, the copy of its files, what its client links
// (read from its ELF file), and the installer's refusal to write the manifest of a payload whose
// client is not a program or carries a sanitizer.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <elf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "LinkedLibraries.h"
#include "PayloadManifest.h"
#include "ProgramRun.h"
#include "SystemFunctions.h"
#include "TestSupport.h"

namespace {

// The address at which the file's first byte is loaded, so an address less kBase is a file offset.
// This holds because the loadable segment keeps p_offset at 0.
constexpr quint64 kBase = 0x400000;

// Copies the object's memory as it stands, so T must be trivially copyable and the bytes come out
// in the host's order, which has to be little-endian to match the ELFDATA2LSB header.
template <typename T>
void Append(QByteArray& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The smallest 64-bit ELF program that names these libraries as needed: a header, one loadable
// segment over the whole file, a dynamic segment and its string table.
QByteArray MiniElf(const QStringList& needed) {
  // The table opens with a zero byte, as ELF wants, so the first name starts at 1. For
  // libasan.so.8 and libc.so.6 the offsets are 1 and 14, and the table is 24 bytes long.
  QByteArray strings(1, '\0');
  std::vector<Elf64_Dyn> entries;
  for (const QString& library : needed) {
    entries.push_back({DT_NEEDED, {Elf64_Xword(strings.size())}});
    strings.append(library.toUtf8()).append('\0');
  }
  // The layout is worked out before anything is written, because the headers hold these offsets.
  // With two libraries the dynamic entries start at 64 + 2 * 56 = 176 and take (2 + 3) * 16 = 80
  // bytes, the 3 being the entries added below; the strings then start at 256 and the file ends at
  // 280.
  const quint64 dynamicAt = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
  const quint64 dynamicSize = (entries.size() + 3) * sizeof(Elf64_Dyn);
  const quint64 stringsAt = dynamicAt + dynamicSize;
  // DT_STRTAB holds an address, not an offset: a reader must go through the loadable segment to
  // find the strings in the file.
  entries.push_back({DT_STRTAB, {kBase + stringsAt}});
  entries.push_back({DT_STRSZ, {Elf64_Xword(strings.size())}});
  entries.push_back({DT_NULL, {0}});
  const quint64 total = stringsAt + quint64(strings.size());

  // Fields not set stay zero, so the file has no section headers and its libraries can be found
  // only through the program headers.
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

TEST(PayloadManifest, DigestsAreSha256OfTheWholeFile) {
  QTemporaryDir dir;
  // The length is 3145745, an odd number, so a reader with an even buffer size ends on a partly
  // filled one. Its expected digest comes from Qt, while those of the two short cases are written
  // out.
  const QByteArray large(3 * 1024 * 1024 + 17, 'a');  // beyond one read
  const struct {
    const char* name;
    QByteArray content;
    QByteArray digest;
  } cases[] = {
      {"empty", QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"large", large, QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    ASSERT_TRUE(Write(path, c.content));
    EXPECT_EQ(PayloadManifest::FileDigest(path).toLatin1(), c.digest);
  }
  EXPECT_EQ(PayloadManifest::FileDigest(dir.filePath(QStringLiteral("missing"))), QString());
}

// The check takes the digests on several threads and still names the first file, in the order
// given, that is changed or not listed, and else a listed file that is missing.
TEST(PayloadManifest, TheCheckNamesTheFirstFileThatFails) {
  constexpr int kFiles = 40;
  // In the cases with two faults the lower number must win, whichever thread finishes first: f10
  // changed and f30 unlisted gives f10.
  const struct {
    const char* name;
    int changed;   // -1: none
    int unlisted;  // -1: none (the manifest made before this file was added)
    int missing;   // -1: none (listed, deleted after)
    const char* failed;
  } cases[] = {
      {"all match", -1, -1, -1, ""},
      {"one changed late", 33, -1, -1, "f33"},
      {"changed before unlisted", 10, 30, -1, "f10"},
      {"unlisted before changed", 20, 5, -1, "f05"},
      {"a listed file missing", -1, -1, 7, "f07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir payload;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
      const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
      // The unlisted file is not written until the manifest exists, yet its name goes into the
      // list, so the check meets a file the manifest lacks. The missing one is the reverse:
      // written and put in the manifest, then left out of the list and deleted.
      if (i != c.unlisted) {
        ASSERT_TRUE(Write(payload.filePath(name), name.toUtf8().repeated(1000 + i)));
      }
      if (i != c.missing) files.append(name);
    }
    ASSERT_TRUE(PayloadManifest::Write(payload.path()));
    if (c.unlisted >= 0) {
      // The list position equals the file number here, since only the case with a missing file
      // drops a name and that case uses neither index.
      ASSERT_TRUE(Write(payload.filePath(files.at(c.unlisted)), "added later"));
    }
    if (c.changed >= 0) {
      ASSERT_TRUE(Write(payload.filePath(files.at(c.changed)), "changed"));
    }
    if (c.missing >= 0) {
      ASSERT_TRUE(QFile::remove(
          payload.filePath(QStringLiteral("f%1").arg(c.missing, 2, 10, QLatin1Char('0')))));
    }
    QString failed;
    EXPECT_EQ(PayloadManifest::Verify(payload.path(), files, &failed), *c.failed == '\0');
    EXPECT_EQ(failed, QString::fromUtf8(c.failed));
  }
}

TEST(CopyNewFile, CopiesContentAndModeAndNeverWritesThroughWhatIsThere) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("program"));
  const QByteArray content(200000, 'x');
  ASSERT_TRUE(Write(program, content));
  // 0750 is not what a newly created file usually gets, so the comparison below shows that the
  // mode was copied.
  ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0750), 0);
  const QString copy = dir.filePath(QStringLiteral("copy"));
  ASSERT_TRUE(CopyNewFile(program, copy));
  EXPECT_EQ(ReadFileBytes(copy), content);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
  // st_mode also holds the file type, which the mask removes.
  EXPECT_EQ(info.st_mode & 0777, 0750u);

  // What stands at the destination stays as it is: a file, a link (and the file it names).
  const QString outside = dir.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(Write(outside, "outside"));
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(outside, link));
  for (const QString& taken : {copy, link}) {
    EXPECT_FALSE(CopyNewFile(program, taken)) << qPrintable(taken);
  }
  EXPECT_EQ(ReadFileBytes(outside), QByteArray("outside"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // A source that is not a regular file, or is missing, leaves no destination behind.
  for (const QString& source : {dir.path(), dir.filePath(QStringLiteral("missing"))}) {
    const QString target = dir.filePath(QStringLiteral("not made"));
    EXPECT_FALSE(CopyNewFile(source, target)) << qPrintable(source);
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

TEST(LinkedLibraries, ReadsTheNeededEntriesAndRefusesWhatIsNotAWholeElfFile) {
  QTemporaryDir dir;
  const QStringList needed = {QStringLiteral("libasan.so.8"), QStringLiteral("libc.so.6")};
  const QByteArray program = MiniElf(needed);
  // In the 280 bytes of the two-library program the cuts fall at 74, inside the first program
  // header; at 184, halfway through the first dynamic entry; and at 276, where the last name has
  // lost its end though DT_STRSZ still counts 24 bytes.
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
    // A refused file must leave the list empty, with no names from the part that could be read.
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
  // Order in the list decides: libasan.so.8 is named before libubsan.so.1. The last case holds
  // names that merely resemble a run-time: libsanity starts much alike and libmyasan only ends in
  // asan.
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
    // The case without a client writes no such file, rather than an empty one.
    if (!c.client.isEmpty()) {
      ASSERT_TRUE(Write(payload.filePath(QStringLiteral("Pelquardo")), c.client));
    }
    ASSERT_TRUE(Write(payload.filePath(QStringLiteral("skin.ini")), "[skin]\n"));
    QProcess install;
    install.start(BuildPath(QStringLiteral("Install/Install")),
                  {QStringLiteral("--make-manifest"), payload.path()});
    // The exit code and the error output are complete only once the process has ended; a hang
    // fails after 30 seconds.
    ASSERT_TRUE(install.waitForFinished(30000));
    EXPECT_EQ(install.exitCode(), c.written ? 0 : 1);
    // The manifest must exist exactly when the exit code is 0, so a refused payload is not left
    // with one.
    EXPECT_EQ(QFileInfo::exists(payload.filePath(QString::fromLatin1(PayloadManifest::kFileName))),
              c.written);
    EXPECT_TRUE(install.readAllStandardError().contains(c.complaint));
  }
}

}  // namespace
