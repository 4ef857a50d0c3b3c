// The generated skins in the build's program folder: every file the windows read exists with
// the size and frame layout the windows expect, and the pack indexes stay inside their packs.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ProfileIni.h"
#include "SkinTestSupport.h"
#include "TextColours.h"
#include "WcagContrast.h"

namespace {

QString SkinRoot() {
  return qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo/skin");
}

struct Expected {
  const char* name;
  int width;
  int height;
};

// What the windows of the framework and of the login read from the skin pack.
const Expected kPacked[] = {
    {"kiv_msgbox_form.gif", 490, 310},
    {"version.gif", 400, 245},
    {"kiv_login.png", 309, 587},
    {"V4_4_Btn_1.png", 240, 120},
    {"V4_4_Btn_2.png", 280, 25},
    {"V4_4_Btn_3.png", 296, 27},
    {"V4_4_Btn_4.png", 120, 120},
    {"head_btn2.png", 240, 26},
    {"kiv_btn_tab.png", 270, 28},
    {"kiv_btn_check.png", 128, 16},
    {"btn_friend.png", 420, 27},
    {"kiv_btn_radio.png", 128, 16},
    {"kiv_scrollbar.gif", 144, 48},
    {"headctrl.gif", 2, 22},
    {"kiv_cobdel.png", 18, 7},
    {"V4_4_Arror_1.png", 92, 25},
    {"V4_4_Arror_2.png", 120, 38},
    {"V4_4_Arror_3.png", 120, 30},
    {"btn_datetime.png", 92, 25},
    {"btn_datetime17.png", 68, 17},
    {"timectrl_btn.png", 68, 17},
    {"kiv_datemonth_btnset.png", 63, 84},
    {"process.png", 200, 14},
    {"kiv_pwd_strength.gif", 2140, 30},
    {"V4_4_LoginBtn1.png", 516, 80},
    {"V4_4_LoginBtn2.png", 1052, 40},
    {"V4_4_LoginBtn4.png", 222, 37},
    {"V4_4_LoginBtn5.png", 672, 22},
    {"V4_4_CircleBack_1.png", 160, 160},
    {"V4_4_CircleBack_2.png", 110, 110},
    {"V4_4_LoginScroll.gif", 80, 80},
    {"V4_4_Line_1.gif", 420, 1},
    {"V4_4_Ico_1.png", 100, 50},
    {"appcenter_btn.png", 360, 540},
    {"vantorix_text.png", 150, 30},
    {"calventa_text.png", 150, 30},
};

// Loose pictures under skin/.
const Expected kLoose[] = {
    {"kiv_msgbox.png", 220, 44}, {"kiv_menu.png", 300, 150},      {"kiv_graymenu.png", 300, 150},
    {"other/logo.gif", 36, 36},  {"other/code_hint.png", 48, 24}, {"other/code_fail.gif", 80, 80},
};

const char* const kIcons[] = {
    "kiv_traypersonal.ico",   "status_trayonline.ico", "status_trayleave.ico",
    "status_trayoffline.ico", "tray_boy.ico",          "tray_boyleave.ico",
    "tray_girl.ico",          "tray_girlleave.ico",    "kiv_traynull.ico",
    "kiv_offmessage.ico",     "friend_check.ico",      "group_check.ico",
    "tray_phone.ico",
};

const char* const kSkins[] = {"default", "green", "pink", "purple"};

// The bytes of an index section; fails the test when the range leaves the pack.
QByteArray Entry(const QString& folder, const QString& index, const QString& data,
                 const QString& name) {
  const QString indexPath = folder + u'/' + index;
  QFile pack(folder + u'/' + data);
  EXPECT_TRUE(pack.open(QIODevice::ReadOnly)) << qPrintable(pack.fileName());
  const int start = ProfileIni::GetInt(indexPath, name, QStringLiteral("start"), -1);
  const int length = ProfileIni::GetInt(indexPath, name, QStringLiteral("offset"), 0);
  EXPECT_GE(start, 0) << qPrintable(name);
  EXPECT_GT(length, 0) << qPrintable(name);
  EXPECT_LE(qint64(start) + length, pack.size()) << qPrintable(name);
  if (start < 0 || length <= 0 || qint64(start) + length > pack.size()) return {};
  pack.seek(start);
  return pack.read(length);
}

}  // namespace

