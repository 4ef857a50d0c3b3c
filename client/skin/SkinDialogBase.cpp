/*
 * Turns the Qt mouse, key, timer and paint events of a frameless dialog into work on elements the
 * dialog draws itself. A mouse event is classed by OnNcHitTest, offered to PreTranslateMessage and
 * then routed by OnMouseMessage unless an override has routed it already; keys come in through an
 * application-wide filter and reach the elements only if an override routes them. Clicks are
 * posted back to the dialog, so OnControlClick runs once the routing is done with its state.
 * Routing, tab ring and hover timer share the hover, pressed and focus marks of the elements.
 * While an element is marked, the real keyboard focus sits on a zero-sized button or on the
 * dialog.
 */
#include "SkinDialogBase.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "SkinGlobals.h"
#include "SkinWindows.h"
#include "TextWrap.h"

namespace {

// Hover ticks with the pointer at rest before the hover timer sleeps.
constexpr int kStillHoverTicks = 2;

}  // namespace

// Hands every key press to the PreTranslateMessage of the skinned dialogs that hold its
// target, innermost first, before the target sees it (Tab included). Installed once on the
// application. Keys for an open popup menu are the menu's own, even when a skinned dialog owns
// the menu.
class SkinKeyFilter : public QObject {
 public:
  using QObject::QObject;

