#pragma once
// One generated skin file: where it goes, its size and frame layout, and how it is painted.

#include <QImage>
#include <QString>

#include <vector>

#include "Glyphs.h"
#include "Palette.h"

class QPainter;

// Where the program reads the file.
enum class Store {
  Pack,          // skin/<skin>/kivdata, indexed in kivindex.ini under its name
  LooseProgram,  // skin/<path>, one copy for all skins (drawn in the default skin)
  LooseSkin,     // skin/<skin>/<path>
  IconPack,      // skin/ico/kivicodata, indexed in kivicoindex.ini (one for all skins)
};

// The look of one cell of a state strip. Strips hold the states side by side: 0 normal,
// 1 hover, 2 pressed, 3 disabled; check boxes and radio buttons repeat the four checked.
enum class Look {
  Push,          // standard text button (three-slice stretched, 3-pixel edges)
  Primary,       // filled accent button
  Secondary,     // grey text button
  Tab,           // tab: normal, hover, selected
  GlyphTab,      // tab with its glyph in the middle: muted, then accent when hot or selected
  BarButton,     // glyph button of a light band: a soft box when hot
  HoverBox,      // transparent, with a soft white box when hot (an area on the accent)
  Caption,       // caption button on the accent title band, white glyph
  CaptionLabel,  // the same with its glyph at the left, the window's label beside it
  CaptionClose,  // the close caption button: red when hot
  Field,         // drop button at the right end of an edit
  FieldFrame,    // frame around an edit, with an icon in its left 47 pixels
  DayCell,       // calendar day
  Check,
  Radio,
  Chip,          // check box at the left of a wider cell, its caption beside it
  Status,        // round status button
  Launcher,      // application-centre launcher: icon in the upper part; frames 4 to 6 marked
  Glyph,         // the bare glyph, coloured by state
  Badge,         // the glyph in white on a filled disc of the row's tone
  Disc,          // the glyph in white on a translucent dark disc, darker when hot, faint disabled
  TrayBadge,     // the glyph in white on a rounded square of the row's tone
  MenuIcon,      // menu sprite cell in the accent colour
  MenuIconGray,  // the same cell greyed
};

enum class Tone { Accent, Success, Warning, Danger, Muted, Boy, Girl, Clear };

struct CellRow {
  int col = 0;  // first frame's cell column
  int row = 0;  // cell row
  Glyph glyph = Glyph::None;
  int frames = 1;
  Look look = Look::Glyph;
  Tone tone = Tone::Accent;
  bool away = false;    // small away mark at the bottom right
  int cellW = 0;        // the row's own frame width (0: the picture's cell width)
  int cellH = 0;        // the row's own frame height (0: the picture's cell height)
  int top = -1;         // the row's own top in pixels (below 0: row times the cell height)
  int left = -1;        // the row's own left in pixels (below 0: col times the frame width)
  bool marked = false;  // frames 3 to 5 repeat the three states with a red badge (Caption)
};

struct SkinImage;
// Paints one frame of an animation (frame 0 for still pictures) into a cleared picture.
using Painter = void (*)(QPainter& p, const SkinImage& image, const Palette& palette, int frame);

struct SkinImage {
  QString path;  // pack name, or path under skin/ (or skin/<skin>/)
  Store store = Store::Pack;
  int width = 0;
  int height = 0;
  Painter paint = nullptr;
  int cellW = 0;  // cell size of the rows, for PaintCells
  int cellH = 0;
  std::vector<CellRow> rows;
  int animationFrames = 1;          // GIF animations
  std::vector<int> iconSizes = {};  // .ico: the square sizes it holds
};

// Renders one frame of the picture at width x height (or, for an icon, at size x size).
QImage RenderImage(const SkinImage& image, const Palette& palette, int frame = 0, int size = 0);

// Every generated file of the skins.
const std::vector<SkinImage>& SkinImages();
