/*
 * Building blocks the public-group dialogs share: edits that hold their text to a limit, elements
 * filled from the face table, the round group picture and the drawing of background and edit
 * frames. The dialogs own the elements and pass them in, usually as an array indexed by element
 * id. OpenGroupDataWindow stands apart: it goes through the map of open windows, so that a group
 * gets one data window.
 */
#include "contactviews/dialogs/GroupDialogParts.h"

#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "ContactListFunctions.h"
#include "DialogForm.h"
#include "ExEdit.h"
#include "PublicGroupInfo.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "contactviews/bridges/GroupWindowMap.h"
#include "contactviews/dialogs/EditGroupDlg.h"

GroupTextEdit::GroupTextEdit(QWidget* parent, int limit) : QPlainTextEdit(parent), m_nLimit(limit) {
  setFrameShape(QFrame::NoFrame);
  setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  setTabChangesFocus(true);
  // setPlainText fires textChanged again; that second pass finds the text within the limit and
  // returns, which ends the recursion. It also puts the cursor at the start, so the cursor is
  // moved back to the end.
  QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = toPlainText();
    const QString limited = LimitGroupText(text, m_nLimit);
    if (limited == text) return;
    setPlainText(limited);
    moveCursor(QTextCursor::End);
  });
}

void GroupTextEdit::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  // The hover frame is painted by the parent dialog outside the edit's own area, so the parent has
  // to repaint.
  if (parentWidget()) parentWidget()->update();
  QPlainTextEdit::enterEvent(event);
}

void GroupTextEdit::leaveEvent(QEvent* event) {
  m_bHover = false;
  if (parentWidget()) parentWidget()->update();
  QPlainTextEdit::leaveEvent(event);
}

CExEdit* MakeGroupLineEdit(QWidget* parent, int limit) {
  auto* edit = new CExEdit(parent);
  edit->setFrame(false);
  edit->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  edit->setMaxLength(limit);
  // The edit's own cut at the limit can split a surrogate pair: its half goes too.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    // With a limit of 10, nine letters followed by an emoji of two units are cut to 10 units, the
    // last being half a character; dropping it leaves 9. The setText call comes back here once and
    // finds nothing more to cut.
    if (!text.isEmpty() && text.back().isHighSurrogate()) edit->setText(text.chopped(1));
  });
  return edit;
}

void SetFaceText(GroupDialogFace face, CExControl& element) {
  const QString text = FaceText(face, element.m_nID);
  // An element the face has no text for keeps the text it has.
  if (!text.isEmpty()) element.SetText(text);
}

// The text is looked up by the element's m_nID, not by its index, so the ids must be set before
// this call. The array must reach index last.
void ApplyFace(GroupDialogFace face, CExControl* elements, int first, int last) {
  for (int id = first; id <= last; ++id) {
    SetFaceText(face, elements[id]);
    elements[id].SetVisible(FaceShows(face, id));
  }
}

void SetRadioImage(CExControl& radio, const QImage* image) {
  radio.m_pImage = image;
  radio.m_nFrameCount = 4;
  radio.m_nFrameWidth = radio.m_nFrameHeight = 16;
  radio.m_nSrcX = radio.m_nSrcY = 0;
  radio.m_clrText = radio.m_clrHover = RGB(51, 51, 51);
}

// Sets all three, so the former choice is cleared: type 1 with first 10 checks element 11 and
// unchecks 10 and 12. A type above 2 leaves none checked.
void CheckValidationRadio(CExControl* elements, int first, std::uint16_t type) {
  for (int i = 0; i < 3; ++i)
    elements[first + i].SetCheckState(i == type ? 1 : 0);
}

void SetGroupPicture(CExDialog& dialog, CExControl& picture, CExControl& ring) {
  if (const QImage* frame = dialog.LoadSkinImage(QStringLiteral("V4_4_CircleBack_2.png")))
    ring.SetGdiObject(*frame);
  const QImage image(AppPaths::ProgramPath(QStringLiteral("skin/other/publicgroup.jpg")));
  // Without the file the picture element is left as it was; the ring has been set by then.
  if (image.isNull()) return;
  picture.m_bRound = true;
  picture.SetGdiObject(image.scaled(75, 75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void DrawGroupPicture(QPainter* dc, CExControl& picture, CExControl& ring) {
  if (picture.m_bVisible) picture.Draw(dc);
  if (ring.m_bVisible) ring.Draw(dc);
}

void DrawGroupDialogBackground(const CExDialog& dialog, QPainter* dc, const QImage* form) {
  DrawDialogForm(dialog, dc, form, false);
  // Both corner points are included: at a height of 300 the band fills rows 243 to 298 and leaves
  // row 299 to the border.
  dc->fillRect(
      QRect(QPoint(1, dialog.height() - 57), QPoint(dialog.width() - 2, dialog.height() - 2)),
      ColorFromRef(g_skinColors.qcolor[20]));
}

void DrawEditFrame(const CExDialog& dialog, QPainter* dc, const QWidget* edit, bool hot) {
  if (!edit->isVisible()) return;
  const COLORREF border = hot ? g_skinColors.qcolor[21] : g_skinColors.qcolor[8];
  dialog.DrawWindowBorder(edit, dc, 3, 3, 1, 1, border, RGB(255, 255, 255));
}

void OpenGroupDataWindow(const GroupDialogContext& context, const PublicGroupInfo& row,
                         std::int32_t ownId) {
  // A window already open for this server id is brought forward and keeps its contents; row is not
  // applied to it.
  if (GroupWindowMap::DataWindows().Raise(row.sid)) return;
  // The store is dereferenced and must not be null. The group and the member-only mode are set
  // before Create, and the window is entered in the map last, so that the next call finds it.
  auto* window = new CEditGroupDlg(*context.store, context.groups, context.host);
  window->SetGroup(row.id, row.sid, row.master, row.name, row.synopsis);
  const bool master = static_cast<std::int32_t>(row.master) == ownId;
  window->SetMemberOnly(!master && !IsIdInList(ownId, row.admin));
  window->Create();
  GroupWindowMap::DataWindows().Enter(row.sid, window);
}
