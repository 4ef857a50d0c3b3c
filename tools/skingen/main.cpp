// skingen: draws every skin picture of the client and writes the skin folders.
//
//   skingen <output skin folder>
//
// For each skin of the palette: <out>/<skin>/kivdata (the packed pictures back to back),
// kivindex.ini (one section per picture: "start" = byte position, "offset" = length),
// skincolor.ini and the skin's loose pictures. Once for all skins: the loose pictures of
// <out>/, the icon pack <out>/ico/kivicodata + kivicoindex.ini, skin.ini (the default skin)
// and skindata.ini (the installed skins). Beside the skin folder: the pictures of the feed
// pages, <out>/../kivtpl/images.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

#include "DragCursors.h"
#include "FeedPagePictures.h"
#include "FontRules.h"
#include "ImageFiles.h"
#include "Painters.h"
#include "SkinImage.h"

namespace {

QByteArray EncodeFile(const SkinImage& image, const Palette& palette) {
  const QString suffix = image.path.section(u'.', -1).toLower();
  if (suffix == u"gif") {
    std::vector<QImage> frames;
    for (int f = 0; f < image.animationFrames; ++f)
      frames.push_back(RenderImage(image, palette, f));
    return EncodeGif(frames, 8);
  }
  if (suffix == u"ico") {
    std::vector<QImage> sizes;
    for (int size : image.iconSizes)
      sizes.push_back(RenderImage(image, palette, 0, size));
    return EncodeIco(sizes);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImage picture = RenderImage(image, palette);
  if (suffix == u"jpg") {
    // JPEG keeps no transparency: the picture stands on white, as on the dialogs that show it,
    // instead of on the black that its transparent corners would turn into.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    picture = flat;
  }
  picture.save(&buffer, suffix == u"jpg" ? "JPG" : "PNG");
  return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// Packs the pictures of one store into <folder>/<data> with its index <folder>/<index>.
bool WritePack(const QString& folder, const QString& data, const QString& index, Store store,
               const Palette& palette) {
  QByteArray pack;
  QString ini;
  QSet<QString> names;
  for (const SkinImage& image : SkinImages()) {
    if (image.store != store) continue;
    // A name listed twice would leave one of its pictures in the pack without an index entry.
    if (names.contains(image.path)) {
      std::fprintf(stderr, "skingen: %s is listed twice\n", qPrintable(image.path));
      return false;
    }
    names.insert(image.path);
    const QByteArray bytes = EncodeFile(image, palette);
    ini += QStringLiteral("[%1]\nstart=%2\noffset=%3\n\n")
               .arg(image.path)
               .arg(pack.size())
               .arg(bytes.size());
    pack += bytes;
  }
  return WriteFile(folder + u'/' + data, pack) && WriteFile(folder + u'/' + index, ini.toUtf8());
}

bool WriteLoose(const QString& folder, Store store, const Palette& palette) {
  for (const SkinImage& image : SkinImages()) {
    if (image.store == store &&
        !WriteFile(folder + u'/' + image.path, EncodeFile(image, palette))) {
      return false;
    }
  }
  return true;
}

// header/head.ini names the built-in avatar pictures in their order, one a line;
// header/headset.ini how many of them the avatar chooser offers.
bool WriteAvatarLists(const QString& out) {
  QString list;
  for (const SkinImage& image : SkinImages())
    if (image.path.startsWith(QStringLiteral("header/"))) list += image.path.mid(7) + u'\n';
  return WriteFile(out + QStringLiteral("/header/head.ini"), list.toUtf8()) &&
         WriteFile(out + QStringLiteral("/header/headset.ini"),
                   QStringLiteral("[COUNT]\nhead=%1\n").arg(kChooserAvatars).toUtf8());
}

QString ColorText(const QColor& c) {
  return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

bool WriteColors(const QString& folder, const Palette& palette) {
  QString ini;
  QString section;
  for (const SkinColorEntry& entry : SkinColorEntries(palette)) {
    if (section != QLatin1String(entry.section)) {
      section = QLatin1String(entry.section);
      ini += (ini.isEmpty() ? QString() : QStringLiteral("\n")) + u'[' + section +
             QStringLiteral("]\n");
    }
    ini += QLatin1String(entry.key) + u'=' + ColorText(entry.color) + u'\n';
  }
  return WriteFile(folder + QStringLiteral("/skincolor.ini"), ini.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
  if (!ApplyProgramFontRules()) {
    std::fprintf(stderr, "skingen: the program's font rules could not be applied\n");
    return 1;
  }
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen <output skin folder>\n");
    return 2;
  }
  if (!EmoticonFontReady()) return 1;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::vector<Palette>& skins = Palette::Skins();
  bool ok = true;
  for (const Palette& palette : skins) {
    const QString folder = out + u'/' + palette.name;
    ok = ok && WritePack(folder, QStringLiteral("kivdata"), QStringLiteral("kivindex.ini"),
                         Store::Pack, palette);
    ok = ok && WriteLoose(folder, Store::LooseSkin, palette);
    ok = ok && WriteColors(folder, palette);
  }
  const Palette& standard = skins.front();
  ok = ok && WriteLoose(out, Store::LooseProgram, standard);
  ok = ok && WriteAvatarLists(out);
  for (const auto& [path, bytes] : DrawDragCursors(standard))
    ok = ok && WriteFile(out + u'/' + path, bytes);
  for (const auto& [name, bytes] : DrawFeedPagePictures(standard))
    ok = ok && WriteFile(out + QStringLiteral("/../kivtpl/images/") + name, bytes);
  ok = ok && WritePack(out + QStringLiteral("/ico"), QStringLiteral("kivicodata"),
                       QStringLiteral("kivicoindex.ini"), Store::IconPack, standard);
  ok = ok && WriteFile(out + QStringLiteral("/skin.ini"),
                       QStringLiteral("[SKINSET]\nvantorixq=%1\n").arg(standard.name).toUtf8());
  QString skinData = QStringLiteral("[COUNT]\ntarnqcount=%1\n").arg(skins.size());
  for (size_t i = 0; i < skins.size(); ++i) {
    skinData += QStringLiteral("\n[qindex%1]\nname=%2\n").arg(i + 1).arg(skins[i].name);
  }
  ok = ok && WriteFile(out + QStringLiteral("/skindata.ini"), skinData.toUtf8());
  return ok ? 0 : 1;
}
