#pragma once
// The one palette of the generated skins.
//
// Every picture and every colour file is drawn from these values: a skin is an accent colour
// (its hue), and everything else is mixed from the accent, white, black and a few greys. The
// four skin folders the program knows are the four accents below.

#include <QColor>
#include <QString>

#include <array>
#include <vector>

struct Palette {
  QString name;   // skin folder name
  QColor accent;  // buttons, title bands, highlights; dark enough to carry white text

  // The accent mixed toward white (t = 0 accent, t = 1 white) or toward black.
  QColor Light(double t) const { return Mix(accent, QColor(255, 255, 255), t); }
  QColor Dark(double t) const { return Mix(accent, QColor(0, 0, 0), t); }
  // The one selection colour of every list, and the lighter row under the mouse.
  QColor SelectedRow() const { return Light(0.82); }
  QColor HotRow() const { return Light(0.91); }

  // Neutral roles, the same in every skin.
  static QColor Surface() { return QColor(255, 255, 255); }
  static QColor Band() { return QColor(241, 243, 245); }       // bottom button bar
  static QColor Line() { return QColor(214, 219, 224); }       // hairlines and frames
  static QColor Ink() { return QColor(50, 50, 50); }           // body text
  static QColor InkMuted() { return QColor(128, 134, 140); }   // disabled, secondary glyphs
  static QColor InkSecondary() { return QColor(80, 86, 92); }  // secondary text
  static QColor Disabled() { return QColor(236, 238, 240); }   // disabled fills
  static QColor Danger() { return QColor(222, 76, 64); }       // close hover, warnings
  static QColor Success() { return QColor(52, 168, 83); }
  static QColor Warning() { return QColor(240, 160, 30); }
  static QColor Away() { return QColor(245, 180, 40); }

  static QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
  }

  // The four skins, the first one the default.
  static const std::vector<Palette>& Skins() {
    static const std::vector<Palette> skins = {
        {QStringLiteral("default"), QColor(30, 112, 196)},
        {QStringLiteral("green"), QColor(28, 124, 76)},
        {QStringLiteral("pink"), QColor(192, 62, 112)},
        {QStringLiteral("purple"), QColor(124, 80, 186)},
    };
    return skins;
  }
};

// One "r,g,b" entry of skincolor.ini.
struct SkinColorEntry {
  const char* section;
  const char* key;
  QColor color;
};

// The colour file of a skin: [qcolor] clr1..clr21 and the other sections the windows read.
inline std::vector<SkinColorEntry> SkinColorEntries(const Palette& p) {
  return {
      {"qcolor", "clr1", p.SelectedRow()},         // selected list row
      {"qcolor", "clr2", p.HotRow()},              // hot list row, lighter than selected
      {"qcolor", "clr3", p.Light(0.96)},           // menu item background
      {"qcolor", "clr4", p.Light(0.82)},           // menu separator
      {"qcolor", "clr5", Palette::Surface()},      // dialog titles, on the accent title band
      {"qcolor", "clr6", Palette::Surface()},      //
      {"qcolor", "clr7", p.Light(0.94)},           //
      {"qcolor", "clr8", QColor(170, 176, 182)},   // normal frame of edits
      {"qcolor", "clr9", p.Dark(0.35)},            // button captions
      {"qcolor", "clr10", Palette::Ink()},         // text
      {"qcolor", "clr11", p.Light(0.66)},          // separator lines
      {"qcolor", "clr12", p.Light(0.95)},          // flat header background
      {"qcolor", "clr13", p.Light(0.78)},          // flat header line, list frames
      {"qcolor", "clr14", p.Light(0.85)},          // menu highlight
      {"qcolor", "clr15", p.Light(0.45)},          // menu outer border
      {"qcolor", "clr16", p.Light(0.90)},          // menu icon column
      {"qcolor", "clr17", p.Dark(0.15)},           // links
      {"qcolor", "clr18", p.Dark(0.15)},           // links
      {"qcolor", "clr19", p.Light(0.97)},          // read-only background
      {"qcolor", "clr20", Palette::Band()},        // bottom button bar
      {"qcolor", "clr21", p.Light(0.30)},          // focus frame of edits
      {"q-tab", "clr1", p.Dark(0.60)},             //
      {"q-tab", "clr2", p.Dark(0.60)},             //
      {"q-tab", "clr3", Palette::InkSecondary()},  // tab text
      {"q-tab", "clr4", p.Dark(0.30)},             // tab text, hover and selected
      {"q-tabback", "clr1", p.Light(0.90)},        // tab band
      {"q-button", "clr1", p.accent},              // primary buttons, white text
      // The main window's search hint and pane captions.
      {"q-maindlg", "clr1", Palette::InkSecondary()},
      {"q-chatform", "clr2", p.Dark(0.30)},    // conversation panel title, tab text
      {"q-chatform", "clr3", p.Light(0.94)},   // user card band; text on a selected tab
      {"progress", "clredge", p.Light(0.86)},  // progress track, lighter than the fill
      {"progress", "clrcenter", p.accent},     // progress fill, white text on it
  };
}
