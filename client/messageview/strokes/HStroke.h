#pragma once
// An annotation stroke laid over a picture: an arrow, rectangle, ellipse, text, polyline,
// free-hand pencil trace or dashed selection frame. A stroke knows its defining points, its
// pen and colour, draws itself into a painter, grows while the mouse moves (Track), tells
// whether a point touches it and moves and resizes through its tracker. Strokes own no window;
// the drawing editor and the capture window keep them in drawing order (last on top) and skip
// the hidden (undone) ones when painting.
//
// Points are client coordinates. Line-family strokes (line, rectangle, ellipse, text,
// selection) use exactly the first two points.

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

#include "Colorref.h"
#include "HStrokeTracker.h"

class QPainter;
class QPen;

class HStroke {
 public:
  enum Type { kLine = 1, kPoly = 2, kEllipse = 3, kRect = 4, kText = 5, kSelect = 6, kPencil = 7 };
  enum PenStyle { kPenSolid = 0, kPenDash = 1 };

  virtual ~HStroke() = default;
  // A copy with every field (a drawing worker paints copies, never the owner's strokes).
  virtual std::unique_ptr<HStroke> Clone() const = 0;

  // Needs two points: the first point takes x = left and the second x = right; the top and
  // bottom follow the stroke's diagonal so that its direction survives.
  void SetRect(int left, int top, int right, int bottom);
  void Offset(int dx, int dy);
  int IsSelected() const { return m_bSelected; }
  void SetSelected(int selected) { m_bSelected = selected; }

  virtual bool HitTest(const QPoint& /*pt*/) const { return false; }
  // Appends the point.
  virtual void AddPoint(int x, int y);
  // Rubber-band feedback while the mouse moves to pt: the stroke grows by the point and, with
  // a painter, draws its new look there. A null painter only grows the stroke (the owner
  // repaints it).
  virtual void Track(QPainter* /*dc*/, const QPoint& /*pt*/) {}
  // Sets the pen, draws the shape and, while marked or selected with two points, the handles.
  virtual void Draw(QPainter* dc);
  virtual void DrawShape(QPainter* /*dc*/) {}

  // The rectangle spanned by two points, normalised, right and bottom exclusive.
  static QRect SpanRect(const QPoint& a, const QPoint& b);
  // The pen the shape is drawn with: the stroke's colour, width and style, round ends.
  QPen StrokePen() const;

  HStrokeTracker m_tracker;
  int m_nPenStyle = kPenSolid;
  int m_nPenWidth = 1;
  int m_nFontHeight = 12;
  COLORREF m_crColor = RGB(255, 0, 0);
  int m_nType = 0;
  std::vector<QPoint> m_points;
  QString m_strText;
  int m_bMarked = 0;
  int m_bSelected = 0;
  bool m_bHidden = false;  // undone; the owners skip it

 protected:
  HStroke(int type, int trackerKind) : m_tracker(trackerKind), m_nType(type) {}
  HStroke(const HStroke&) = default;
  HStroke& operator=(const HStroke&) = default;

  // Whether the two points run along the rising diagonal.
  bool Rising() const;
};