TEST(SkinGenerator, EveryPackedPictureDecodesToItsSize) {
  for (const char* skin : kSkins) {
    const QString folder = SkinRoot() + u'/' + QLatin1String(skin);
    for (const Expected& e : kPacked) {
      const QImage image =
          QImage::fromData(Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"),
                                 QString::fromUtf8(e.name)));
      EXPECT_EQ(image.size(), QSize(e.width, e.height)) << skin << " " << e.name;
    }
  }
}

TEST(SkinGenerator, PackIndexCoversThePackWithoutOverlap) {
  for (const char* skin : kSkins) {
    const QString folder = SkinRoot() + u'/' + QLatin1String(skin);
    const QString index = folder + QStringLiteral("/kivindex.ini");
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const QString& section : ProfileIni::SectionNames(index)) {
      ranges.emplace_back(ProfileIni::GetInt(index, section, QStringLiteral("start"), -1),
                          ProfileIni::GetInt(index, section, QStringLiteral("offset"), 0));
    }
    ASSERT_FALSE(ranges.empty()) << skin;
    std::sort(ranges.begin(), ranges.end());
    qint64 end = 0;
    for (const auto& [start, length] : ranges) {
      EXPECT_EQ(start, end) << skin;  // back to back from byte 0
      end = start + length;
    }
    EXPECT_EQ(end, QFileInfo(folder + QStringLiteral("/kivdata")).size()) << skin;
  }
}

TEST(SkinGenerator, LooseFilesAndIconPack) {
  for (const Expected& e : kLoose) {
    const QImage image(SkinRoot() + u'/' + QString::fromUtf8(e.name));
    EXPECT_EQ(image.size(), QSize(e.width, e.height)) << e.name;
  }
  const QString ico = SkinRoot() + QStringLiteral("/ico");
  for (const char* name : kIcons) {
    QByteArray bytes = Entry(ico, QStringLiteral("kivicoindex.ini"), QStringLiteral("kivicodata"),
                             QLatin1String(name));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    EXPECT_EQ(reader.imageCount(), 2) << name;
    EXPECT_EQ(reader.read().size(), QSize(16, 16)) << name;
  }
}

// The arrows of the icon pack and the tree marks of the skin pack: 16 x 16 icons pointing
// their way (the ink narrows towards the tip: the extent of the ink along its first row or
// column against its last), the tree marks the same picture in both packs.
TEST(SkinGenerator, ArrowsPointTheirWay) {
  enum class Way { Up, Down, Right };
  const auto icon = [](const QString& folder, const QString& index, const QString& data,
                       const char* name) {
    QByteArray bytes = Entry(folder, index, data, QLatin1String(name));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    return reader.read().convertToFormat(QImage::Format_ARGB32);
  };
  // The ink's extent across the line at the given row (or column), -1 without ink.
  const auto extent = [](const QImage& image, int line, bool row) {
    int first = -1, last = -1;
    for (int i = 0; i < 16; ++i) {
      if (qAlpha(row ? image.pixel(i, line) : image.pixel(line, i)) > 128) {
        if (first < 0) first = i;
        last = i;
      }
    }
    return first < 0 ? -1 : last - first;
  };
  // The first and the last row (or column) with ink.
  const auto inkLines = [&](const QImage& image, bool rows) {
    int first = -1, last = -1;
    for (int line = 0; line < 16; ++line) {
      if (extent(image, line, rows) >= 0) {
        if (first < 0) first = line;
        last = line;
      }
    }
    return std::pair(first, last);
  };
  const QString ico = SkinRoot() + QStringLiteral("/ico");
  const QString skin = SkinRoot() + QStringLiteral("/default");
  struct Case {
    const char* name;
    Way way;
    bool inSkinPack;  // also in the skin pack, the same picture
  };
  const Case cases[] = {{"asc.ico", Way::Up, false},
                        {"desc.ico", Way::Down, false},
                        {"expanded2.ico", Way::Down, true},
                        {"unexpanded2.ico", Way::Right, true}};
  for (const Case& c : cases) {
    const QImage image = icon(ico, "kivicoindex.ini", "kivicodata", c.name);
    ASSERT_EQ(image.size(), QSize(16, 16)) << c.name;
    const bool rows = c.way != Way::Right;
    const auto [first, last] = inkLines(image, rows);
    ASSERT_GE(first, 0) << c.name;
    const int head = extent(image, first, rows);
    const int tail = extent(image, last, rows);
    if (c.way == Way::Up) {
      EXPECT_LT(head, tail) << c.name;
    } else {
      EXPECT_GT(head, tail) << c.name;
    }
    if (c.inSkinPack) {
      EXPECT_EQ(icon(skin, "kivindex.ini", "kivdata", c.name), image) << c.name;
    }
  }
}

