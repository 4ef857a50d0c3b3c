/*
 * Wraps a masked line edit in a skinned box that draws the frame, background and placeholder
 * itself. The edit is hidden while it is empty and unfocused, and the box then takes the clicks
 * and hands the focus on. Focus, hover and key events reach the box through an event filter and
 * PreTranslateMessage, and the holder hears of changes by posted messages. The holder sets the
 * edit height before OnInitDialog, which picks the font and does the first layout.
 */
#include "PwdEditDlg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>

#include "ChildBoxDraw.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "TextColours.h"

namespace {

constexpr UINT_PTR kHoverCheckTimer = 1;

// Masks every character with ●.
class PasswordStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return 0x25CF;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

// Lets a change be noticed by comparing hashes, without a second copy of the text in a member.
QByteArray Digest(const QString& text) {
  return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

// The last digest starts as that of the empty text, so an edit that is still empty reports no
// change.
CPwdEditDlg::CPwdEditDlg(QWidget* parent)
    : CExDialog(parent), m_pEdit(new QLineEdit(this)), m_lastDigest(Digest(QString())) {
  setWindowFlags(Qt::Widget);
  auto* style = new PasswordStyle;
  // QWidget::setStyle does not take ownership; the parent makes the style go with the edit.
  style->setParent(m_pEdit);
  m_pEdit->setStyle(style);
  m_pEdit->setEchoMode(QLineEdit::Password);
  m_pEdit->setFrame(false);
  m_pEdit->setContextMenuPolicy(Qt::NoContextMenu);
  m_pEdit->setDragEnabled(false);
  m_pEdit->setMouseTracking(true);
  m_pEdit->installEventFilter(this);
  QObject::connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEditChange(); });
}

CPwdEditDlg::~CPwdEditDlg() {
  // The edit is deleted later, with the children in the QWidget destructor, and its last events
  // must not come to this half-destroyed object.
  m_pEdit->removeEventFilter(this);
}

bool CPwdEditDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  SetTimer(kHoverCheckTimer, 200);
  // Heights 16 and 18 both get the 16 pixel Arial; only heights from 20 up get the 14 pixel font.
  m_font = m_nEditHeight > 19 ? MakeSkinFont(14, 400, false, QStringLiteral("宋体"))
                              : MakeSkinFont(16, 400, false, QStringLiteral("Arial"));
  m_pEdit->setFont(m_font);
  LoadSkin();
  m_bInit = true;
  if (m_pEdit->text().isEmpty() && !m_pEdit->hasFocus()) SetHasText(false);
  // Resizes before m_bInit were ignored, so the edit is placed now. The null event skips the base
  // class.
  resizeEvent(nullptr);
  return true;
}

void CPwdEditDlg::LoadSkin() {
  ApplyEditColors();
}

void CPwdEditDlg::ApplyEditColors() {
  SetChildBoxEditColors(m_pEdit, kSecondaryTextColor);
}

void CPwdEditDlg::resizeEvent(QResizeEvent* event) {
  if (event) CExDialog::resizeEvent(event);
  if (!m_bInit) return;
  // Centred and one pixel lower: a box 30 high with an edit of 16 gives y = 8.
  const int y = (height() - m_nEditHeight) / 2 + 1;
  if (m_nEditHeight == 16) {
    m_pEdit->setGeometry(3, y, width() - 6, m_nEditHeight);
  } else {
    m_pEdit->setGeometry(6, y, width() - 12, m_nEditHeight);
  }
}

void CPwdEditDlg::SetText(const QString& text) {
  // This emits textChanged when the text differs, so the holder is notified of changes made by
  // code too.
  m_pEdit->setText(text);
  if (!text.isEmpty()) {
    SetHasText(true);
  } else if (!m_pEdit->hasFocus()) {
    SetHasText(false);
  }
  update();
}

// The flag means that the edit is shown, not that it holds text: it is also true for an empty edit
// with the focus.
void CPwdEditDlg::SetHasText(bool hasText) {
  m_bHasText = hasText;
  m_pEdit->setVisible(hasText);
  update();
}

