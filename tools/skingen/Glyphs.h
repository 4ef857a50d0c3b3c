#pragma once
// The small line drawings of the skins (arrows, caption buttons, menu and message icons),
// each a QPainterPath drawn into a square box in one colour.

#include <QColor>
#include <QRectF>

class QPainter;

enum class Glyph {
  None,
  Minimise,
  Maximise,
  Restore,
  Close,
  Skin,
  Gear,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  DoubleLeft,
  DoubleRight,
  Calendar,
  Check,
  Dot,
  Plus,
  Info,
  Question,
  Exclamation,
  Clock,
  Person,
  Lock,
  Bubble,
  Envelope,
  Document,
  Folder,
  Monitor,
  Phone,
  Grid,
  Lines,
  Door,
  Inbox,
  Card,
  Book,
  Bookmark,
  Note,
  Chart,
  Megaphone,
  Cable,
  Moon,
  Search,
  Male,
  Female,
  Pin,
  Pencil,
  Smiley,
  Eraser,
  Block,
  Film,
};

// Draws the glyph centred in box with strokes of the given width (scaled with the box when 0).
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color,
               double strokeWidth = 0);
