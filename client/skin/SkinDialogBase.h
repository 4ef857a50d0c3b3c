#pragma once
// What the two skinned dialog bases share: CExDialog (fixed size) and CTenSileDialog
// (resizable) both derive from this class, which holds the element map, the painting from a
// back buffer, the input routing to the elements, the keyboard focus and tab ring, element
// tool tips, the skin image cache, the skin-change registration and the framework's
// messages. The few behaviours in which the two differ are chosen by the Kind given to the
// constructor and by the virtual operations the two bases implement.
//
// A derived dialog:
// - adds its elements in OnInitDialog (AddControl, with m_nID set to the same id),
// - loads its pictures in LoadSkin (LoadSkinImage) and hands them to its elements,
// - paints in DrawDialog (background, then DrawControls; round elements itself),
// - handles clicks in OnControlClick, which runs from a posted 4024 message after the
//   routing of the click has finished,
// - usually overrides PreTranslateMessage to call RouteInputToControls first, which gives it
//   keyboard navigation (Tab, Shift+Tab, arrows, Space, Enter, Alt accelerators).
// Enter and Escape never close a skinned dialog unless the dialog handles them itself.
//
// The window is a frameless top-level widget. The free area (no element under the cursor)
// is the non-client area of these windows: it drags or sizes the window.

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Dialog.h"
#include "ExControl.h"
#include "InputMessage.h"
#include "SkinImageCache.h"
#include "TabRing.h"

class QPainter;