TEST(SkinGenerator, PicturesKeepTheLayoutTheWindowsSample) {
  const QString folder = SkinRoot() + QStringLiteral("/default");
  // The dialog frame: a 40-row title band, then white down to the frame (a window with a
  // button bar paints its own), the plain centre sampled at (160, 55).
  const QImage form =
      QImage::fromData(Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"),
                             QStringLiteral("kiv_msgbox_form.gif")));
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(form.pixel(160, 56), form.pixel(161, 85));
  EXPECT_EQ(form.pixel(200, 150), qRgb(255, 255, 255));
  EXPECT_NE(form.pixel(200, 20), form.pixel(200, 150));
  EXPECT_EQ(form.pixel(200, 39), form.pixel(200, 20));
  EXPECT_EQ(form.pixel(200, 40), qRgb(255, 255, 255));
  EXPECT_EQ(form.pixel(200, 290), qRgb(255, 255, 255));
  EXPECT_NE(form.pixel(200, 309), qRgb(255, 255, 255));
  // Check boxes: the checked set (frames 4 to 7) differs from the unchecked one.
  const QImage check =
      QImage::fromData(Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"),
                             QStringLiteral("kiv_btn_check.png")));
  EXPECT_NE(check.copy(0, 0, 16, 16), check.copy(64, 0, 16, 16));
  // The friend dialog's status icons, a notice at (32, 48) and done at (64, 48) of the menu
  // sprite, both drawn and told apart.
  const QImage menu(SkinRoot() + QStringLiteral("/kiv_menu.png"));
  ASSERT_FALSE(menu.isNull());
  EXPECT_GT(qAlpha(menu.pixel(40, 56)), 0);
  EXPECT_GT(qAlpha(menu.pixel(72, 56)), 0);
  EXPECT_NE(menu.copy(32, 48, 16, 16), menu.copy(64, 48, 16, 16));
  // The busy animation has several frames with delays.
  QByteArray gif = Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"),
                         QStringLiteral("V4_4_LoginScroll.gif"));
  QBuffer buffer(&gif);
  QImageReader reader(&buffer, "gif");
  EXPECT_GT(reader.imageCount(), 1);
  EXPECT_GT(reader.nextImageDelay(), 0);
}

// Every tab strip marks its chosen tab with a line along its foot; a strip of two frames
// (normal, chosen) carries it in its second frame, one of three (normal, hover, chosen) in its
// third. No other frame has it.
TEST(SkinGenerator, AChosenTabIsUnderlinedInEveryTabStrip) {
  const QString folder = SkinRoot() + QStringLiteral("/default");
  struct Case {
    const char* name;
    int frames;
  };
  const Case cases[] = {{"msgbox_btn1.gif", 2},
                        {"search_btn4.gif", 2},
                        {"btn_groupset.png", 3},
                        {"kiv_btn_tab.png", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage strip =
        QImage::fromData(Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"),
                               QString::fromLatin1(c.name)));
    ASSERT_FALSE(strip.isNull());
    const int w = strip.width() / c.frames;
    const int foot = strip.height() - 1;
    for (int f = 0; f < c.frames; ++f) {
      const QColor line = strip.pixelColor(f * w + w / 2, foot);
      const QColor above = strip.pixelColor(f * w + w / 2, foot - 4);
      const bool chosen = f == c.frames - 1;
      // The line stands out from the tab's face by 3:1 or more, as a control's shape must.
      EXPECT_EQ(ContrastRatio(line, above) >= 3.0, chosen) << f;
    }
  }
}

