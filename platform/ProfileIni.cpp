#include "ProfileIni.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "AppPaths.h"
#include "Utf16File.h"

// A file that does not read as settings (NUL characters, or a broken encoding with mostly
// lines that are neither section, key, comment nor blank: random bytes, say) is kept aside as
// <file>.bad, logged, and starts over from the defaults: the program folder's default copy of a
// data-folder file when there is one, else empty. So it never grows by being rewritten with
// replacement characters. Any other file is read and written as it stands.

namespace {

// Serialises the threads of this process; flock serialises the processes.
std::mutex g_mutex;

struct Line {
  QString text;
  QString eol;  // "\r\n", "\n", or empty on a last line without a line break
};

struct Key {
  int line;
  QString name;
  QString value;
};

// A section runs from its header line to the line before the next header. The lines before
// the first header form a section without a header (header == -1) and with an empty name.
struct Section {
  QString name;
  int header;
  int end;
  std::vector<Key> keys;
};

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the line is blank, a comment, a section header or a key whose name carries no
// control character or undecodable byte.
bool IsSettingsLine(QStringView line) {
  const QStringView text = line.trimmed();
  if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#')) return true;
  QStringView name;
  if (text.startsWith(u'[')) {
    const qsizetype close = text.lastIndexOf(u']');
    if (close <= 0) return false;
    name = text.mid(1, close - 1);
  } else {
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return false;
    name = text.left(equals);
  }
  return std::none_of(name.begin(), name.end(), [](QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter ||
           c.isSurrogate();
  });
}

// Whether the bytes read as a settings file. Deliberately lenient, so that every file a person
// or a program wrote stays untouched (stray lines, a truncated last character, values in
// another code page): only a file with NUL characters, or one whose encoding is broken and
// whose lines are mostly not settings lines, does not.
bool ReadsAsSettings(const QByteArray& bytes) {
  Utf16File::Encoding encoding{};
  const QString text = Utf16File::Decode(bytes, &encoding);
  if (text.contains(QChar(0))) return false;
  bool broken = false;
  if (encoding == Utf16File::Encoding::Utf16LeWithBom) {
    for (qsizetype i = 0; i < text.size() && !broken; ++i) {
      if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
      } else {
        broken = text[i].isSurrogate();
      }
    }
  } else if (text.contains(QChar::ReplacementCharacter)) {
    // The decoder puts U+FFFD for every byte it cannot read; the file may hold U+FFFD too.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    broken = decoder.hasError();
  }
  if (!broken) return true;
  qsizetype lines = 0;
  qsizetype others = 0;
  for (const QStringView line : QStringView(text).split(u'\n')) {
    if (line.trimmed().isEmpty()) continue;
    ++lines;
    if (!IsSettingsLine(line)) ++others;
  }
  return others * 2 <= lines;
}