  static void Install() {
    // The filter is a child of the application object and dies with it. The QPointer then reads
    // null, so a later application object gets a filter of its own.
    static QPointer<SkinKeyFilter> filter;
    if (filter || !qApp) return;
    filter = new SkinKeyFilter(qApp);
    qApp->installEventFilter(filter);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    if (qobject_cast<QMenu*>(widget->window())) return false;
    // Only the first delivery: an ignored key travels on to the parents.
    QWidget* focus = QApplication::focusWidget();
    // When no widget has the focus, only a key delivered to a top-level window counts as the first
    // delivery.
    if (focus ? widget != focus : !widget->isWindow()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    InputMessage msg;
    msg.window = widget;
    // Alt decides which half of RouteKey sees the key: the accelerator table, or Tab, arrows,
    // Space and Enter.
    msg.message = key->modifiers().testFlag(Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    msg.key = key->key();
    msg.modifiers = key->modifiers();
    msg.pt = QCursor::pos();
    // parentWidget also leads from a window to its owner, so an owning skinned dialog is asked
    // after the inner one has declined the key.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      auto* dialog = dynamic_cast<CSkinDialogBase*>(w);
      if (dialog && dialog->PreTranslateMessage(msg)) return true;
    }
    return false;
  }
};

BEGIN_MESSAGE_MAP(CSkinDialogBase, CDialog)
ON_MESSAGE(WM_SKIN_CHANGED, OnSkinChanged)
ON_MESSAGE(WM_CONTROL_CLICK, OnControlClickMessage)
ON_MESSAGE(WM_CHILD_NOTIFY, OnChildNotify3104)
ON_MESSAGE(WM_CHILD_ACTIVATE, OnChildActivate3031)
END_MESSAGE_MAP()

CSkinDialogBase::CSkinDialogBase(Kind kind, QWidget* parent)
    : CDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_kind(kind) {
  // Without tracking, Qt reports moves only while a button is held, and elements would get no
  // hover look or tip.
  setMouseTracking(true);
  // Qt does not clear the background before paintEvent, so every pixel of the painted area must be
  // covered there.
  setAttribute(Qt::WA_OpaquePaintEvent);
  SkinKeyFilter::Install();
}

CSkinDialogBase::~CSkinDialogBase() {
  const HWND self = GetSafeHwnd();
  // Repeats until the handle is gone from the list, so a window registered more than once leaves
  // no entry behind.
  while (std::find(g_skinWindows.begin(), g_skinWindows.end(), self) != g_skinWindows.end()) {
    UnregisterSkinWindow(self);
  }
  // Covers a dialog destroyed without EndSkinDialog; after EndSkinDialog the list is already empty
  // and this does nothing.
  EnableDisabledWindows();
  if (!m_strTip.isEmpty()) QToolTip::hideText();
  // Elements added by pointer may already be gone with the derived dialog.
  m_mapControls.clear();
  m_mapAccel.clear();
}

// QRect's right edge is inclusive, hence the + 1. Dragging the left edge of a rectangle spanning x
// 100 to 199 with a least width of 150 gives left = 199 - 150 + 1 = 50, so the right edge stays at
// 199.
QRect CSkinDialogBase::KeepMinimumSize(Qt::Edges edges, const QRect& rect, const QSize& least) {
  QRect sized = rect;
  if (sized.width() < least.width()) {
    if (edges & Qt::LeftEdge)
      sized.setLeft(sized.right() - least.width() + 1);
    else
      sized.setWidth(least.width());
  }
  if (sized.height() < least.height()) {
    if (edges & Qt::TopEdge)
      sized.setTop(sized.bottom() - least.height() + 1);
    else
      sized.setHeight(least.height());
  }
  return sized;
}

// The map takes the new pointer before an element owned under the same id is deleted, so it never
// points at a deleted one. The control passed must not itself be the one owned under this id.
// Clicks carry m_nID, not the map key.
void CSkinDialogBase::AddControl(int id, CExControl* control) {
  if (!control) return;
  control->m_pOwner = this;
  m_mapControls[id] = control;
  m_ownedControls.erase(id);
}

void CSkinDialogBase::AddControl(int id, std::unique_ptr<CExControl> control) {
  if (!control) return;
  control->m_pOwner = this;
  m_mapControls[id] = control.get();
  m_ownedControls[id] = std::move(control);
}

void CSkinDialogBase::DrawControls(QPainter* dc) {
  for (bool topLayer : {false, true}) {
    for (const auto& [id, control] : m_mapControls) {
      if (control->m_bVisible && !control->m_bRound && control->m_bTopLayer == topLayer) {
        control->Draw(dc);
      }
    }
  }
}

// Subtracting origin gives a client point: origin (200, 100) and pt (230, 140) test the elements
// at (30, 40).
CExControl* CSkinDialogBase::HitTestControl(const QPoint& origin, const QPoint& pt) const {
  return HitTestControlMap(m_mapControls, pt - origin, m_kind == Kind::Fixed);
}

CExControl* CSkinDialogBase::GetFocusedControl() const {
  for (const auto& [id, c] : m_mapControls) {
    // The kind test is a range, so it depends on the order of the kind enumerators. A hidden or
    // disabled element may keep its mark, but keys then pass it by.
    if (c->m_bVisible && c->m_bEnabled && c->m_nKind >= CExControl::kPushButton &&
        c->m_nKind <= CExControl::kLink && c->m_bFocusMark) {
      return c;
    }
  }
  return nullptr;
}

void CSkinDialogBase::ClearControlStates(bool hover, bool pressed, bool focus, CExControl* spare) {
  for (const auto& [id, c] : m_mapControls) {
    if (c == spare) continue;
    bool changed = false;
    auto clear = [&](bool wanted, bool& mark) {
      if (wanted && mark) {
        mark = false;
        changed = true;
      }
    };
    clear(hover, c->m_bHover);
    clear(pressed, c->m_bPressed);
    clear(focus, c->m_bFocusMark);
    // Only real changes repaint. The hover timer calls this on its ticks, and repainting unchanged
    // elements would keep the dialog drawing.
    if (changed) c->Invalidate();
  }
}

// The hover tick calls this with a null spare once no menu is alive, which lets a menu button come
// up after its menu has closed.
void CSkinDialogBase::CloseOtherMenuButtons(CExControl* spare) {
  for (const auto& [id, c] : m_mapControls) {
    if (c != spare && c->m_nKind == CExControl::kMenuButton && c->m_bSelected &&
        c->m_bAutoRelease) {
      c->m_bSelected = false;
      c->Invalidate();
    }
  }
}

void CSkinDialogBase::RestoreFocus() {
  // The focus button counts as visible when it shows with the dialog: a dialog that is not
  // shown yet gives it the focus too, and the activation finds the focus there.
  if (m_pFocusButton && m_pFocusButton->isVisibleTo(this)) {
    m_pFocusButton->setFocus(Qt::OtherFocusReason);
  } else {
    // Either way the focus ends up inside this dialog, so the key filter keeps finding it for
    // later key presses.
    setFocus(Qt::OtherFocusReason);
  }
}

void CSkinDialogBase::SetElementCursor(const CExControl* control) {
  if (control->m_nKind == CExControl::kLink || control->m_bHandCursor) {
    setCursor(Qt::PointingHandCursor);
  } else {
    setCursor(Qt::ArrowCursor);
  }
}

int CSkinDialogBase::RouteInputToControls(const InputMessage& msg) {
  // Set even when there is nothing to route, since OnMouseMessage reads it to avoid routing the
  // same mouse message a second time.
  m_bRouted = true;
  if (m_mapControls.empty()) return 0;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
      return RouteButtonDown(HitTestControl(mapToGlobal(QPoint(0, 0)), msg.pt), msg);
    case WM_LBUTTONUP:
      return RouteButtonUp(HitTestControl(mapToGlobal(QPoint(0, 0)), msg.pt));
    case WM_MOUSEMOVE:
      return RouteMouseMove(HitTestControl(mapToGlobal(QPoint(0, 0)), msg.pt));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
      // A press or release on the free area ends an element's press without a click. Focus marks
      // are left alone.
      m_bMouseDown = false;
      ClearControlStates(true, true, false, nullptr);
      return 0;
    case WM_NCMOUSEMOVE:
      // During a press the element keeps its pressed look even when the pointer slides onto the
      // free area, so the user can slide back and release on it.
      if (!m_bMouseDown) {
        ClearControlStates(true, true, false, nullptr);
        if (!m_strTip.isEmpty()) ShowControlTip(QString(), m_rcTip);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return RouteKey(msg);
    default:
      return 0;
  }
}

int CSkinDialogBase::RouteButtonDown(CExControl* hit, const InputMessage& msg) {
  m_pPressedControl = nullptr;
  ClearControlStates(true, true, true, hit);
  if (!hit) return 0;
  CloseOtherMenuButtons(hit);
  // An element outside the tab stops can be clicked, but it takes no focus mark and leaves the
  // keyboard focus where it was.
  if (IsTabStopControl(hit->m_nID)) {
    hit->SetFocusMark();
    RestoreFocus();
  }
  SetElementCursor(hit);
  if (hit->m_nKind == CExControl::kMenuButton) {
    // A menu button fires on the press and stays down while its menu is open.
    PostMessage(WM_CONTROL_CLICK, 0, hit->m_nID);
    m_pPressedControl = nullptr;
    hit->SetCheck(true);
    hit->m_bHover = false;
    hit->m_bPressed = false;
    hit->Invalidate();
  } else {
    m_bMouseDown = true;
    hit->m_bPressed = true;
    hit->Invalidate();
    m_pPressedControl = hit;
    // Without the capture flag, the next move that reaches RouteMouseMove would end the press.
    if (msg.window == this) m_bCapture = true;
  }
  return 0;
}

int CSkinDialogBase::RouteButtonUp(CExControl* hit) {
  if (m_bMouseDown && m_bCapture) m_bCapture = false;
  m_bMouseDown = false;
  ClearControlStates(true, true, false, nullptr);
  if (hit) {
    hit->m_bHover = true;
    hit->Invalidate();
    // Only a release over the element that was pressed clicks it; pressing one and releasing over
    // another posts nothing. Menu buttons already fired on the press.
    if (hit == m_pPressedControl && hit->m_nKind != CExControl::kMenuButton) {
      if (hit->m_nKind == CExControl::kCheckBox || hit->m_nKind == CExControl::kRadioButton) {
        // 1 becomes 0 and any other value becomes 1. The flip comes before the posted click, so
        // OnControlClick reads the new state. Radio buttons flip the same way, and nothing here
        // clears the others of a group.
        hit->m_nCheck = hit->m_nCheck == 1 ? 0 : 1;
        hit->Invalidate();
      }
      PostMessage(WM_CONTROL_CLICK, 0, hit->m_nID);
    }
  }
  m_pPressedControl = nullptr;
  return 0;
}

int CSkinDialogBase::RouteMouseMove(CExControl* hit) {
  // hideEvent drops the capture, so a press whose release never arrived ends here instead of
  // blocking hover from then on.
  if (!m_bCapture) m_bMouseDown = false;
  // Returning early keeps m_pPressedControl for the release and leaves hover looks as they are
  // until then.
  if (m_bMouseDown) {
    if (!m_strTip.isEmpty()) ShowControlTip(QString(), m_rcTip);
    return 0;
  }
  m_pPressedControl = nullptr;
  ClearControlStates(true, false, false, hit);
  if (!hit) return 0;
  if (!hit->m_bHover) {
    hit->m_bHover = true;
    hit->Invalidate();
  }
  SetElementCursor(hit);
  const QRect rect = hit->ClientRect();
  if (!hit->m_strTip.isEmpty()) {
    // The same text over the same rectangle is not shown again on each move. Two elements sharing
    // a text still differ in rectangle, so the tip moves along with the pointer.
    if (hit->m_strTip == m_strTip) {
      if (rect != m_rcTip) {
        m_rcTip = rect;
        ShowControlTip(hit->m_strTip, rect);
      }
    } else {
      m_rcTip = rect;
      ShowControlTip(hit->m_strTip, rect);
      m_strTip = hit->m_strTip;
    }
  } else if (!m_strTip.isEmpty()) {
    ShowControlTip(QString(), m_rcTip);
    m_strTip.clear();
  }
  return 0;
}

int CSkinDialogBase::RouteKey(const InputMessage& msg) {
  if (msg.message == WM_SYSKEYDOWN) {
    const auto found = m_mapAccel.find(msg.key);
    if (found == m_mapAccel.end()) return 0;
    CExControl* control = found->second;
    // Returning 0 leaves the key to the widget that has the focus.
    if (!control || !control->m_bVisible || !control->m_bEnabled) return 0;
    CloseOtherMenuButtons(control);
    if (control->m_nKind == CExControl::kMenuButton) {
      control->SetCheck(true);
      control->m_bHover = false;
      control->m_bPressed = false;
      control->Invalidate();
    }
    PostMessage(WM_CONTROL_CLICK, 0, control->m_nID);
    m_pPressedControl = nullptr;
    return 1;
  }

  const bool shift = msg.modifiers.testFlag(Qt::ShiftModifier);
  const bool tab = msg.key == Qt::Key_Tab && !shift;
  // Qt normally reports Shift+Tab as Key_Backtab; Key_Tab with the shift modifier is accepted as
  // well.
  const bool backTab = msg.key == Qt::Key_Backtab || (msg.key == Qt::Key_Tab && shift);
  CExControl* focused = GetFocusedControl();
  if (tab || backTab || msg.key == Qt::Key_Right || msg.key == Qt::Key_Down ||
      msg.key == Qt::Key_Left || msg.key == Qt::Key_Up) {
    const bool forward = tab || msg.key == Qt::Key_Right || msg.key == Qt::Key_Down;
    bool moved = false;
    if (focused) {
      moved = FocusTabStop(focused, forward);
    } else if (tab || backTab) {
      // With no element marked, a child window has the keyboard. Only Tab and Shift+Tab leave it;
      // arrows return 0, so an edit can move its caret.
      QWidget* focusWindow = QApplication::focusWidget();
      if (focusWindow && focusWindow != this) moved = FocusTabStop(focusWindow, forward);
    }
    return moved ? 1 : 0;
  }
  if (msg.key == Qt::Key_Space) {
    // Links do not answer to Space; the key goes on to its target.
    if (!focused || focused->m_nKind == CExControl::kLink) return 0;
    if (focused->m_nKind == CExControl::kCheckBox || focused->m_nKind == CExControl::kRadioButton) {
      focused->m_nCheck = focused->m_nCheck == 1 ? 0 : 1;
      focused->Invalidate();
    }
    PostMessage(WM_CONTROL_CLICK, 0, focused->m_nID);
    m_pPressedControl = nullptr;
    return 1;
  }
  if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
    // For other kinds, or with no element marked, Enter returns 0, which lets a derived dialog
    // give it a meaning of its own.
    if (focused && (focused->m_nKind == CExControl::kPushButton ||
                    focused->m_nKind == CExControl::kMenuButton)) {
      PostMessage(WM_CONTROL_CLICK, 0, focused->m_nID);
      return 1;
    }
  }
  return 0;
}

