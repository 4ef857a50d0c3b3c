#pragma once
// The full-size picture viewer ("查看原图"): one resizable skinned window for the process that
// shows one picture of a list at a time, fitted to the window or zoomed from 10 % to 500 %
// (wheel, Up and Down), with previous and next (buttons, Left and Right), panning by dragging
// a zoomed picture, animated pictures played, maximising to the work area, and the window's
// size kept in the user's setup.ini [ShowSrcPic]. Closing only hides it; the next opening
// refills its list (OpenPictureViewer). Only the visible part of the picture is drawn, scaled
// into the display rectangle. UI thread.

#include <QRect>
#include <QStringList>

#include "ExControl.h"
#include "PictureFit.h"
#include "SkinStripCache.h"
#include "TenSileDialog.h"
#include "ViewerPicture.h"

class CShowSrcPic : public CTenSileDialog {
 public:
  enum Element {
    kMinimise = 1,
    kMaximise = 2,
    kClose = 3,
    kPrevious = 4,
    kNext = 5,
    kTitle = 12,
    kZoomLabel = 13,
  };
  static constexpr UINT_PTR kAnimationTimer = 1;  // 100 ms while an animation shows
  static constexpr UINT_PTR kZoomLabelTimer = 2;  // 500 ms: hides the zoom label
  static constexpr UINT_PTR kHoverTimer = 3;      // 150 ms: hover looks of previous and next
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 398;

  CShowSrcPic();
  ~CShowSrcPic() override;

  // Builds the hidden window: its size from setup.ini centred on the primary screen (and
  // maximised to the work area when it was), the elements, the skin and the timers.
  void CreateHidden();
  // Replaces the list, restores and raises the window as it was last left and shows the
  // picture at index.
  void Open(const QStringList& paths, int index);
  // Shows the picture at the current index at the zoom that fits it.
  void ResetZoom();
  void ZoomIn();
  void ZoomOut();
  void ShowPrevious();
  void ShowNext();
  void ToggleMaximize();
  // Hides the window (its close button, Escape, the window manager's close).
  void HideViewer();

  const ViewerPicture& Picture() const { return m_picture; }
  int Zoom() const { return m_nZoom; }
  const QRect& DisplayRect() const { return m_rcDisplay; }
  const QRect& SourceRect() const { return m_rcSource; }
  const SkinStripCache& Frame() const { return m_frame; }
  bool IsDragging() const { return m_bDragging; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }

  void OnTimer(UINT_PTR id) override;
  int OnNcHitTest(const QPoint& screenPt) override;

  QStringList m_pictures;  // the list the opener filled, in display order
  int m_nIndex = 0;

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LoadPicture(const QString& path);
  void Refit(FitMode mode);
  // Places the elements and saves the size (or the maximised state) in setup.ini.
  void LayoutControls();
  void ShowZoomLabel();
  void SetMaximiseLook();
  bool WholePictureVisible() const;

  CExControl m_elements[kZoomLabel + 1];  // by element id; unused ids stay empty
  const QImage* m_pForm = nullptr;
  SkinStripCache m_frame;  // the window's skin frame at its size
  ViewerPicture m_picture;
  int m_nZoom = 100;
  int m_nDelayTicks = 0;
  bool m_bAnimating = false;
  QRect m_rcDisplay;
  QRect m_rcSource;
  int m_nZoomLabelTicks = 0;
  bool m_bDragging = false;
  QPoint m_ptLast;
  bool m_bInitialised = false;
};

// The process-wide viewer; null until the first opening.
extern CShowSrcPic* g_ShowSrcPic;
// Opens the viewer (made on first use) on the pictures with the one at index current: the
// list is replaced, the window restored and raised as it was last left, and the picture shown.
void OpenPictureViewer(const QStringList& paths, int index);