class Document {
 public:
  explicit Document(const QByteArray& bytes) {
    const QString text = Utf16File::Decode(bytes, &m_encoding);
    qsizetype start = 0;
    while (start < text.size()) {
      const qsizetype newline = text.indexOf(u'\n', start);
      if (newline < 0) {
        m_lines.push_back({text.mid(start), QString()});
        break;
      }
      const bool crlf = newline > start && text[newline - 1] == u'\r';
      m_lines.push_back({text.mid(start, newline - start - (crlf ? 1 : 0)),
                         crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
      start = newline + 1;
    }
    for (const Line& line : m_lines) {
      if (!line.eol.isEmpty()) {
        m_eol = line.eol;
        break;
      }
    }
    Index();
  }

  QByteArray Bytes() const {
    QString text;
    for (const Line& line : m_lines)
      text += line.text + line.eol;
    return Utf16File::Encode(text, m_encoding);
  }

  const std::vector<Section>& Sections() const { return m_sections; }

  const Section* FindSection(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const Section& section : m_sections) {
      if (SameName(section.name, wanted)) return &section;
    }
    return nullptr;
  }

  static const Key* FindKey(const Section& section, const QString& name) {
    const QString wanted = name.trimmed();
    for (const Key& key : section.keys) {
      if (SameName(key.name, wanted)) return &key;
    }
    return nullptr;
  }

  // Each change below returns whether the text changed and leaves the index stale.
  bool Set(const QString& sectionName, const QString& keyName, const QString& value) {
    const Section* section = FindSection(sectionName);
    if (!section) {
      Append(sectionName, {{keyName, value}});
      return true;
    }
    const QString text = keyName.trimmed() + u'=' + value;
    if (const Key* key = FindKey(*section, keyName)) {
      // The stored spelling of the key name stays.
      const QString updated = key->name + u'=' + value;
      if (m_lines[key->line].text == updated) return false;
      m_lines[key->line].text = updated;
      return true;
    }
    Insert(section->keys.empty() ? section->header + 1 : section->keys.back().line + 1, {text});
    return true;
  }

  bool RemoveKey(const QString& sectionName, const QString& keyName) {
    const Section* section = FindSection(sectionName);
    const Key* key = section ? FindKey(*section, keyName) : nullptr;
    if (!key) return false;
    m_lines.erase(m_lines.begin() + key->line);
    return true;
  }

  bool RemoveSection(const QString& sectionName) {
    const QString wanted = sectionName.trimmed();
    for (const Section& section : m_sections) {
      if (section.header >= 0 && SameName(section.name, wanted)) {
        m_lines.erase(m_lines.begin() + section.header, m_lines.begin() + section.end);
        return true;
      }
    }
    return false;
  }

  // Replaces the body of the section; blank lines at its end stay as the separator.
  void ReplaceSection(const QString& sectionName,
                      const std::vector<std::pair<QString, QString>>& entries) {
    const Section* section = FindSection(sectionName);
    if (!section) {
      Append(sectionName, entries);
      return;
    }
    const int first = section->header + 1;
    int last = section->end;
    while (last > first && m_lines[last - 1].text.trimmed().isEmpty())
      --last;
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + last);
    QStringList texts;
    for (const auto& [key, value] : entries)
      texts << key.trimmed() + u'=' + value;
    Insert(first, texts);
  }

 private:
  void Index() {
    m_sections.clear();
    m_sections.push_back({QString(), -1, 0, {}});
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
      const QString text = m_lines[i].text.trimmed();
      if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
          m_sections.back().end = i;
          m_sections.push_back({text.mid(1, close - 1).trimmed(), i, i + 1, {}});
          continue;
        }
      }
      m_sections.back().end = i + 1;
      if (text.startsWith(u';')) continue;
      const qsizetype equals = text.indexOf(u'=');
      if (equals < 0) continue;
      m_sections.back().keys.push_back(
          {i, text.left(equals).trimmed(), text.mid(equals + 1).trimmed()});
    }
  }

  void Insert(int position, const QStringList& texts) {
    if (position > 0 && m_lines[position - 1].eol.isEmpty()) m_lines[position - 1].eol = m_eol;
    std::vector<Line> added;
    for (const QString& text : texts)
      added.push_back({text, m_eol});
    m_lines.insert(m_lines.begin() + position, added.begin(), added.end());
  }

  void Append(const QString& sectionName, const std::vector<std::pair<QString, QString>>& entries) {
    QStringList texts{u'[' + sectionName.trimmed() + u']'};
    for (const auto& [key, value] : entries)
      texts << key.trimmed() + u'=' + value;
    Insert(static_cast<int>(m_lines.size()), texts);
  }

  std::vector<Line> m_lines;
  std::vector<Section> m_sections;
  Utf16File::Encoding m_encoding = Utf16File::Encoding::Utf8;
  QString m_eol = QStringLiteral("\r\n");
};