// Does not touch m_strTip or m_rcTip; the callers record there what is on show.
void CSkinDialogBase::ShowControlTip(const QString& text, const QRect& rect) {
  if (text.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  QString shown = text;
  if (m_nTipMaxWidth > 0) {
    QStringList lines;
    // Wrapping measures with the tool tip font, since the dialog's own font could break the lines
    // at other widths.
    WrapTextToWidth(text, lines, m_nTipMaxWidth, QFontMetrics(QToolTip::font()));
    shown = lines.join(u'\n');
  }
  // For a rectangle at (10, 20) sized 80 by 24, bottomLeft is (10, 43) and the tip is placed at
  // (10, 45). Qt hides the tip once the pointer leaves the rectangle passed last.
  QToolTip::showText(mapToGlobal(rect.bottomLeft()) + QPoint(0, 2), shown, this, rect);
}

// The second value of the pair is the kind: 1 for an element, 0 for a child window.
void CSkinDialogBase::AddTabStopControl(CExControl* control) {
  m_pendingTabStops.emplace_back(control, 1);
  MarkTabStopControl(control);
}

void CSkinDialogBase::AddTabStopWindow(QWidget* window) {
  m_pendingTabStops.emplace_back(window, 0);
}

// Called alone, this lets an element take the focus mark on a click without giving it a place in
// the ring.
void CSkinDialogBase::MarkTabStopControl(CExControl* control) {
  m_tabControls.push_back(control);
  control->m_nFocusStyle = 2;
}

// FocusTabStop casts object back by kind, 1 to CExControl and others to QWidget. Convert to
// exactly that pointer type before passing it, because a class with several bases can have a
// different address for each.
void CSkinDialogBase::AddTabRingEntry(int kind, void* object, void* prev, void* next) {
  m_tabRing.push_back({kind, object, prev, next});
}

// Appends to the ring and keeps the pending list, so call it once, after all stops are collected;
// a second call would enter the same stops again.
void CSkinDialogBase::BuildTabOrder() {
  for (const TabRingEntry& entry : BuildTabRing(m_pendingTabStops))
    m_tabRing.push_back(entry);
}

bool CSkinDialogBase::IsTabStopControl(int id) const {
  return std::any_of(m_tabControls.begin(), m_tabControls.end(),
                     [id](const CExControl* c) { return c->m_nID == id; });
}

bool CSkinDialogBase::FocusNextTabStop(void* current) {
  return FocusTabStop(current, true);
}
bool CSkinDialogBase::FocusPrevTabStop(void* current) {
  return FocusTabStop(current, false);
}

bool CSkinDialogBase::FocusTabStop(void* current, bool forward) {
  const TabRingEntry* entry = WalkTabRing(m_tabRing, current, forward, [](const TabRingEntry& e) {
    if (e.nKind == 1) {
      const auto* control = static_cast<const CExControl*>(e.pObject);
      return control->m_bEnabled && control->m_bVisible;
    }
    const auto* window = static_cast<const QWidget*>(e.pObject);
    return window->isVisible() && window->isEnabled();
  });
  // No stop can take the focus, so the marks and the focus stay as they were.
  if (!entry) return false;
  if (entry->nKind == 1) {
    auto* control = static_cast<CExControl*>(entry->pObject);
    ClearControlStates(true, true, true, control);
    CloseOtherMenuButtons(control);
    control->SetFocusMark();
    // The focus has to leave any child window here, because TrackHover clears the focus marks
    // while an edit holds it.
    RestoreFocus();
    return true;
  }
  auto* window = static_cast<QWidget*>(entry->pObject);
  ClearControlStates(true, true, true, nullptr);
  CloseOtherMenuButtons(nullptr);
  window->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (m_kind == Kind::Fixed) {
    // Only windows derived from CWnd get the message, which tells them the direction: 0 for
    // forward, 1 for backward.
    if (auto* wnd = dynamic_cast<CWnd*>(window)) {
      ::PostMessage(wnd->GetSafeHwnd(), WM_TAB_FOCUS, forward ? 0 : 1, 0);
    }
  }
  return true;
}

QImage* CSkinDialogBase::LoadSkinImage(const QString& name, bool bitmapMode, bool looseFile) {
  QImage picture;
  // In the pack branch bitmapMode does not change the loading, only the mode the picture is stored
  // under, so FindSkinImage must be asked with the same mode.
  if (bitmapMode && looseFile) {
    picture = LoadLooseBitmap(name);
  } else if (looseFile) {
    picture = LoadLooseImageFile(name);
  } else {
    picture = LoadImageFromPack(name, g_strSkinIndexPath, g_strSkinDataPath);
  }
  if (picture.isNull()) return nullptr;
  return m_mapSkinImages.Store(name, bitmapMode ? 1 : 0, std::move(picture));
}

QImage* CSkinDialogBase::FindSkinImage(const QString& name, bool bitmapMode) const {
  return m_mapSkinImages.Find(name, bitmapMode);
}

bool CSkinDialogBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // A repeated OnInitDialog keeps the existing button.
  if (!m_pFocusButton) {
    // Holds the keyboard focus while an element has the focus mark, so keys keep arriving.
    m_pFocusButton = new QPushButton(QStringLiteral("Focus Button"), this);
    m_pFocusButton->setObjectName(QString::number(kFocusButtonId));
    // Zero size keeps the button out of sight, while show() leaves it visible in Qt's sense, which
    // RestoreFocus tests for.
    m_pFocusButton->setGeometry(0, 0, 0, 0);
    m_pFocusButton->setFocusPolicy(Qt::StrongFocus);
    m_pFocusButton->show();
  }
  if (underMouse()) SetTimer(kHoverTimer, kHoverPeriodMs);
  if (m_bDisableOthers) DisableOtherWindows();
  RegisterSkinWindow(GetSafeHwnd());
  return true;
}

