/*
 * Loads the current skin's colours and tint into globals, builds the scroll-bar style sheets, and
 * reads pictures and icons out of a pack. SetSkinFolder has to run before LoadSkinColors or
 * GetSkinColorValue, because these read skincolor.ini from the folder it sets; the tint comes from
 * skin.ini and does not depend on it. Pictures and icons both get their bytes from ReadPackEntry,
 * which checks the index against the pack's size. Decoded pictures are then shared through a table
 * guarded by a mutex, while icons are decoded anew at each call.
 */
#include "SkinFiles.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "AppPaths.h"
#include "Colorref.h"
#include "Log.h"
#include "PictureDecode.h"
#include "ProfileIni.h"
#include "TextHelpers.h"
#include "UiThread.h"

QString g_strSkinFolder;
QString g_strSkinDataPath;
QString g_strSkinIndexPath;
SkinColorTable g_skinColors;
int g_nSkinTint = 0;

// The path globals have no lock, hence the UI-thread assertion. The pack functions take their
// paths as parameters and do not read these globals themselves, so they can run on other threads.
void SetSkinFolder(const QString& skinName) {
  PQ_ASSERT_UI_THREAD();
  g_strSkinFolder = AppPaths::ProgramPath(QStringLiteral("skin/") + skinName) + u'/';
  g_strSkinDataPath = g_strSkinFolder + QStringLiteral("kivdata");
  g_strSkinIndexPath = g_strSkinFolder + QStringLiteral("kivindex.ini");
}

COLORREF GetSkinColorValue(const QString& section, const QString& key, const QString& def) {
  const QString text = ProfileIni::GetString(g_strSkinFolder + QStringLiteral("skincolor.ini"),
                                             section, key, def, 1024);
  return ParseRgbText(text);
}

void LoadSkinColors() {
  static const char* const kQColorDefaults[22] = {
      nullptr,       "209,229,255", "183,214,255", "239,246,255", "219,238,250", "39,74,102",
      "255,255,255", "238,249,254", "119,119,119", "1,62,151",    "50,50,50",    "171,207,240",
      "238,250,254", "199,231,253", "224,243,255", "106,139,145", "191,234,255", "0,106,180",
      "0,106,180",   "244,246,255", "237,237,237", "83,193,249"};
  PQ_ASSERT_UI_THREAD();
  static const char* const kTabDefaults[5] = {nullptr, "31,59,80", "31,59,80", "89,94,98",
                                              "101,101,101"};
  // Each section's colours from one reading of the file: keys clr1, clr2, ... with their
  // defaults.
  const auto colours = [](const QString& section, const char* const* defaults, int count) {
    std::vector<std::pair<QString, QString>> keys;
    // Starts at 1 because index 0 of both default tables is a null pointer; that way clr9 takes
    // defaults[9].
    for (int i = 1; i <= count; ++i)
      keys.emplace_back(QStringLiteral("clr%1").arg(i), QString::fromLatin1(defaults[i]));
    std::vector<COLORREF> values;
    for (const QString& text : ProfileIni::GetStrings(
             g_strSkinFolder + QStringLiteral("skincolor.ini"), section, keys, 1024))
      values.push_back(ParseRgbText(text));
    return values;
  };
  const std::vector<COLORREF> qcolors = colours(QStringLiteral("qcolor"), kQColorDefaults, 21);
  // The copy starts at index 1, so that clrN lands at index N. The array has room for exactly 21
  // values there, and tab for 4, so the counts passed above must change together with the array
  // sizes and the default tables.
  std::copy(qcolors.begin(), qcolors.end(), g_skinColors.qcolor + 1);
  const std::vector<COLORREF> tabs = colours(QStringLiteral("q-tab"), kTabDefaults, 4);
  std::copy(tabs.begin(), tabs.end(), g_skinColors.tab + 1);
  g_skinColors.tabBack = GetSkinColorValue(QStringLiteral("q-tabback"), QStringLiteral("clr1"),
                                           QStringLiteral("222,235,243"));
  LoadSkinTint();
}

QString ChosenSkinName() {
  return ProfileIni::GetString(AppPaths::ProgramPath(QStringLiteral("skin/skin.ini")),
                               QStringLiteral("SKINSET"), QStringLiteral("vantorixq"),
                               QStringLiteral("default"), 1024);
}

