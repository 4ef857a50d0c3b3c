#pragma once
// A temporary program folder with a skin that the tests draw themselves, and helpers that
// drive skinned windows with mouse and key events.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <vector>

class CExControl;
class QMenu;

class TestSkin {
 public:
  // Makes <temp>/skin/<name>/ the current skin and the temp folder the program folder.
  explicit TestSkin(const QString& name = QStringLiteral("default"));
  ~TestSkin();

  // Appends the picture (PNG) to the pack and enters it in the index.
  void AddPacked(const QString& name, const QImage& picture);
  // Writes [section] key = value into the index.
  void SetIndexValue(const QString& section, const QString& key, const QString& value);
  void AppendToPack(const QByteArray& bytes);
  QString Folder() const;
  QString ProgramFolder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
  QString m_previousProgramFolder;
  QString m_name;
};

// Frames of fw x fh side by side, frame i filled with colours[i]; with edge > 0 the first
// and last edge columns of every frame are painted in leftEdge and rightEdge.
QImage MakeFrameStrip(const std::vector<QColor>& colours, int fw, int fh, int edge = 0,
                      const QColor& leftEdge = Qt::black, const QColor& rightEdge = Qt::black);

// Events as the window system delivers them (local = client coordinates).
void MoveMouse(QWidget* window, const QPoint& local);
// A move with the left button held, sent straight to the window (the cursor stays where it
// is), then the events it caused.
void DragMouse(QWidget* window, const QPoint& local);
void PressMouse(QWidget* window, const QPoint& local);
void ReleaseMouse(QWidget* window, const QPoint& local);
void DoubleClickMouse(QWidget* window, const QPoint& local);
// A key press sent to the widget that has the keyboard focus (or the window).
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the characters into the widget that has the keyboard focus, one key press each.
void TypeText(const QString& text);
// Delivers posted events (messages, repaints).
void ProcessEvents();
// Waits until a popup menu shows and its events are delivered; null when none came.
QMenu* WaitForOpenMenu();
// The texts of a menu's entries, "-" for a separator.
QStringList MenuTexts(const QMenu& menu);
// Shows the window at a fixed place and waits until it is active.
void ShowActive(QWidget* window, const QPoint& at = QPoint(100, 100));
// Whether text or lines in ink colour were drawn in the area over paper: a pixel at least
// half way from paper to ink on the line between them (anti-aliased text has few pure pixels).
bool HasInk(const QImage& image, const QRect& area, const QColor& ink,
            const QColor& paper = Qt::white);
// The window's pixels as grab() renders them.
QImage Grab(QWidget* window);
// Saves the image to <build>/screenshots/<name>.png (PQ_TEST_BINARY_DIR).
void SaveScreenshot(const QImage& image, const QString& name);
// The text an element shows: its text or, once a wrapped multi-line label has been drawn
// (drawing breaks its text into lines), its lines run together.
QString ShownText(const CExControl& element);