// An open file descriptor holding an flock; both are released on destruction.
class LockedFile {
 public:
  LockedFile(const QString& path, int flags, int lockMode) {
    // A settings file made in the data folder is the user's alone.
    m_fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC,
                  AppPaths::IsInDataFolder(path) ? 0600 : 0666);
    if (m_fd < 0) return;
    while (::flock(m_fd, lockMode) != 0) {
      if (errno != EINTR) {
        Close();
        return;
      }
    }
  }
  ~LockedFile() { Close(); }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  bool ReadAll(QByteArray* bytes) const {
    bytes->clear();
    char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
      if (got == 0) return true;
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes->append(buffer, got);
    }
  }

  // Rewrites the file in place, so the flock held on it stays valid for everyone.
  bool Rewrite(const QByteArray& bytes) const {
    if (::lseek(m_fd, 0, SEEK_SET) != 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(m_fd, bytes.constData() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
    return ::ftruncate(m_fd, bytes.size()) == 0;
  }

 private:
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  int m_fd = -1;
};

// Logs, once a process for each file, that a file does not read as settings and cannot be set
// aside; it reads as empty.
void ReportUnusable(const QString& path, const QString& reason) {
  static std::mutex mutex;
  static QSet<QString> reported;
  std::lock_guard lock(mutex);
  if (reported.contains(path)) return;
  reported.insert(path);
  qWarning(
      "ProfileIni: %s does not read as a settings file and cannot be set aside (%s); it "
      "reads as empty",
      qUtf8Printable(path), qUtf8Printable(reason));
}

// The bytes a settings file starts over from: the program folder's default copy of a file of
// the data folder when there is one that reads as settings, else nothing.
QByteArray DefaultBytes(const QString& path) {
  const QString dataFolder = AppPaths::DataFolder() + u'/';
  if (!path.startsWith(dataFolder)) return {};
  QFile shipped(AppPaths::ProgramPath(path.mid(dataFolder.size())));
  if (!shipped.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = shipped.readAll();
  return ReadsAsSettings(bytes) ? bytes : QByteArray();
}

// Keeps the bytes of a file that does not read as settings aside in <path>.bad (replacing an
// older one) and logs it. False when they cannot be kept.
bool SetAside(const QString& path, const QByteArray& bytes) {
  const QString aside = path + QStringLiteral(".bad");
  QSaveFile file(aside);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    ReportUnusable(path, file.errorString());
    return false;
  }
  if (AppPaths::IsInDataFolder(aside))
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  qWarning(
      "ProfileIni: %s does not read as a settings file; it is kept in %s and starts over "
      "from the defaults",
      qUtf8Printable(path), qUtf8Printable(aside));
  return true;
}

// Read, change and write back under one exclusive lock. A change that only removes creates
// no file. A file that does not read as settings is set aside and started over from the
// defaults first; while it cannot be set aside it stays as it is and nothing is written.
bool Modify(const QString& path, bool create, const std::function<bool(Document&)>& change) {
  std::lock_guard lock(g_mutex);
  LockedFile file(path, O_RDWR | (create ? O_CREAT : 0), LOCK_EX);
  if (!file.IsOpen()) {
    if (!create && errno == ENOENT) return true;
    qWarning("ProfileIni: cannot open %s: %s", qUtf8Printable(path), std::strerror(errno));
    return false;
  }
  QByteArray bytes;
  if (!file.ReadAll(&bytes)) {
    qWarning("ProfileIni: cannot read %s: %s", qUtf8Printable(path), std::strerror(errno));
    return false;
  }
  const bool startsOver = !ReadsAsSettings(bytes);
  if (startsOver) {
    if (!SetAside(path, bytes)) return false;
    bytes = DefaultBytes(path);
  }
  Document document(bytes);
  if (!change(document) && !startsOver) return true;
  if (!file.Rewrite(document.Bytes())) {
    qWarning("ProfileIni: cannot write %s: %s", qUtf8Printable(path), std::strerror(errno));
    return false;
  }
  return true;
}

// The parsed file; a missing or unreadable file reads as empty. A file that does not read as
// settings is set aside and started over from the defaults (once; later reads find the new
// file), and reads as what it starts over from.
// The last document read of each file, with the bytes it was read from: a file read again
// unchanged is not decoded and parsed again (a skin's index is read once per picture, its
// colour file once per colour). Under g_mutex; emptied when it holds kParsedFiles files.
struct ParsedFile {
  QByteArray bytes;
  std::shared_ptr<const Document> document;
};
QHash<QString, ParsedFile> g_parsed;
constexpr qsizetype kParsedFiles = 64;

std::shared_ptr<const Document> Load(const QString& path) {
  QByteArray bytes;
  {
    std::lock_guard lock(g_mutex);
    LockedFile file(path, O_RDONLY, LOCK_SH);
    if (file.IsOpen() && !file.ReadAll(&bytes)) {
      qWarning("ProfileIni: cannot read %s: %s", qUtf8Printable(path), std::strerror(errno));
      bytes.clear();
    }
    const auto parsed = g_parsed.constFind(path);
    if (parsed != g_parsed.cend() && parsed->bytes == bytes) return parsed->document;
  }
  if (ReadsAsSettings(bytes)) {
    auto document = std::make_shared<const Document>(bytes);
    std::lock_guard lock(g_mutex);
    if (g_parsed.size() >= kParsedFiles) g_parsed.clear();
    g_parsed.insert(path, {bytes, document});
    return document;
  }
  if (::access(QFile::encodeName(path).constData(), W_OK) != 0) {
    ReportUnusable(path, QString::fromLocal8Bit(std::strerror(errno)));
    return std::make_shared<const Document>(QByteArray());
  }
  // Under the exclusive lock: another reader may have started it over meanwhile.
  Modify(path, false, [](Document&) { return false; });
  std::lock_guard lock(g_mutex);
  LockedFile file(path, O_RDONLY, LOCK_SH);
  if (!file.IsOpen() || !file.ReadAll(&bytes) || !ReadsAsSettings(bytes)) bytes.clear();
  return std::make_shared<const Document>(bytes);
}

bool HasLineBreak(const QString& text) {
  return text.contains(u'\n') || text.contains(u'\r');
}

// A name or value that would be read back as something else (a line break would start a new
// line, an '=' in a key would split it elsewhere) is refused rather than written.
bool Writable(const QString& section, const QString& key, const QString& value) {
  const QString trimmedKey = key.trimmed();
  const bool ok = !section.isNull() && !HasLineBreak(section) && !HasLineBreak(key) &&
                  !HasLineBreak(value) && !key.contains(u'=') && !trimmedKey.startsWith(u';') &&
                  !trimmedKey.startsWith(u'[');
  if (!ok) {
    qWarning("ProfileIni: refusing to write [%s] %s: line break or '=' in the name or value",
             qUtf8Printable(section), qUtf8Printable(key));
  }
  return ok;
}

QString Dequote(const QString& value) {
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
    return value.mid(1, value.size() - 2);
  }
  return value;
}