void CPwdEditDlg::SetHover() {
  if (m_bHover) return;
  m_bHover = true;
  update();
}

// Does nothing when the parent is not a CWnd. Only WM_CHILD_NOTIFY carries the box, cast to
// QWidget* first because the receiver must cast back to that same type.
void CPwdEditDlg::PostToHolder(UINT message, WPARAM wParam) const {
  const auto* holder = dynamic_cast<const CWnd*>(parentWidget());
  if (!holder) return;
  const LPARAM self =
      message == WM_CHILD_NOTIFY ? reinterpret_cast<LPARAM>(static_cast<const QWidget*>(this)) : 0;
  ::PostMessage(holder->GetSafeHwnd(), message, wParam, self);
}

void CPwdEditDlg::OnEditChange() {
  QByteArray digest = Digest(m_pEdit->text());
  if (digest == m_lastDigest) return;
  m_lastDigest = std::move(digest);
  PostToHolder(WM_CHILD_NOTIFY, 0);
}

void CPwdEditDlg::focusInEvent(QFocusEvent* event) {
  CExDialog::focusInEvent(event);
  // Shown first, since a hidden edit cannot hold the focus.
  m_pEdit->show();
  m_pEdit->setFocus(Qt::OtherFocusReason);
}

bool CPwdEditDlg::PreTranslateMessage(const InputMessage& msg) {
  if (msg.message == WM_MOUSEMOVE) SetHover();
  if (msg.message == WM_KEYDOWN) {
    switch (msg.key) {
      case Qt::Key_Escape:
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        PostToHolder(WM_CHILD_ACTIVATE, 0);
        return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        PostToHolder(
            WM_CHILD_NOTIFY,
            msg.key == Qt::Key_Backtab || msg.modifiers.testFlag(Qt::ShiftModifier) ? 3 : 2);
        return true;
      default:
        break;
    }
  }
  // Only clicks on the box itself, such as on the placeholder; a click in the edit has another
  // window and goes on to the base.
  if (msg.message == WM_LBUTTONDOWN && msg.window == this) {
    m_pEdit->show();
    m_pEdit->setFocus(Qt::MouseFocusReason);
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

bool CPwdEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_pEdit) return CExDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      SetHover();
      return false;
    case QEvent::FocusIn:
      SetHasText(true);
      return false;
    case QEvent::FocusOut:
      // Leaving an empty edit hides it and brings the placeholder back.
      SetHasText(!m_pEdit->text().isEmpty());
      return false;
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
      ApplyEditColors();
      update();
      return false;
    case QEvent::KeyPress: {
      // Nothing leaves the box: a cut would only delete, a copy is refused anyway.
      const auto* key = static_cast<QKeyEvent*>(event);
      return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut);
    }
    default:
      return false;
  }
}

void CPwdEditDlg::OnTimer(UINT_PTR id) {
  if (id != kHoverCheckTimer) {
    CExDialog::OnTimer(id);
    return;
  }
  // Hover is set by mouse moves but cleared only by this poll, up to about 200 ms after the
  // pointer has left both box and edit.
  const QWidget* under = QApplication::widgetAt(QCursor::pos());
  if (m_bHover && under != this && under != m_pEdit) {
    m_bHover = false;
    update();
  }
}

void CPwdEditDlg::DrawDialog(QPainter* dc) {
  const int frame =
      DrawChildBoxFrame(dc, rect(), m_pFrameElement, m_bHover, g_skinColors.qcolor[8]);
  const QRect interior = rect().adjusted(frame, frame, -frame, -frame);
  // With a frame element the background stays white even when the edit is disabled.
  const bool disabledLook = !m_pFrameElement && !m_pEdit->isEnabled();
  dc->fillRect(interior, disabledLook ? ColorFromRef(g_skinColors.qcolor[19]) : QColor(Qt::white));
  if (!m_bHasText)
    DrawChildBoxPlaceholder(dc, m_font, m_strPlaceholder, size(), m_pEdit->geometry());
}