// A derived OnTimer must pass these ids on, or stale hover looks stay and the delayed focus never
// arrives.
void CSkinDialogBase::OnTimer(UINT_PTR id) {
  if (id == kHoverTimer) {
    if (!TrackHover()) KillTimer(kHoverTimer);
  } else if (id == kRestoreFocusTimer) {
    KillTimer(kRestoreFocusTimer);
    RestoreFocus();
  }
}

bool CSkinDialogBase::TrackHover() {
  // A held press keeps its looks and keeps the timer running, wherever the pointer is.
  if (m_bCapture && m_bMouseDown) return true;
  const QPoint pointer = QCursor::pos();
  // A pointer that has just stopped counts 0, 1, 2 over successive ticks. At 2, with no menu
  // alive, the result is false and OnTimer stops the timer.
  m_nStillHoverTicks = pointer == m_ptLastHover ? m_nStillHoverTicks + 1 : 0;
  m_ptLastHover = pointer;
  if (QApplication::widgetAt(pointer) != this) ClearControlStates(true, true, false, nullptr);
  if (g_nLiveMenuCount == 0) CloseOtherMenuButtons(nullptr);
  // Only a child window that holds the dialog's own keyboard focus (an edit the user went
  // into) takes the focus marks away. The dialog's focus child is its own state: it stays
  // put while the window system hands the activation around, so the button that Enter
  // presses does not depend on when the activation arrives.
  const QWidget* focus = focusWidget();
  if (focus && focus != this && focus != m_pFocusButton) {
    ClearControlStates(false, false, true, nullptr);
  }
  // Once the pointer has left, or rests on the window, and no menu is alive, nothing is left to
  // follow until the pointer enters, moves or leaves: an untouched window sleeps.
  return g_nLiveMenuCount > 0 || (isVisible() && rect().contains(mapFromGlobal(pointer)) &&
                                  m_nStillHoverTicks < kStillHoverTicks);
}