QString Truncated(const QString& text, int bufferSize) {
  return bufferSize > 0 ? text.left(bufferSize - 1) : text;
}

// The caller's buffer of GetPrivateProfileInt.
constexpr int kIntBufferSize = 30;

// RtlUnicodeStringToInteger with base 0; the total wraps at 32 bits as there.
int ParseInt(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].unicode() <= u' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == u'0') {
    const char16_t prefix = text[i + 1].unicode();
    base = prefix == u'x' ? 16 : prefix == u'o' ? 8 : prefix == u'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  std::uint32_t total = 0;
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    std::uint32_t digit = 99;
    if (ch >= u'0' && ch <= u'9') digit = ch - u'0';
    if (ch >= u'a' && ch <= u'z') digit = ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'Z') digit = ch - u'A' + 10;
    if (digit >= base) break;
    total = total * base + digit;
  }
  return static_cast<int>(negative ? 0u - total : total);
}

}  // namespace

namespace {

// GetString's value from the file's document (found: the section, or nullptr).
QString ValueIn(const Section* found, const QString& key, const QString& def, int bufferSize) {
  if (const Key* entry = found && !key.isNull() ? Document::FindKey(*found, key) : nullptr) {
    return Truncated(Dequote(entry->value), bufferSize);
  }
  // Windows drops trailing blanks of the default.
  QString fallback = def;
  while (fallback.endsWith(u' '))
    fallback.chop(1);
  return Truncated(fallback, bufferSize);
}

int IntIn(const Section* found, const QString& key, int def) {
  const QString text = ValueIn(found, key, QString(), kIntBufferSize);
  return text.isEmpty() ? def : ParseInt(text);
}

// The file's document when a read of these keys of the section needs it (a null section or
// only null keys read nothing), read once for all of them.
template <typename Default>
std::shared_ptr<const Document> DocumentFor(const QString& file, const QString& section,
                                            const std::vector<std::pair<QString, Default>>& keys) {
  const bool anyKey =
      std::ranges::any_of(keys, [](const auto& entry) { return !entry.first.isNull(); });
  return !section.isNull() && anyKey ? Load(file) : nullptr;
}

}  // namespace