class CSkinDialogBase : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum class Kind { Fixed, Resizable };

  ~CSkinDialogBase() override;

  // Elements. The map does not own elements added by pointer (they are usually members of
  // the derived dialog); elements handed over as unique_ptr are owned and deleted when
  // another element takes their id or the dialog goes. The element's owner becomes this
  // dialog; its m_nID is left as the caller set it.
  void AddControl(int id, CExControl* control);
  void AddControl(int id, std::unique_ptr<CExControl> control);
  // Draws every visible element that is not round, in ascending id order, the top-layer ones
  // last. Round elements are drawn by the dialog itself.
  void DrawControls(QPainter* dc);
  // The element under a screen point, with origin the dialog's top-left in screen
  // coordinates. Multi-line labels count in fixed-size dialogs only.
  CExControl* HitTestControl(const QPoint& origin, const QPoint& pt) const;
  // The first element (ascending id) that is visible, enabled, of kind 1 to 5 and has the
  // focus mark.
  CExControl* GetFocusedControl() const;
  // Clears the chosen marks on every element but spare, repainting those that lost one.
  void ClearControlStates(bool hover, bool pressed, bool focus, CExControl* spare);
  // Releases every other selected menu button that releases automatically.
  void CloseOtherMenuButtons(CExControl* spare);
  // Routes one mouse or key message to the elements; 1 when it was consumed.
  int RouteInputToControls(const InputMessage& msg);
  // Shows the element tip for a rectangle (client coordinates); an empty text hides it.
  void ShowControlTip(const QString& text, const QRect& rect);
  // The keyboard focus to the focus button when it shows with the dialog, else to the
  // dialog.
  void RestoreFocus();

  // Tab ring. Stops are collected in order, then BuildTabOrder links them in a ring.
  void AddTabStopControl(CExControl* control);
  void AddTabStopWindow(QWidget* window);
  void MarkTabStopControl(CExControl* control);
  void AddTabRingEntry(int kind, void* object, void* prev, void* next);
  void BuildTabOrder();
  bool IsTabStopControl(int id) const;
  // Move the focus mark (or the keyboard focus) from the current object, an element or a
  // child window, to the next or previous focusable stop; true when the focus moved.
  bool FocusNextTabStop(void* current);
  bool FocusPrevTabStop(void* current);

  // Skin pictures, kept by name until the same name is loaded again or the dialog goes.
  // bitmapMode loads a bitmap (a loose bitmap file also becomes the background of a fixed
  // dialog); looseFile reads the name as a path instead of looking it up in the skin pack.
  // Null on failure; an earlier picture of the name then stays.
  QImage* LoadSkinImage(const QString& name, bool bitmapMode = false, bool looseFile = false);
  QImage* FindSkinImage(const QString& name, bool bitmapMode = false) const;
  void FreeSkinImages() { m_mapSkinImages.Free(); }

  QPushButton* FocusButton() const { return m_pFocusButton; }
  Kind GetKind() const { return m_kind; }

  // The Windows-style hit code of a screen point: HTCLIENT over elements, otherwise as the
  // base decides (HTCAPTION drags, the sizing codes size the window).
  virtual int OnNcHitTest(const QPoint& screenPt) = 0;

  bool m_bSkinChanged = false;  // LoadSkin runs at the next paint
  // DrawDialog covers the whole window with opaque pixels first: it paints straight into Qt's
  // own back buffer, without a black buffer of the dialog's own.
  bool m_bOpaqueDraw = false;
  std::map<int, CExControl*> m_mapControls;
  bool m_bMouseDown = false;  // a left press on an element is in progress
  CExControl* m_pPressedControl = nullptr;
  std::map<int, CExControl*> m_mapAccel;  // Alt + key (Qt::Key) -> element
  std::vector<TabRingEntry> m_tabRing;
  std::vector<CExControl*> m_tabControls;  // elements that take the focus mark when clicked
  CSkinImageCache m_mapSkinImages;
  QRect m_rcTip;
  QString m_strTip;
  std::vector<std::uint32_t> m_userList;  // free for the derived dialog
  bool m_bDisableOthers = false;          // set before OnInitDialog
  std::vector<QPointer<QWidget>> m_disabledWindows;
  bool m_bRouted = false;  // the current mouse message was routed already
  std::vector<std::pair<void*, int>> m_pendingTabStops;
  int m_nTipMaxWidth = -1;  // not positive: no limit

 protected:
  CSkinDialogBase(Kind kind, QWidget* parent);

  // The derived dialog's operations.
  virtual bool OnControlClick(int /*id*/) { return true; }
  virtual void DrawDialog(QPainter* /*dc*/) {}
  virtual void LoadSkin() {}
  virtual bool OnChildTextChanged(QWidget* /*child*/) { return true; }
  virtual bool OnChildSelChanged(QWidget* /*child*/) { return true; }
  virtual bool OnChildValuePicked(QWidget* /*child*/) { return true; }
  virtual void OnChildActivate(bool /*active*/) {}
  // While the user sizes the window by its edges: the rectangle the drag would give (screen
  // coordinates); the window takes the rectangle returned.
  virtual QRect OnSizing(Qt::Edges /*edges*/, const QRect& rect) { return rect; }
  // The sized rectangle kept at least the size: the edge the user drags gives way, the
  // opposite one stays.
  static QRect KeepMinimumSize(Qt::Edges edges, const QRect& rect, const QSize& least);
  // While the user drags the window by its free area: the rectangle the drag would give
  // (screen coordinates); the window takes the rectangle returned.
  virtual QRect OnMoving(const QRect& rect) { return rect; }
  // Sees every mouse message of the dialog and every key message of the dialog and its
  // descendants before they are handled; true swallows the message. The base swallows
  // Escape and sets ClickElsewhereFlag for presses.
  virtual bool PreTranslateMessage(const InputMessage& msg);
  // A mouse message of this dialog at the screen point, as PreTranslateMessage sees it.
  InputMessage MouseMessage(UINT message, const QPoint& screenPt, Qt::KeyboardModifiers modifiers);
  // A loose bitmap file in bitmap mode (the bases differ).
  virtual QImage LoadLooseBitmap(const QString& path) = 0;

  // Focus button, disabling of the other skinned windows, registration for skin changes; the
  // hover timer when the pointer is already over the window.
  bool OnInitDialog() override;
  // Enter never closes a skinned dialog by itself.
  void OnOK() override {}
  void OnTimer(UINT_PTR id) override;

  // Disables the other visible, enabled, top-level skinned windows (not the parent).
  void DisableOtherWindows();
  // Enables again what DisableOtherWindows disabled and is still disabled.
  void EnableDisabledWindows();
  // Leaves the skin list, enables the disabled windows and ends the dialog.
  void EndSkinDialog(INT_PTR result);
  // Places an element: check boxes and radio buttons get height 16 (when a size is given)
  // and go one pixel lower; a width above 0 sizes the element.
  static void PlaceControl(CExControl* target, QPoint pos, int width, int height);

  LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnControlClickMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChildNotify3104(WPARAM wParam, LPARAM lParam);
  LRESULT OnChildActivate3031(WPARAM wParam, LPARAM lParam);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The pointer's entry, its moves over the window and its leaving start the hover timer.
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class SkinKeyFilter;

  struct DragState {
    Qt::Edges edges;  // none: the window moves
    QRect start;
    QPoint origin;
  };

  // One tick of the hover timer: clears the looks the pointer has left; true while the timer is
  // still needed (the pointer moving over the window, a button held down on it or a menu
  // alive). A pointer that rests where it was at the last ticks leaves nothing to follow until
  // it moves again.
  bool TrackHover();
  void WakeHoverTimer();
  // Runs PreTranslateMessage, then the base's mouse handler.
  void DispatchMouse(UINT message, const QPoint& screenPt, Qt::KeyboardModifiers modifiers);
  void OnMouseMessage(const InputMessage& msg);
  int RouteButtonDown(CExControl* hit, const InputMessage& msg);
  int RouteButtonUp(CExControl* hit);
  int RouteMouseMove(CExControl* hit);
  int RouteKey(const InputMessage& msg);
  bool FocusTabStop(void* current, bool forward);
  void SetElementCursor(const CExControl* control);
  void BeginDrag(int hitCode, const QPoint& screenPt);

  const Kind m_kind;
  std::map<int, std::unique_ptr<CExControl>> m_ownedControls;
  QPushButton* m_pFocusButton = nullptr;  // a child widget, deleted with the dialog
  bool m_bCapture = false;                // the dialog holds the mouse for a press
  QPoint m_ptLastHover{-1, -1};           // the pointer at the hover timer's last tick
  int m_nStillHoverTicks = 0;             // ticks since the pointer last moved
  std::optional<DragState> m_drag;        // a move or resize without the window manager
};