void CSkinDialogBase::WakeHoverTimer() {
  // A running timer notices movement by itself, and restarting it on every move would keep putting
  // off the next tick.
  if (HasTimer(kHoverTimer)) return;
  m_nStillHoverTicks = 0;
  SetTimer(kHoverTimer, kHoverPeriodMs);
}

void CSkinDialogBase::enterEvent(QEnterEvent* event) {
  WakeHoverTimer();
  CDialog::enterEvent(event);
}

void CSkinDialogBase::leaveEvent(QEvent* event) {
  // The next tick clears the looks the pointer left and stops.
  WakeHoverTimer();
  CDialog::leaveEvent(event);
}

void CSkinDialogBase::DisableOtherWindows() {
  const QWidget* parent = parentWidget();
  // The list holds handles, so each is matched against the live top-level widgets; the handle of a
  // window that is gone matches none.
  for (HWND handle : g_skinWindows) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* wnd = dynamic_cast<CWnd*>(top);
      if (!wnd || wnd->GetSafeHwnd() != handle) continue;
      // Windows that were already disabled are not recorded, so EnableDisabledWindows will not
      // enable what something else had disabled.
      if (wnd != this && wnd != parent && wnd->isVisible() && wnd->isEnabled()) {
        wnd->setEnabled(false);
        m_disabledWindows.emplace_back(wnd);
      }
    }
  }
}