QString ProfileIni::GetString(const QString& file, const QString& section, const QString& key,
                              const QString& def, int bufferSize) {
  return GetStrings(file, section, {{key, def}}, bufferSize).front();
}

QStringList ProfileIni::GetStrings(const QString& file, const QString& section,
                                   const std::vector<std::pair<QString, QString>>& keys,
                                   int bufferSize) {
  const std::shared_ptr<const Document> document = DocumentFor(file, section, keys);
  const Section* found = document ? document->FindSection(section) : nullptr;
  QStringList values;
  values.reserve(static_cast<qsizetype>(keys.size()));
  for (const auto& [key, def] : keys)
    values.push_back(ValueIn(found, key, def, bufferSize));
  return values;
}

int ProfileIni::GetInt(const QString& file, const QString& section, const QString& key, int def) {
  return GetInts(file, section, {{key, def}}).front();
}

std::vector<int> ProfileIni::GetInts(const QString& file, const QString& section,
                                     const std::vector<std::pair<QString, int>>& keys) {
  const std::shared_ptr<const Document> document = DocumentFor(file, section, keys);
  const Section* found = document ? document->FindSection(section) : nullptr;
  std::vector<int> values;
  values.reserve(keys.size());
  for (const auto& [key, def] : keys)
    values.push_back(IntIn(found, key, def));
  return values;
}

bool ProfileIni::WriteString(const QString& file, const QString& section, const QString& key,
                             const QString& value) {
  if (key.isNull()) return DeleteSection(file, section);
  if (value.isNull()) return DeleteKey(file, section, key);
  if (!Writable(section, key, value)) return false;
  return Modify(file, true, [&](Document& document) { return document.Set(section, key, value); });
}

bool ProfileIni::DeleteKey(const QString& file, const QString& section, const QString& key) {
  if (section.isNull() || key.isNull()) return false;
  return Modify(file, false, [&](Document& document) { return document.RemoveKey(section, key); });
}

bool ProfileIni::DeleteSection(const QString& file, const QString& section) {
  if (section.isNull()) return false;
  return Modify(file, false, [&](Document& document) { return document.RemoveSection(section); });
}

QStringList ProfileIni::SectionNames(const QString& file) {
  QStringList names;
  const std::shared_ptr<const Document> document = Load(file);
  for (const Section& section : document->Sections()) {
    if (section.header >= 0) names << section.name;
  }
  return names;
}

QStringList ProfileIni::KeyNames(const QString& file, const QString& section) {
  QStringList names;
  for (const auto& [key, value] : SectionEntries(file, section))
    names << key;
  return names;
}

std::vector<std::pair<QString, QString>> ProfileIni::SectionEntries(const QString& file,
                                                                    const QString& section) {
  std::vector<std::pair<QString, QString>> entries;
  const std::shared_ptr<const Document> document = Load(file);
  if (const Section* found = document->FindSection(section)) {
    for (const Key& key : found->keys)
      entries.emplace_back(key.name, key.value);
  }
  return entries;
}

bool ProfileIni::WriteSection(const QString& file, const QString& section,
                              const std::vector<std::pair<QString, QString>>& entries) {
  for (const auto& [key, value] : entries) {
    if (!Writable(section, key, value)) return false;
  }
  if (!Writable(section, QString(), QString())) return false;
  return Modify(file, true, [&](Document& document) {
    document.ReplaceSection(section, entries);
    return true;
  });
}