TEST(SkinGenerator, ColourFilesAndSkinSelection) {
  for (const char* skin : kSkins) {
    const QString colors =
        SkinRoot() + u'/' + QLatin1String(skin) + QStringLiteral("/skincolor.ini");
    for (int i = 1; i <= 21; ++i) {
      const QStringList parts =
          ProfileIni::GetString(colors, QStringLiteral("qcolor"), QStringLiteral("clr%1").arg(i))
              .split(u',');
      ASSERT_EQ(parts.size(), 3) << skin << " clr" << i;
      for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        EXPECT_TRUE(ok && value >= 0 && value <= 255) << skin << " clr" << i;
      }
    }
  }
  EXPECT_EQ(ProfileIni::GetString(SkinRoot() + QStringLiteral("/skin.ini"),
                                  QStringLiteral("SKINSET"), QStringLiteral("vantorixq")),
            QStringLiteral("default"));
  EXPECT_EQ(ProfileIni::GetInt(SkinRoot() + QStringLiteral("/skindata.ini"),
                               QStringLiteral("COUNT"), QStringLiteral("tarnqcount"), 0),
            4);
}

// The system emoticon set that a new user folder gets (kivtpl/emoticon.ini) names pictures
// that ship: each in skin/emoticons and, with the same name, in skin/emoticons/small, sized for
// the message text and the picker.
TEST(SkinGenerator, EverySystemEmoticonHasItsPictures) {
  const QString list =
      qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo/kivtpl/emoticon.ini");
  const int count = ProfileIni::GetInt(list, QStringLiteral("General"), QStringLiteral("Count"), 0);
  // More than one page of the picker (50 cells), within its 300 system cells.
  ASSERT_GT(count, 50);
  ASSERT_LE(count, 300);
  // The codes travel between clients: the first eight stay what every client knows.
  const char* const known[] = {"微笑", "大笑", "难过", "眨眼", "惊讶", "生气", "调皮", "无语"};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                    QStringLiteral("Substitute%1").arg(i)),
              QStringLiteral("[/:%1]").arg(QString::fromUtf8(known[i - 1])));
    EXPECT_EQ(ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                    QStringLiteral("Emoticon%1").arg(i)),
              QStringLiteral("e%1.png").arg(i, 2, 10, QLatin1Char('0')));
  }
  int animated = 0;
  QSet<QString> codes;
  for (int i = 1; i <= count; ++i) {
    const QString file = ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                               QStringLiteral("Emoticon%1").arg(i));
    ASSERT_FALSE(file.isEmpty()) << i;
    // The message text shows the full picture beside 12-pixel characters: at most two lines
    // of them high; the picker's cells (25 pixels) hold the small one.
    const QImage full(SkinRoot() + QStringLiteral("/emoticons/") + file);
    const QImage small(SkinRoot() + QStringLiteral("/emoticons/small/") + file);
    ASSERT_FALSE(full.isNull()) << i;
    ASSERT_FALSE(small.isNull()) << i;
    EXPECT_LE(full.height(), 24) << i;
    EXPECT_GE(full.height(), 18) << i;
    EXPECT_LE(small.width(), 25) << i;
    EXPECT_LE(small.height(), full.height()) << i;
    if (file.endsWith(QStringLiteral(".gif"))) {
      QImageReader frames(SkinRoot() + QStringLiteral("/emoticons/") + file);
      EXPECT_GT(frames.imageCount(), 1) << i;
      ++animated;
    }
    const QString code = ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                               QStringLiteral("Substitute%1").arg(i));
    EXPECT_TRUE(code.startsWith(QStringLiteral("[/:")) && code.endsWith(u']')) << i;
    EXPECT_FALSE(codes.contains(code)) << i;
    codes.insert(code);
  }
  EXPECT_GE(animated, 3);
}

// What a picture draws whatever its tint: its outline (the visible pixels) and its dark
// strokes (eyes, mouths, edges) in two masks side by side.
QImage Drawing(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width();
  QImage drawing(2 * w, argb.height(), QImage::Format_Mono);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      const QColor c = argb.pixelColor(x, y);
      drawing.setPixel(x, y, c.alpha() > 128 ? 1 : 0);
      drawing.setPixel(w + x, y, c.alpha() > 128 && c.lightness() < 110 ? 1 : 0);
    }
  }
  return drawing;
}

int Differing(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differing += a.pixelIndex(x, y) != b.pixelIndex(x, y) ? 1 : 0;
  return differing;
}