void LoadSkinTint() {
  PQ_ASSERT_UI_THREAD();
  // Lowered before comparing, so "Green" and "green" both give tint 1. Any other name sets 0
  // explicitly, so that the previous skin's tint does not remain after a change.
  const QString name = ChosenSkinName().toLower();
  if (name == u"green") {
    g_nSkinTint = 1;
  } else if (name == u"pink") {
    g_nSkinTint = 2;
  } else if (name == u"purple") {
    g_nSkinTint = 3;
  } else {
    g_nSkinTint = 0;
  }
}

namespace {

// The face and shadow colours of a skin's scroll bars (six hexadecimal digits each).
struct ScrollbarColours {
  QString face = QStringLiteral("d3dee4");
  QString shadow = QStringLiteral("d3dde3");
};

// A tinted skin uses one colour for both face and shadow; any other name keeps the two slightly
// different defaults of the struct.
ScrollbarColours ScrollbarColoursOf(const QString& skinName) {
  ScrollbarColours colours;
  if (skinName == u"green") {
    colours.face = colours.shadow = QStringLiteral("c9e7bc");
  } else if (skinName == u"pink") {
    colours.face = colours.shadow = QStringLiteral("f4c9d0");
  } else if (skinName == u"purple") {
    colours.face = colours.shadow = QStringLiteral("eecae1");
  }
  return colours;
}

}  // namespace

QString GetWebScrollbarCss(const QString& skinName) {
  const ScrollbarColours colours = ScrollbarColoursOf(skinName);
  // arg binds to the literal alone, before the concatenation, so the text from GetScrollbarCss is
  // not searched for place markers. For "green" both %1 and %2 become c9e7bc.
  return GetScrollbarCss(skinName) +
         QStringLiteral(
             "\n::-webkit-scrollbar { width: 17px; height: 17px; background: #ffffff; }"
             "\n::-webkit-scrollbar-track { background: #ffffff; }"
             "\n::-webkit-scrollbar-corner { background: #ffffff; }"
             "\n::-webkit-scrollbar-thumb { background: #%1; border: 1px solid #%2; }")
             .arg(colours.face, colours.shadow);
}

QString GetScrollbarCss(const QString& skinName) {
  const ScrollbarColours colours = ScrollbarColoursOf(skinName);
  const QString& face = colours.face;
  const QString& shadow = colours.shadow;
  // The indent stands between the declarations in place of line breaks, so the whole html rule is
  // a single line of text.
  const QString indent = QStringLiteral("\t\t\t\t\t\t   ");
  QString css = QStringLiteral("html {");
  css += indent + QStringLiteral("scrollbar-face-color: #") + face + u';';
  css += indent + QStringLiteral("scrollbar-highlight-color: #") + face + u';';
  css += indent + QStringLiteral("scrollbar-shadow-color: #") + shadow + u';';
  css += indent + QStringLiteral("scrollbar-3dlight-color: #") + face + u';';
  css += indent + QStringLiteral("scrollbar-arrow-color: #ffffff;");
  css += indent + QStringLiteral("scrollbar-track-color: #ffffff;");
  css += indent + QStringLiteral("scrollbar-darkshadow-color:#") + face + u';';
  css += indent + QStringLiteral("overflow-x: hidden;");
  css += indent + QStringLiteral("overflow-y: auto;");
  css += indent + u'}';
  return css;
}

std::optional<QByteArray> ReadPackEntry(const QString& section, const QString& indexPath,
                                        const QString& packPath) {
  // Both values from one reading of the index.
  const std::vector<int> range = ProfileIni::GetInts(
      indexPath, section, {{QStringLiteral("start"), 1}, {QStringLiteral("offset"), 0}});
  const int start = range[0];
  const int length = range[1];
  // A section without the keys yields the defaults 1 and 0. Length 0 is therefore the ordinary
  // answer for a picture the pack does not have, and it is not logged.
  if (length == 0) return std::nullopt;

  QFile pack(packPath);
  if (!pack.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", packPath, GetLastErrorText());
    return std::nullopt;
  }
  // The index is outside input: its range must lie wholly inside the pack.
  const qint64 size = pack.size();
  // The sum is taken in 64 bits, because two large int values could overflow and slip past the
  // comparison. An entry may end exactly at the pack's end: start 10 with length 5 fits a pack of
  // 15 bytes but not one of 14.
  if (start < 0 || length < 0 || static_cast<qint64>(start) + length > size) {
    LogError(__FILE__, __LINE__, u"skin index %s: start %d length %d outside %s (%lld bytes)\r\n",
             section, start, length, packPath, static_cast<long long>(size));
    return std::nullopt;
  }
  if (!pack.seek(start)) return std::nullopt;
  QByteArray bytes = pack.read(length);
  // A short read gives nothing at all, so callers never decode a truncated picture.
  if (bytes.size() != length) return std::nullopt;
  return bytes;
}

