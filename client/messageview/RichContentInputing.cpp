/*
 * Shows what a visitor is typing in a read-only rich edit box that keeps to its end. CreateHidden
 * must come first, as it builds the box, the scroll bars and the hide timer. After that
 * SetInputText changes the text, while ShowAt and HideStrip change visibility together with the
 * shown flag that the timer checks.
 */
#include "RichContentInputing.h"

#include <QPainter>
#include <QScrollBar>

#include "PopupTimers.h"
#include "RichEditEx.h"
#include "SharedFonts.h"
#include "SkinDraw.h"
#include "SkinScrollWnd.h"

CRichContentInputing::CRichContentInputing(QWidget* view)
    : CExDialog(view->parentWidget() ? view->parentWidget() : view) {
  // Plain widget flags make the dialog a child drawn inside its parent instead of a window of its
  // own.
  setWindowFlags(Qt::Widget);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_bCaptionDrag = false;
  hide();
}

CRichContentInputing::~CRichContentInputing() {
  PopupTimers::Forget(*this);
}

void CRichContentInputing::CreateHidden() {
  OnInitDialog();
}

bool CRichContentInputing::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Shown without taking the focus: the conversation's input keeps it.
  FocusButton()->setFocusPolicy(Qt::NoFocus);
  m_box = new CRichEditEx(this);
  m_box->setObjectName(QString::number(kTextBoxId));
  m_box->setReadOnly(true);
  m_box->setFrameShape(QFrame::NoFrame);
  m_box->setFocusPolicy(Qt::NoFocus);
  m_box->setUndoRedoEnabled(false);
  // 宋体 at 180 twips (9 points, 12 pixels), black.
  m_box->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  m_box->SetTextFont(QStringLiteral("宋体"), 180, Qt::black);
  m_pScroll = CSkinScrollWnd::CreateSkinScrollFrame(
      m_box, LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")), true);
  // A new text is followed to its end once the box has laid it out.
  QScrollBar* bar = m_box->verticalScrollBar();
  // Layout can enlarge the range after SetInputText has already scrolled, so the end is sought
  // again on each change of range.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (m_bFollowEnd) bar->setValue(maximum);
  });
  // The bar emits actionTriggered for the user's scrolling but not for setValue. The strip's own
  // scrolling therefore keeps following, and the user's stops it until the next new text.
  connect(bar, &QScrollBar::actionTriggered, this, [this](int) { m_bFollowEnd = false; });
  ChooseColours();
  hide();
  resize(28, 28);
  SetRoundRegion(2, this, true);
  PopupTimers::Start(*this, kHideTimer, 100);
  // Set once the box exists, because resizeEvent uses the box as soon as this flag is true.
  m_bInitialised = true;
  return true;
}

void CRichContentInputing::ChooseColours() {
  const StripColours colours = StripColoursForSkinPath(CurrentSkinPath());
  m_clrFill = colours.fill;
  m_clrLine = colours.line;
}

void CRichContentInputing::LoadSkin() {
  ChooseColours();
  if (m_bInitialised && m_pScroll)
    m_pScroll->SetBarBitmap(LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

void CRichContentInputing::SetInputText(const QString& text) {
  // Without a box the text is not remembered either, so the same text can still be set after
  // CreateHidden.
  if (!m_box || text == m_strLastText) return;
  m_box->setPlainText(QStringLiteral("访客正在输入：") + text);
  // Kept without the prefix, since the comparison above is with the bare text.
  m_strLastText = text;
  m_bFollowEnd = true;
  ScrollBoxToEnd();
}

void CRichContentInputing::ScrollBoxToEnd() {
  m_box->moveCursor(QTextCursor::End);
  m_box->ensureCursorVisible();
  m_box->verticalScrollBar()->setValue(m_box->verticalScrollBar()->maximum());
}

void CRichContentInputing::ShowAt(const QRect& geometry) {
  // The flag has to be set when the strip is shown, or the next tick of the hide timer would hide
  // it again.
  m_bShown = true;
  setGeometry(geometry);
  raise();
  show();
  update();
}

void CRichContentInputing::HideStrip() {
  hide();
  m_bShown = false;
}

void CRichContentInputing::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), ColorFromRef(m_clrBackground));
  dc->fillRect(QRect(0, 0, width(), 1), ColorFromRef(m_clrLine));
  DrawControls(dc);
}

void CRichContentInputing::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  if (!m_bInitialised) return;
  // The box starts one pixel in, which leaves the line drawn along the top edge visible.
  m_box->setGeometry(1, 1, width() - 1, height() - 1);
  // A new width wraps the text differently and moves its end.
  if (m_bFollowEnd) ScrollBoxToEnd();
  SetRoundRegion(2, this, true);
  update();
}

bool CRichContentInputing::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CRichContentInputing::OnTimer(UINT_PTR id) {
  if (id == kHideTimer) {
    if (!m_bShown && isVisible()) hide();
    return;
  }
  CExDialog::OnTimer(id);
}