// Every system emoticon is a picture of its own, told apart by its drawing and not by its
// colour alone: no two of the set share their outline and dark strokes, in the full size nor
// the small one.
// The emoji font's licence lies beside them.
TEST(SkinGenerator, EverySystemEmoticonIsAPictureOfItsOwn) {
  const QString list =
      qEnvironmentVariable("PQ_TEST_BINARY_DIR") + QStringLiteral("/Pelquardo/kivtpl/emoticon.ini");
  const int count = ProfileIni::GetInt(list, QStringLiteral("General"), QStringLiteral("Count"), 0);
  ASSERT_GT(count, 50);
  QStringList names;
  std::vector<QImage> full, small;
  QImage sheet(10 * 30, ((count + 9) / 10) * 30, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (int i = 1; i <= count; ++i) {
    const QString file = ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                               QStringLiteral("Emoticon%1").arg(i));
    names << ProfileIni::GetString(list, QStringLiteral("Emoticons"),
                                   QStringLiteral("Meaning%1").arg(i));
    full.push_back(QImage(SkinRoot() + QStringLiteral("/emoticons/") + file));
    small.push_back(QImage(SkinRoot() + QStringLiteral("/emoticons/small/") + file));
    ASSERT_FALSE(full.back().isNull() || small.back().isNull()) << i;
    painter.drawImage(((i - 1) % 10) * 30 + 3, ((i - 1) / 10) * 30 + 3, full.back());
  }
  painter.end();
  SaveScreenshot(sheet, QStringLiteral("system-emoticons"));
  for (const std::vector<QImage>* size : {&full, &small}) {
    std::vector<QImage> strokes;
    for (const QImage& picture : *size)
      strokes.push_back(Drawing(picture));
    for (int a = 0; a < count; ++a) {
      for (int b = a + 1; b < count; ++b) {
        EXPECT_GE(Differing(strokes[a], strokes[b]), 3)
            << names[a].toStdString() << " and " << names[b].toStdString() << " at "
            << (*size)[a].width() << " px";
      }
    }
  }
  QFile licence(SkinRoot() + QStringLiteral("/emoticons/NotoColorEmoji-LICENSE.txt"));
  ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
  EXPECT_TRUE(licence.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));
}