void CSkinDialogBase::EnableDisabledWindows() {
  for (const QPointer<QWidget>& window : m_disabledWindows) {
    // The QPointer is null for a window destroyed in the meantime.
    if (window && !window->isEnabled()) window->setEnabled(true);
  }
  m_disabledWindows.clear();
}

void CSkinDialogBase::EndSkinDialog(INT_PTR result) {
  UnregisterSkinWindow(GetSafeHwnd());
  // The other windows are enabled while this dialog still exists, so one of them can take the
  // activation when it closes.
  EnableDisabledWindows();
  EndDialog(result);
}

// A check box placed at (20, 30) with size 80 by 22 ends at (20, 31) with size 80 by 16. With
// width 0 only the position changes.
void CSkinDialogBase::PlaceControl(CExControl* target, QPoint pos, int width, int height) {
  if (!target) return;
  const bool check =
      target->m_nKind == CExControl::kCheckBox || target->m_nKind == CExControl::kRadioButton;
  if (check) {
    pos.ry() += 1;
    height = 16;
  }
  target->m_nX = pos.x();
  target->m_nY = pos.y();
  if (width > 0) {
    target->m_nWidth = width;
    target->m_nHeight = height;
  }
}

LRESULT CSkinDialogBase::OnSkinChanged(WPARAM, LPARAM) {
  // Loading waits for the next paint, so several changes before it cost a single LoadSkin.
  m_bSkinChanged = true;
  update();
  return 0;
}