namespace {

// The pictures decoded from pack entries, by their encoded bytes: every window that loads the
// same picture shares one decoded copy (a QImage shares its pixels until a holder paints on
// it). Keyed by the bytes, so a pack written again can never give a stale picture. A picture
// that no one but this table holds any more is let go when the next one is decoded. A picture
// being decoded on one thread is waited for by the others, never decoded twice.
std::mutex g_decodedMutex;
std::condition_variable g_decodingEnded;
QHash<QByteArray, QImage> g_decodedPictures;
// Holds the encoded bytes of the pictures being decoded right now. It is guarded by g_decodedMutex
// like the table, and removals from it are what g_decodingEnded announces.
QSet<QByteArray> g_decoding;

// Ends a picture's decoding (stored or failed) and wakes the loads waiting for it, also when
// the decoding throws.
class DecodingMark {
 public:
  // Keeps a reference, not a copy, so the bytes must outlive the mark. The caller must already
  // have entered them in g_decoding and must not hold g_decodedMutex when the mark ends, because
  // the destructor locks it.
  explicit DecodingMark(const QByteArray& bytes) : m_bytes(bytes) {}
  DecodingMark(const DecodingMark&) = delete;
  DecodingMark& operator=(const DecodingMark&) = delete;
  ~DecodingMark() {
    std::lock_guard lock(g_decodedMutex);
    g_decoding.remove(m_bytes);
    g_decodingEnded.notify_all();
  }

 private:
  const QByteArray& m_bytes;
};

}  // namespace

QImage LoadImageFromPack(const QString& section, const QString& indexPath,
                         const QString& packPath) {
  const std::optional<QByteArray> bytes = ReadPackEntry(section, indexPath, packPath);
  if (!bytes) return QImage();
  {
    std::unique_lock lock(g_decodedMutex);
    // The wait releases the mutex, so the decoding thread can store its result. If that decoding
    // failed, the first waiter to get the lock finds no picture, enters the bytes itself and tries
    // again, while the others go back to waiting.
    g_decodingEnded.wait(lock, [&] { return !g_decoding.contains(*bytes); });
    const auto found = g_decodedPictures.constFind(*bytes);
    if (found != g_decodedPictures.cend()) return *found;
    g_decoding.insert(*bytes);
  }
  // Must be declared before the lock below: locals are destroyed in reverse order, so the lock is
  // released before the mark's destructor takes the same mutex. The other order would deadlock.
  // The picture is also in the table by the time the mark wakes the waiters.
  const DecodingMark mark(*bytes);
  QImage picture = DecodePicture(*bytes);
  // A failed decoding is not stored, so a later load of the same bytes tries again.
  if (picture.isNull()) return picture;
  std::lock_guard lock(g_decodedMutex);
  // isDetached is true when the table's copy is the only one left. Sweeping here, under the lock,
  // keeps the table from growing with each skin change; pictures still held by a window stay.
  g_decodedPictures.removeIf([](const auto& entry) { return entry.value().isDetached(); });
  g_decodedPictures.insert(*bytes, picture);
  return picture;
}

QIcon ExtractIconFromPack(const QString& section, const QString& indexPath,
                          const QString& packPath) {
  const std::optional<QByteArray> bytes = ReadPackEntry(section, indexPath, packPath);
  if (!bytes) return QIcon();
  QPixmap pixmap;
  // Naming the format makes Qt use its ICO reader; bytes it cannot read end as a null icon.
  if (!pixmap.loadFromData(*bytes, "ICO")) return QIcon();
  return QIcon(pixmap);
}

QImage ExtractIconImageFromPack(const QString& section, const QString& indexPath,
                                const QString& packPath, int size) {
  const QIcon icon = ExtractIconFromPack(section, indexPath, packPath);
  if (icon.isNull()) return {};
  return icon.pixmap(size, size).toImage();
}