// The built-in avatar pictures: head.ini names them in the order of their numbers, so that the
// list (indexed from 0) and the paths built from an index ("%03d.jpg" of index + 1) agree; the
// chooser offers the first 68, the visitors' pictures follow. Neighbours differ.
TEST(SkinGenerator, TheBuiltInAvatarsFollowTheirList) {
  const QString folder = SkinRoot() + QStringLiteral("/header/");
  QFile list(folder + QStringLiteral("head.ini"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const int offered = ProfileIni::GetInt(folder + QStringLiteral("headset.ini"),
                                         QStringLiteral("COUNT"), QStringLiteral("head"), 0);
  EXPECT_EQ(offered, 68);
  // Visitors use indexes 68, 69 and 70.
  ASSERT_EQ(lines.size(), 71);
  QImage previous;
  QImage sheet(12 * 50, 6 * 50, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter sheetPainter(&sheet);
  for (int index = 0; index < int(lines.size()); ++index) {
    EXPECT_EQ(lines[index], QStringLiteral("%1.jpg").arg(index + 1, 3, 10, QLatin1Char('0')));
    const QImage picture(folder + lines[index]);
    ASSERT_EQ(picture.size(), QSize(100, 100)) << index;
    if (!previous.isNull()) {
      EXPECT_NE(picture, previous) << index;
    }
    previous = picture;
    sheetPainter.drawImage(QRect(index % 12 * 50, index / 12 * 50, 50, 50), picture);
  }
  sheetPainter.end();
  SaveScreenshot(sheet, QStringLiteral("skin-avatars"));
}

namespace {

QColor SkinColour(const QString& skin, const char* section, int key) {
  const QStringList parts =
      ProfileIni::GetString(SkinRoot() + u'/' + skin + QStringLiteral("/skincolor.ini"),
                            QLatin1String(section), QStringLiteral("clr%1").arg(key))
          .split(u',');
  return parts.size() == 3 ? QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())
                           : QColor();
}

QImage Packed(const QString& skin, const QString& name) {
  const QString folder = SkinRoot() + u'/' + skin;
  return QImage::fromData(
      Entry(folder, QStringLiteral("kivindex.ini"), QStringLiteral("kivdata"), name));
}

}  // namespace

// Every text colour of every generated skin is legible on what it is drawn on: a contrast
// ratio of at least 4.5:1. Disabled captions are left out (they are meant to recede).
TEST(SkinGenerator, EveryTextColourIsLegibleOnItsBackground) {
  for (const char* name : kSkins) {
    const QString skin = QLatin1String(name);
    const QImage form = Packed(skin, QStringLiteral("kiv_msgbox_form.gif"));
    const QImage push = Packed(skin, QStringLiteral("V4_4_Btn_3.png"));
    const QImage tab = Packed(skin, QStringLiteral("kiv_btn_tab.png"));
    const QImage signIn = Packed(skin, QStringLiteral("V4_4_LoginBtn2.png"));
    const QImage login = Packed(skin, QStringLiteral("kiv_login.png"));
    const QImage mainForm = Packed(skin, QStringLiteral("kiv_main_form.png"));
    ASSERT_FALSE(form.isNull() || push.isNull() || tab.isNull() || signIn.isNull() ||
                 login.isNull() || mainForm.isNull())
        << name;
    auto q = [&](int key) { return SkinColour(skin, "qcolor", key); };
    auto t = [&](int key) { return SkinColour(skin, "q-tab", key); };
    const QColor tabBand = SkinColour(skin, "q-tabback", 1);
    const QColor white(255, 255, 255);
    // The owner-drawn menus draw their text in this colour on the menu colours.
    const QColor menuText(46, 42, 41);
    const struct {
      const char* role;
      QColor text;
      QColor background;
    } pairs[] = {
        {"dialog title on the title band", q(5), form.pixelColor(200, 20)},
        {"text on the dialog body", q(10), form.pixelColor(200, 150)},
        {"text on the button band", q(10), q(20)},
        {"button caption, normal", q(9), push.pixelColor(37, 13)},
        {"button caption, hover", q(9), push.pixelColor(74 + 37, 13)},
        {"button caption, pressed", q(9), push.pixelColor(2 * 74 + 37, 13)},
        {"primary button caption", white, SkinColour(skin, "q-button", 1)},
        {"sign-in button caption", white, signIn.pixelColor(131, 20)},
        {"sign-in button caption, hover", white, signIn.pixelColor(263 + 131, 20)},
        {"sign-in button caption, pressed", white, signIn.pixelColor(2 * 263 + 131, 20)},
        {"login name on the accent band", white, login.pixelColor(150, 238)},
        {"login check box caption", q(10), login.pixelColor(150, 436)},
        {"login link", q(17), login.pixelColor(160, 558)},
        {"link", q(17), white},
        {"visited link", q(18), white},
        {"text on a selected row", q(10), q(1)},
        {"secondary text", ColorFromRef(kSecondaryTextColor), white},
        {"hint in an empty box", ColorFromRef(kHintTextColor), white},
        {"hint in a read-only box", ColorFromRef(kHintTextColor), q(19)},
        {"secondary text on a selected row", ColorFromRef(kSecondaryTextColor), q(1)},
        {"secondary text on a hot row", ColorFromRef(kSecondaryTextColor), q(2)},
        {"text on a hot row", q(10), q(2)},
        {"text on a read-only field", q(10), q(19)},
        {"text on a header", q(10), q(12)},
        {"menu item", menuText, q(3)},
        {"menu item under the mouse", menuText, q(14)},
        {"tab text", t(3), tabBand},
        {"tab text, hover", t(4), tab.pixelColor(90 + 45, 10)},
        {"tab text, selected", t(4), tab.pixelColor(2 * 90 + 45, 10)},
        {"tab title", t(1), tabBand},
        {"tab title, lit", t(2), tabBand},
        {"main window's search hint", SkinColour(skin, "q-maindlg", 1),
         mainForm.pixelColor(150, 143)},
    };
    for (const auto& pair : pairs) {
      ASSERT_TRUE(pair.text.isValid() && pair.background.isValid()) << name << ": " << pair.role;
      EXPECT_GE(ContrastRatio(pair.text, pair.background), 4.5)
          << name << ": " << pair.role << " " << qPrintable(pair.text.name()) << " on "
          << qPrintable(pair.background.name());
    }
  }
}