LRESULT CSkinDialogBase::OnControlClickMessage(WPARAM wParam, LPARAM lParam) {
  // Only the low 16 bits of the id count: an m_nID of 70000 would arrive as 4464. Element ids must
  // therefore stay within 0 to 65535.
  if ((wParam & 0xFFFF) == 0) OnControlClick(static_cast<int>(lParam & 0xFFFF));
  return 0;
}

LRESULT CSkinDialogBase::OnChildNotify3104(WPARAM wParam, LPARAM lParam) {
  // The sender must put a QWidget pointer into lParam, not one of a derived type, and the child
  // must still exist when the message is handled.
  auto* child = reinterpret_cast<QWidget*>(lParam);
  if (!child) return 0;
  switch (wParam & 0xFFFF) {
    case 0:
      OnChildTextChanged(child);
      break;
    case 1:
      OnChildSelChanged(child);
      break;
    case 2:
      FocusNextTabStop(child);
      break;
    case 3:
      FocusPrevTabStop(child);
      break;
    case 4:
      OnChildValuePicked(child);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CSkinDialogBase::OnChildActivate3031(WPARAM wParam, LPARAM lParam) {
  // A fixed dialog closes on lParam 1, reports the activation on 0 and ignores other values. A
  // resizable one reports it for every value.
  if (m_kind == Kind::Fixed && lParam == 1) {
    EndSkinDialog(IDCANCEL);
  } else if (m_kind == Kind::Resizable || lParam == 0) {
    OnChildActivate(wParam != 0);
  }
  return 0;
}

bool CSkinDialogBase::PreTranslateMessage(const InputMessage& msg) {
  const bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
  if (press) {
    if (m_kind == Kind::Resizable || msg.message == WM_NCLBUTTONDOWN || m_mapControls.size() > 1) {
      ClickElsewhereFlag = true;
    }
  }
  // Alt+Escape arrives as WM_SYSKEYDOWN and passes. An override that does not call this base lets
  // plain Escape through too.
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) return true;
  return false;
}

void CSkinDialogBase::paintEvent(QPaintEvent* event) {
  if (m_bSkinChanged) {
    // Loads before drawing, so DrawDialog already finds the new pictures.
    LoadSkin();
    m_bSkinChanged = false;
  }
  if (m_bOpaqueDraw) {
    QPainter screen(this);
    DrawDialog(&screen);
    return;
  }
  // Only what the paint asks for is drawn (the strip of a scroll bar beside a growing message
  // view, not the whole skin): the buffer covers that rectangle, the window's coordinates moved
  // onto it.
  const QRect dirty = event->rect() & rect();
  if (dirty.isEmpty()) return;
  QImage buffer(dirty.size(), QImage::Format_RGB32);
  buffer.fill(Qt::black);
  {
    QPainter memory(&buffer);
    // With a dirty rectangle starting at (300, 40), what DrawDialog paints there lands on buffer
    // pixel (0, 0). The inner scope ends this painter before the buffer is copied to the window.
    memory.translate(-dirty.topLeft());
    DrawDialog(&memory);
  }
  QPainter screen(this);
  screen.drawImage(dirty.topLeft(), buffer);
}

InputMessage CSkinDialogBase::MouseMessage(UINT message, const QPoint& screenPt,
                                           Qt::KeyboardModifiers modifiers) {
  InputMessage msg;
  msg.window = this;
  msg.message = message;
  msg.modifiers = modifiers;
  msg.pt = screenPt;
  return msg;
}

void CSkinDialogBase::DispatchMouse(UINT message, const QPoint& screenPt,
                                    Qt::KeyboardModifiers modifiers) {
  const InputMessage msg = MouseMessage(message, screenPt, modifiers);
  if (PreTranslateMessage(msg)) {
    // A swallowed message never reaches OnMouseMessage, so the mark is reset here for the next
    // one.
    m_bRouted = false;
    return;
  }
  OnMouseMessage(msg);
}

void CSkinDialogBase::OnMouseMessage(const InputMessage& msg) {
  // True when this call does the routing, false when PreTranslateMessage has already done it.
  const bool routed = !m_bRouted;
  if (routed) RouteInputToControls(msg);
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) {
    if (m_kind == Kind::Resizable || (routed && m_mapControls.size() > 1)) {
      ClickElsewhereFlag = true;
    }
  }
  m_bRouted = false;
}

