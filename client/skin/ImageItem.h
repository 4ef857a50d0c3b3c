#pragma once
// One embedded item of the rich edits: a picture (still or animated), a history picture, a
// text label, a voice clip (its length and play icon, a progress band while it plays), a video
// clip (a dark placeholder frame with its play icon and its length) or a file card (the card with a
// progress band and a start/stop button while the transfer runs). The rich edit keeps the item
// under its item id and draws it through ImageItemHandler.h; the item draws itself at the size it
// reports. A load that fails leaves the item as it was and returns false. A still picture over a
// few hundred kilobytes is decoded when first drawn, at the size it is drawn; one of millions of
// pixels (a photo) on a worker thread, its place drawn in a light grey until it is ready. UI
// thread.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "PictureLoader.h"

class QPainter;
class SharedAnimation;
template <typename T>
class QFutureWatcher;

// What GetPictureInfo reports.
struct PictureInfo {
  int width = 0;
  int height = 0;
  bool animated = false;
};

class CImageItem {
 public:
  enum class Kind { Empty, Picture, HistoryLink, HistoryHeader, TextLabel, Voice, Video, FileCard };

  CImageItem();
  ~CImageItem();
  CImageItem(const CImageItem&) = delete;
  CImageItem& operator=(const CImageItem&) = delete;

  // Shows the picture file (a still picture, or the first frame of an animated one; the
  // animation runs while EnableAnimation(true) holds).
  bool LoadFile(const QString& path);
  // A text label: the text in a rounded box of width x height (style 2: the label of a
  // picked entry).
  void ShowText(const QString& text, int width, int height, int style);
  // A voice clip: the label ("3秒") and the icon picture in a box of width x height, the icon
  // in its last 23 pixels. False when the icon cannot be loaded.
  bool SetVoice(const QString& label, const QString& iconPath, int width, int height);
  // A video clip: a dark frame of width x height standing for its first picture, the play
  // icon in its middle and the label (its length, "12秒") at its lower right. False when the
  // icon cannot be loaded.
  bool SetVideo(const QString& label, const QString& iconPath, int width, int height);
  // A file card of width x height; overlayPath holds the button's two states side by side
  // (start, stop). False when the card cannot be loaded.
  bool LoadFileItem(const QString& cardPath, const QString& overlayPath, int width, int height);
  void SetOverlay(const QString& overlayPath);
  // A voice clip plays / a file transfer runs: the progress band and the stop state show.
  void StartPlaying();
  void StopPlaying();
  bool IsPlaying() const { return m_playing; }
  int Progress() const { return m_progress; }
  PictureInfo GetPictureInfo() const;
  // On while the item is on screen; an animated picture's shared decoder runs while any of
  // its items has it on.
  void EnableAnimation(bool on);
  // Scales the picture down (never up) to at most maxWidth and returns the size shown.
  QSize FitToWidth(int maxWidth);
  // The width limit of the next load.
  void SetMaxWidth(int maxWidth) { m_maxWidth = maxWidth; }
  // Replaces what the item shows by the file and reports its information.
  bool LoadFileWithInfo(const QString& path, PictureInfo& info);
  // The history views' link and header pictures, drawn at most `limit` pixels wide.
  bool LoadLinkPicture(const QString& path, int limit);
  bool LoadHeaderPicture(const QString& path, int limit);
  // The history link's hover state (1 hovered); the percentage a clip played or a file
  // transferred.
  void SetProgress(int value);
  // Asks for a repaint of the item's place.
  void Refresh();

  Kind GetKind() const { return m_kind; }
  QString Path() const { return m_path; }
  // The size the item takes in the text.
  QSize Size() const { return m_shown; }
  bool AnimationEnabled() const { return m_animationOn; }
  // Where the item was drawn last, in the coordinates of the painter it was given.
  QRectF LastDrawnRect() const { return m_lastRect; }
  void Draw(QPainter& painter, const QRectF& rect);

  // Run when the item wants its place repainted (a new frame, a hover change); the rich edit
  // sets it.
  std::function<void()> onChanged;
  // The limits of every picture load (PictureLoader.h).
  static PictureLimits& Limits();
  // Still pictures of more pixels than this are decoded on a worker thread.
  static constexpr std::int64_t kBackgroundDecodePixels = 2'000'000;
  // The picture is being decoded on a worker.
  bool Decoding() const { return m_decoding != nullptr; }

 private:
  bool Load(const QString& path, Kind kind, int widthLimit);
  void DecodeInBackground(QSize drawn);
  void ReleaseAnimation();
  void UpdateShownSize();
  void ResetTo(Kind kind, QSize size);
  bool SetClip(Kind kind, const QString& label, const QString& iconPath, QSize size);
  void DrawVoice(QPainter& painter, const QRectF& item) const;
  void DrawVideo(QPainter& painter, const QRectF& item) const;
  void DrawFileCard(QPainter& painter, const QRectF& rect) const;

  Kind m_kind = Kind::Empty;
  QString m_path;
  QImage m_still;
  bool m_decodePending = false;  // a large still picture is decoded when first drawn
  QSize m_decodedFor;            // the drawn size (device pixels) it was decoded at
  std::unique_ptr<QFutureWatcher<QImage>> m_decoding;  // while a worker decodes it
  std::shared_ptr<SharedAnimation> m_animation;
  int m_listenToken = 0;
  bool m_animationOn = false;
  QSize m_natural;
  QSize m_shown;
  int m_maxWidth = 0;
  int m_widthLimit = 0;  // the history pictures' own limit
  int m_progress = 0;
  QString m_text;
  int m_textStyle = 0;
  QRectF m_lastRect;
  QImage m_overlay;
  bool m_playing = false;
};
