/*
 * Checks the profile functions against real files in a temporary folder that each test gets
 * afresh. Most tests put exact bytes on disk, call ProfileIni, then compare either the returned
 * strings and numbers or the bytes left in the file. Tables of cases drive the reading, number and
 * writing rules, and the batch readers are held to the results of the single ones. The last two
 * tests let two processes, then two threads, write to one file together and count the keys
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "ProfileIni.h"
#include "Utf16File.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with non-empty bytes also proves that the file exists.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends this helper and marks the test failed, but the caller carries on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class ProfileIniTest : public ::testing::Test {
 protected:
  // The name is fixed, so a second call within one test replaces the first file. Table loops rely
  // on this to start each case from its own bytes.
  QString Ini(const QByteArray& content) {
    const QString path = m_dir.filePath(QStringLiteral("test.ini"));
    WriteBytes(path, content);
    return path;
  }
  QTemporaryDir m_dir;
};

// Holds the awkward input for the reading tests: a comment with an equals sign before the first
// section, blanks around names and values, matched, lone and doubled quotes, a line without an
// equals sign, and two sections whose names differ only in case.
const QByteArray kReadFile =
    "; comment x=1\r\n"
    "[Login]\r\n"
    "  LinkType = 1 \r\n"
    "Name=\"  quoted  \"\r\n"
    "Empty=\r\n"
    "Half=\"open\r\n"
    "Twice=\"\"x\"\"\r\n"
    "no equals sign here\r\n"
    "[login]\r\n"
    "LinkType=2\r\n"
    "Second=only in the second section\r\n"
    "[ 中文 ]\r\n"
    "键=值\r\n";

TEST_F(ProfileIniTest, GetStringFollowsTheProfileRules) {
  const QString file = Ini(kReadFile);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    // 0 means no limit. A positive size counts the terminator, as in the Windows call, so n leaves
    // room for n - 1 characters: 5 turns "  quoted  " into "  qu", and 1 leaves nothing.
    int bufferSize;
    const char* expected;
  } cases[] = {
      {"LOGIN", "linktype", "d", 0, "1"},       // case-insensitive, trimmed, first match
      {" Login ", " LinkType ", "d", 0, "1"},   // requested names are trimmed
      {"Login", "Name", "d", 0, "  quoted  "},  // one pair of quotes removed, inside kept
      {"Login", "Twice", "d", 0, "\"x\""},      // only one pair
      {"Login", "Half", "d", 0, "\"open"},      // a lone quote stays
      {"Login", "Empty", "d", 0, ""},           // present but empty is not the default
      {"Login", "Missing", "def  ", 0, "def"},  // trailing blanks of the default dropped
      {"Login", "Second", "d", 0, "d"},         // only the first [login] is searched
      {"Login", "no equals sign here", "d", 0, "d"},
      {"Nope", "x", "d", 0, "d"},
      {"Login", "Name", "d", 5, "  qu"},  // a 5-character buffer holds 4
      {"Login", "LinkType", "d", 1, ""},
      {"Nope", "x", "default", 4, "def"},  // the default is truncated too
      {"中文", "键", "d", 0, "值"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileIni::GetString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                    QString::fromUtf8(c.def), c.bufferSize),
              QString::fromUtf8(c.expected))
        << c.section << " / " << c.key << " / " << c.bufferSize;
  }
  EXPECT_EQ(ProfileIni::GetString(m_dir.filePath("missing.ini"), "a", "b", "dflt"), "dflt");
  // Read together from one section, every case's key (and a null one) gives what it gives
  // alone, whatever the buffer; without the section or the file, the defaults.
  std::vector<std::pair<QString, QString>> keys;
  // The list repeats some keys on purpose: "x" comes once with the default "d" and once with
  // "default". The batch call must therefore answer by position, with each entry's own default,
  // and not by key name.
  for (const Case& c : cases)
    keys.emplace_back(QString::fromUtf8(c.key), QString::fromUtf8(c.def));
  keys.emplace_back(QString(), QStringLiteral("null key "));
  for (const QString& path : {file, m_dir.filePath("missing.ini")}) {
    for (const QString& section : {QStringLiteral("Login"), QStringLiteral(" login"),
                                   QStringLiteral("中文"), QStringLiteral("Nope"), QString()}) {
      for (int bufferSize : {0, 1, 5}) {
        // The expected list comes from GetString and not from the table, because the table names
        // one section per case while here each key is asked in each section.
        QStringList alone;
        for (const auto& [key, def] : keys)
          alone << ProfileIni::GetString(path, section, key, def, bufferSize);
        EXPECT_EQ(ProfileIni::GetStrings(path, section, keys, bufferSize), alone)
            << qUtf8Printable(path) << " / " << qUtf8Printable(section) << " / " << bufferSize;
      }
    }
  }
}

// A file read again is read as it stands now, whoever changed it in between and however
// little (the same size, the same bytes, another encoding, removed).
TEST_F(ProfileIniTest, AFileChangedBetweenReadsIsReadAsItNowStands) {
  const QString path = m_dir.filePath(QStringLiteral("again.ini"));
  // Builds a little-endian file by hand: the two mark bytes, then the string's memory as it lies,
  // which is little-endian on a little-endian machine. size() counts 16-bit units, hence the
  // factor 2.
  const auto utf16 = [](const char16_t* text) {
    const QString string = QString::fromUtf16(text);
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(string.utf16()), string.size() * 2);
  };
  // The order of the steps matters, since each replaces what the one before left. Steps one and
  // two are both 10 bytes long, so a reader that judged by size alone would still answer "1" at
  // the second. The last step brings the file back after its removal, and shows that lookups
  // ignore case while SectionNames keeps the stored spelling.
  const struct {
    std::optional<QByteArray> bytes;  // nothing: the file is removed
    const char* value;                // [a] k, "none" when missing
    QStringList sections;
  } steps[] = {
      {"[a]\r\nk=1\r\n", "1", {"a"}},
      {"[a]\r\nk=2\r\n", "2", {"a"}},
      {"[a]\r\nk=2\r\n", "2", {"a"}},
      {"[b]\r\nk=2\r\n", "none", {"b"}},
      {utf16(u"[a]\r\nk=三\r\n"), "三", {"a"}},
      {std::nullopt, "none", {}},
      {"[A]\r\nK=4\r\n[c]\r\n", "4", {"A", "c"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.value);
    if (step.bytes) {
      WriteBytes(path, *step.bytes);
    } else {
      ASSERT_TRUE(QFile::remove(path));
    }
    EXPECT_EQ(ProfileIni::GetString(path, "a", "k", "none"), QString::fromUtf8(step.value));
    EXPECT_EQ(ProfileIni::SectionNames(path), step.sections);
  }
  // A write through the profile functions is read back at once.
  ASSERT_TRUE(ProfileIni::WriteString(path, "a", "k", "5"));
  // The write meets the [A] and K=4 left by the last step, matched without regard to case. The
  // default 0 would show that the key was not found.
  EXPECT_EQ(ProfileIni::GetInt(path, "a", "k", 0), 5);
}

// The number is read from the start of the value up to the first character that does not fit. An
// absent or empty value gives the default, whereas text without a leading number gives 0.
TEST_F(ProfileIniTest, GetIntParsesAsGetPrivateProfileInt) {
  const QString file =
      Ini("[n]\na=  42abc\nb=-7\nc=0x1A\nd=abc\ne=\nf=+0b101\ng=0o17\nh=0x\ni=\"12\"\n"
          "j=4294967295\nk=-0x10\nl=0X1A\nm=\"  42abc\"\nn=\"\"\n"
          "o=000000000000000000000000000012\np=0xffffffff\nq=- 5\n");
  // 0x1A is 26, +0b101 is 5 and 0o17 is 8 + 7 = 15. The prefix must be lower case: 0X1A stops
  // after its first 0. Values beyond the int range wrap in 32 bits, so 4294967295 and 0xffffffff
  // both become -1. Quotes go before parsing, so "  42abc" in quotes still gives 42 and a bare
  // pair of quotes counts as empty. A blank after the sign ends the number, so "- 5" is 0.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {
      {"a", 42}, {"b", -7}, {"c", 26}, {"d", 0},  {"e", 99},  {"missing", 99}, {"f", 5},
      {"g", 15}, {"h", 0},  {"i", 12}, {"j", -1}, {"k", -16}, {"l", 0},        {"m", 42},
      {"n", 99}, {"p", -1}, {"q", 0},  {"o", 1},  // the 30-character buffer keeps 29 characters:
                                                  // ...0001
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileIni::GetInt(file, "N", c.key, 99), c.expected) << c.key;
  }
  // Read together, the keys give what each gives alone; without the section, their defaults.
  std::vector<std::pair<QString, int>> keys;
  // Filled from the table's expected values and not from GetInt, so the batch call is checked
  // independently of the single one.
  std::vector<int> alone;
  for (const Case& c : cases) {
    keys.emplace_back(QString::fromLatin1(c.key), 99);
    alone.push_back(c.expected);
  }
  EXPECT_EQ(ProfileIni::GetInts(file, "N", keys), alone);
  // Different defaults show that each key gets its own, in the order asked.
  EXPECT_EQ(ProfileIni::GetInts(file, "none", {{"a", 3}, {"b", -4}}), std::vector<int>({3, -4}));
  EXPECT_EQ(ProfileIni::GetInts(file, QString(), {{"a", 3}}), std::vector<int>({3}));
}

TEST_F(ProfileIniTest, WritesChangeOnlyWhatTheyMust) {
  // The comment and blank line after x=1 are there to show where section A ends for each
  // operation. A new key goes right after x=1, before the comment; deleting the section takes
  // everything up to [B].
  const QByteArray base = "; top\r\n[A]\r\nx=1\r\n; c\r\n\r\n[B]\r\ny=2\r\n";
  using Op = std::function<bool(const QString&)>;
  // op returns true when the call behaved as the case wants, so the refusal cases negate the
  // result and expect the file untouched. The files also show the choice of line break: "[A]\nx=1"
  // first gets its missing \n and then y=2 with \n, while an empty file starts with \r\n.
  struct Case {
    const char* name;
    QByteArray before;
    Op op;
    QByteArray after;
  } cases[] = {
      {"update keeps other lines", base,
       [](const QString& f) { return ProfileIni::WriteString(f, "a", "X", "5"); },
       "; top\r\n[A]\r\nx=5\r\n; c\r\n\r\n[B]\r\ny=2\r\n"},
      {"new key after the last key of its section", base,
       [](const QString& f) { return ProfileIni::WriteString(f, "A", "New", "v w"); },
       "; top\r\n[A]\r\nx=1\r\nNew=v w\r\n; c\r\n\r\n[B]\r\ny=2\r\n"},
      {"new section appended", base,
       [](const QString& f) { return ProfileIni::WriteString(f, "C", "k", "v"); },
       base + "[C]\r\nk=v\r\n"},
      {"null value deletes the key", base,
       [](const QString& f) { return ProfileIni::WriteString(f, "A", "x", QString()); },
       "; top\r\n[A]\r\n; c\r\n\r\n[B]\r\ny=2\r\n"},
      {"null key deletes the section", base,
       [](const QString& f) { return ProfileIni::WriteString(f, "a", QString(), "ignored"); },
       "; top\r\n[B]\r\ny=2\r\n"},
      {"deleting what is missing changes nothing", base,
       [](const QString& f) {
         // Deleting an absent key or section counts as success, and both calls must say so.
         return ProfileIni::DeleteKey(f, "A", "zz") && ProfileIni::DeleteSection(f, "Z");
       },
       base},
      {"write section replaces the keys", base,
       [](const QString& f) {
         // Replacing the section drops its old key and the comment below it, but the blank line
         // before [B] stays as separator.
         return ProfileIni::WriteSection(f, "A", {{"p", "1"}, {"q", "2"}});
       },
       "; top\r\n[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\ny=2\r\n"},
      {"write section creates the section", base,
       [](const QString& f) {
         return ProfileIni::WriteSection(f, "N", {{"p", "1"}});
       },
       base + "[N]\r\np=1\r\n"},
      {"stored spelling of the key stays", "[Login]\r\nLinkType=0\r\n",
       [](const QString& f) { return ProfileIni::WriteString(f, "LOGIN", "linktype", "1"); },
       "[Login]\r\nLinkType=1\r\n"},
      {"first of duplicate sections and keys", "[A]\r\nx=1\r\nx=9\r\n[a]\r\nx=2\r\n",
       [](const QString& f) { return ProfileIni::WriteString(f, "A", "x", "3"); },
       "[A]\r\nx=3\r\nx=9\r\n[a]\r\nx=2\r\n"},
      {"LF file stays LF, last line gets its break", "[A]\nx=1",
       [](const QString& f) { return ProfileIni::WriteString(f, "A", "y", "2"); },
       "[A]\nx=1\ny=2\n"},
      {"empty file", "", [](const QString& f) { return ProfileIni::WriteString(f, "S", "k", "v"); },
       "[S]\r\nk=v\r\n"},
      {"UTF-8 byte-order mark kept", "\xEF\xBB\xBF[S]\r\n",
       [](const QString& f) { return ProfileIni::WriteString(f, "S", "k", "v"); },
       "\xEF\xBB\xBF[S]\r\nk=v\r\n"},
      {"line break in a value refused", base,
       [](const QString& f) { return !ProfileIni::WriteString(f, "A", "x", "1\r\n[B]"); }, base},
      {"'=' in a key refused", base,
       [](const QString& f) { return !ProfileIni::WriteString(f, "A", "x=y", "1"); }, base},
  };
  for (const Case& c : cases) {
    const QString file = Ini(c.before);
    EXPECT_TRUE(c.op(file)) << c.name;
    // Comparing whole files catches any change outside the edited lines, such as converted line
    // breaks or a lost byte-order mark.
    EXPECT_EQ(ReadBytes(file), c.after) << c.name;
  }
}

TEST_F(ProfileIniTest, NewFilesAreCreatedButNotTheirFolders) {
  const QString file = m_dir.filePath("new.ini");
  ASSERT_TRUE(ProfileIni::WriteString(file, "S", "k", "v"));
  EXPECT_EQ(ReadBytes(file), "[S]\r\nk=v\r\n");

  const QString inMissingFolder = m_dir.filePath("missing/new.ini");
  EXPECT_FALSE(ProfileIni::WriteString(inMissingFolder, "S", "k", "v"));
  // The failed write must leave no trace, so the absent folder is checked as well as the returned
  // false.
  EXPECT_FALSE(QDir(m_dir.filePath("missing")).exists());
}

// Section names are listed once per header, duplicates included, with the blanks inside the
// brackets trimmed. Keys and entries come from the first matching section, and the line without an
// equals sign is left out.
TEST_F(ProfileIniTest, EnumeratesSectionsKeysAndEntries) {
  const QString file = Ini(kReadFile);
  EXPECT_EQ(ProfileIni::SectionNames(file), QStringList({"Login", "login", "中文"}));
  EXPECT_EQ(ProfileIni::KeyNames(file, "LOGIN"),
            QStringList({"LinkType", "Name", "Empty", "Half", "Twice"}));
  // Although a section is spelled exactly "login", the earlier [Login] wins, which the 5 entries
  // prove; the later one has 2.
  const auto entries = ProfileIni::SectionEntries(file, "login");
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], std::make_pair(QString("LinkType"), QString("1")));
  // Entries keep the surrounding quotes, unlike GetString, which returns this value without them.
  EXPECT_EQ(entries[1], std::make_pair(QString("Name"), QString("\"  quoted  \"")));
  EXPECT_TRUE(ProfileIni::KeyNames(file, "nope").isEmpty());
  EXPECT_TRUE(ProfileIni::SectionNames(m_dir.filePath("missing.ini")).isEmpty());
}

TEST_F(ProfileIniTest, Utf16FileStaysUtf16AndCjkRoundTrips) {
  const QString original = QStringLiteral("[设置]\r\n名字=张三\r\n");
  const QString file = Ini(Utf16File::Encode(original, Utf16File::Encoding::Utf16LeWithBom));
  EXPECT_EQ(ProfileIni::GetString(file, "设置", "名字"), "张三");

  ASSERT_TRUE(ProfileIni::WriteString(file, "设置", "签名", "你好，世界 😀"));
  // The raw bytes are checked before decoding, so the test sees the encoding on disk and not just
  // a value that reads back well. The emoji needs two 16-bit units, which must both survive.
  const QByteArray bytes = ReadBytes(file);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  Utf16File::Encoding encoding{};
  EXPECT_EQ(Utf16File::Decode(bytes, &encoding), original + "签名=你好，世界 😀\r\n");
  EXPECT_EQ(encoding, Utf16File::Encoding::Utf16LeWithBom);
  EXPECT_EQ(ProfileIni::GetString(file, "设置", "签名"), "你好，世界 😀");

  // A file that does not exist yet is created as UTF-8 without a byte-order mark, even for Chinese
  // text.
  const QString utf8 = m_dir.filePath("utf8.ini");
  ASSERT_TRUE(ProfileIni::WriteString(utf8, "用户", "名字", "李四"));
  EXPECT_EQ(ReadBytes(utf8), QString("[用户]\r\n名字=李四\r\n").toUtf8());
  EXPECT_EQ(ProfileIni::GetString(utf8, "用户", "名字"), "李四");
}

// Each writer puts its own keys; afterwards every key of both is there.
void WriteKeys(const QString& file, const QString& prefix, int count, bool* ok) {
  *ok = true;
  // The write stands before && *ok so that it runs even after an earlier failure; the other way
  // round, the first failure would skip the remaining keys. Once false, the result stays false.
  for (int i = 0; i < count; ++i) {
    *ok =
        ProfileIni::WriteString(file, "Shared", prefix + QString::number(i), QString::number(i)) &&
        *ok;
  }
}

void ExpectAllKeys(const QString& file, const QStringList& prefixes, int count) {
  std::map<QString, QString> found;
  for (const auto& [key, value] : ProfileIni::SectionEntries(file, "Shared"))
    found[key] = value;
  // Counts distinct keys, since the map folds repeats together. Two prefixes with 200 keys each
  // must give exactly 400, so a stray key fails here, and a missing or wrong one is named below.
  EXPECT_EQ(found.size(), static_cast<size_t>(prefixes.size() * count));
  QStringList lost;
  for (const QString& prefix : prefixes) {
    for (int i = 0; i < count; ++i) {
      const auto it = found.find(prefix + QString::number(i));
      if (it == found.end() || it->second != QString::number(i))
        lost << prefix + QString::number(i);
    }
  }
  // value(0) gives an empty string for an empty list, so the message can be built even when
  // nothing is lost.
  EXPECT_TRUE(lost.isEmpty()) << lost.size() << " lost, e.g. " << qPrintable(lost.value(0));
}

TEST_F(ProfileIniTest, TwoProcessesWritingAtOnceLoseNothing) {
  const QString file = Ini("[Other]\r\nkeep=1\r\n");
  const QStringList prefixes{"first", "second"};
  // The pipe serves as a starting gate and carries no data. A child's read returns 0 once no
  // process holds the write end, which is why each child closes its own inherited copy first. This
  // makes the two loops of writes overlap as far as possible.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (const QString& prefix : prefixes) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Both children start writing when the parent closes the gate's write end.
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      // The result leaves the child as its exit status, since memory is not shared after the fork.
      // _exit skips destructors and exit handlers; a normal return would go on running tests in
      // the child and remove the temporary folder the others still use.
      bool ok = false;
      WriteKeys(file, prefix, 200, &ok);
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, so WIFEXITED comes first; a child
    // killed by a signal fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectAllKeys(file, prefixes, 200);
  EXPECT_EQ(ProfileIni::GetString(file, "Other", "keep"), "1");
}

TEST_F(ProfileIniTest, TwoThreadsWritingAtOnceLoseNothing) {
  // The file does not exist yet, so the threads also compete to create it.
  const QString file = m_dir.filePath("threads.ini");
  bool okA = false;
  bool okB = false;
  // std::thread copies the file name and prefix, but the flags are passed by address. Each flag
  // belongs to one thread, and both joins must come before the flags are read or go out of scope.
  std::thread a(WriteKeys, file, QStringLiteral("a"), 100, &okA);
  std::thread b(WriteKeys, file, QStringLiteral("b"), 100, &okB);
  a.join();
  b.join();
  EXPECT_TRUE(okA && okB);
  ExpectAllKeys(file, {"a", "b"}, 100);
}

}  // namespace