void CSkinDialogBase::BeginDrag(int hitCode, const QPoint& screenPt) {
  const Qt::Edges edges = EdgesOfHitCode(hitCode);
  // Hit codes that are neither the caption nor a sizing edge start nothing.
  if (hitCode != HTCAPTION && !edges) return;
  QWindow* handle = windowHandle();
  const bool started =
      handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove());
  // Without a window manager that moves windows, the dialog follows the mouse itself.
  if (!started) m_drag = DragState{edges, geometry(), screenPt};
}

void CSkinDialogBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->globalPosition().toPoint();
  const int hit = OnNcHitTest(pt);
  if (hit == HTCLIENT) {
    DispatchMouse(WM_LBUTTONDOWN, pt, event->modifiers());
  } else {
    DispatchMouse(WM_NCLBUTTONDOWN, pt, event->modifiers());
    // The drag starts even when PreTranslateMessage swallowed the press, as DispatchMouse does not
    // report that.
    BeginDrag(hit, pt);
  }
}

void CSkinDialogBase::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->globalPosition().toPoint();
  if (m_drag) {
    m_drag.reset();
    DispatchMouse(WM_NCLBUTTONUP, pt, event->modifiers());
    return;
  }
  // During an element press the release counts as a client one wherever the pointer is, so
  // RouteButtonUp ends the press.
  DispatchMouse(OnNcHitTest(pt) == HTCLIENT || m_bMouseDown ? WM_LBUTTONUP : WM_NCLBUTTONUP, pt,
                event->modifiers());
}

void CSkinDialogBase::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pt = event->globalPosition().toPoint();
  WakeHoverTimer();
  if (m_drag) {
    const QRect dragged =
        ApplyDrag(m_drag->start, m_drag->edges, pt - m_drag->origin, minimumSize());
    setGeometry(m_drag->edges ? OnSizing(m_drag->edges, dragged) : OnMoving(dragged));
    return;
  }
  DispatchMouse(OnNcHitTest(pt) == HTCLIENT ? WM_MOUSEMOVE : WM_NCMOUSEMOVE, pt,
                event->modifiers());
}

// Qt delivers the second press of a quick pair as a double click instead of a press, so elements
// without the flag do not see it. No drag starts from here.
void CSkinDialogBase::mouseDoubleClickEvent(QMouseEvent* event) {
  // A resizable dialog treats a double click on a double-click-press element as a press.
  if (m_kind != Kind::Resizable || event->button() != Qt::LeftButton) return;
  const QPoint pt = event->globalPosition().toPoint();
  const CExControl* hit = HitTestControl(mapToGlobal(QPoint(0, 0)), pt);
  if (hit && hit->m_bDoubleClickPress) DispatchMouse(WM_LBUTTONDOWN, pt, event->modifiers());
}

void CSkinDialogBase::hideEvent(QHideEvent* event) {
  // Must come before TrackHover below, which returns early and clears nothing while a captured
  // press is in progress.
  m_bCapture = false;
  m_drag.reset();
  // A hidden window clears the looks the pointer left on it and stops following the pointer.
  if (HasTimer(kHoverTimer)) {
    TrackHover();
    KillTimer(kHoverTimer);
  }
  CDialog::hideEvent(event);
}
