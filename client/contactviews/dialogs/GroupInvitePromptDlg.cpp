/*
 * A prompt without parent that shows one wrapped message and offers to add members to the new
 * group. The constructor builds the message, OnInitDialog places the elements and wraps the text,
 * and DrawDialog paints the stored lines. Clicks and keys end in the same two methods:
 * CloseAndDelete, or AddMembers, which runs the callback and then closes as well.
 */
#include "contactviews/dialogs/GroupInvitePromptDlg.h"

#include <QIcon>
#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "GroupDialogForms.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/dialogs/GroupPromptLayout.h"

namespace {

constexpr GroupDialogFace kFace = GroupDialogFace::CreatedPrompt;

// The message box's picture strip, loaded once and shared by every prompt.
const QImage& PromptIcons() {
  // Read on the first call and kept until the program ends. If that read fails, the image stays
  // null and DrawDialog leaves the icon out.
  static const QImage icons(AppPaths::ProgramPath(QStringLiteral("skin/kiv_msgbox.png")));
  return icons;
}

// Used both for wrapping and for drawing, so the line widths measured in OnInitDialog fit what is
// painted.
QFont PromptFont() {
  return MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

}  // namespace

// The message is complete before the window is created, so Message() can be read at once; Lines()
// is empty until OnInitDialog has run.
CGroupInvitePromptDlg::CGroupInvitePromptDlg(std::int32_t localId, const QString& groupName,
                                             std::function<void(std::int32_t)> addMembers)
    : CExDialog(nullptr), m_nGroupId(localId), m_addMembers(std::move(addMembers)) {
  setAttribute(Qt::WA_DeleteOnClose);
  m_strMessage = QString::fromUtf16(GroupDialogFormOf(kFace).message).arg(groupName);
}

CGroupInvitePromptDlg::~CGroupInvitePromptDlg() = default;

bool CGroupInvitePromptDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(GroupDialogFormOf(kFace).size);
  for (int id : {kTitle, kClose, kDone, kAddMembers}) {
    CExControl& element = m_elements[id];
    element.m_nKind = id == kTitle ? CExControl::kLabel : CExControl::kPushButton;
    // The id must be set before SetFaceText, which looks the text up by it.
    element.m_nID = id;
    AddControl(id, &element);
    SetFaceText(kFace, element);
  }
  m_elements[kTitle].SetText(QString::fromUtf16(GroupDialogFormOf(kFace).heading));
  setWindowTitle(m_strMessage);
  LoadSkin();
  const int w = width();
  const int h = height();
  m_elements[kTitle].MoveTo(QRect(20, 15, w - 60, 15));
  m_elements[kClose].MoveTo(QRect(w - 40, 0, 0, 0));
  // With w = 400 the two buttons cover 222 to 295 and 306 to 379: 10 pixels between them and 20 to
  // the right edge. Starting at h - 42 with a height of 27, they have 15 pixels above and below
  // within the bottom band of 57.
  m_elements[kAddMembers].MoveTo(QRect(w - 178, h - 42, 74, 27));
  m_elements[kDone].MoveTo(QRect(w - 94, h - 42, 74, 27));

  const QImage check(AppPaths::ProgramPath(QStringLiteral("skin/other/check.jpg")));
  if (!check.isNull()) {
    QIcon icon;
    // Two sizes are prepared from the one picture; without the file the window keeps its default
    // icon.
    for (int size : {16, 32})
      icon.addPixmap(QPixmap::fromImage(
          check.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setWindowIcon(icon);
  }
  // Wrapped once, as neither the message nor the fixed width changes afterwards.
  m_lines = WrapPromptText(m_strMessage, QFontMetrics(PromptFont()));
  return true;
}

void CGroupInvitePromptDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kDone], buttons);
  SetPushButtonImage(m_elements[kAddMembers], buttons);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  update();
}

void CGroupInvitePromptDlg::DrawDialog(QPainter* dc) {
  // The background goes first, since it would cover the elements, the icon and the text.
  DrawGroupDialogBackground(*this, dc, m_pBackground);
  DrawControls(dc);
  const QImage& icons = PromptIcons();
  // The source starts at 132 = 3 x 44, the fourth 44-pixel picture of the strip.
  if (!icons.isNull()) dc->drawImage(QRect(30, 58, 44, 44), icons, QRect(132, 0, 44, 44));
  const QFont font = PromptFont();
  const QFontMetrics metrics(font);
  dc->setFont(font);
  dc->setPen(ColorFromRef(g_skinColors.qcolor[10]));
  const std::vector<QRect> rects = PromptLineRects(static_cast<int>(m_lines.size()), width());
  // Runs over the rectangles and indexes m_lines with the same i, so PromptLineRects must not
  // return more rectangles than there are lines. A line still wider than its rectangle is elided.
  for (std::size_t i = 0; i < rects.size(); ++i) {
    dc->drawText(rects[i], Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 metrics.elidedText(m_lines[i], Qt::ElideRight, rects[i].width()));
  }
}

bool CGroupInvitePromptDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kDone:
      CloseAndDelete();
      break;
    case kAddMembers:
      AddMembers();
      break;
    default:
      break;
  }
  return true;
}

// The prompt disappears before the callback runs, so it does not stand beside whatever that opens.
// Deletion is requested only after the callback returns, because the function object being run is
// a member of this prompt. With an empty callback this is a plain close.
void CGroupInvitePromptDlg::AddMembers() {
  hide();
  if (m_addMembers) m_addMembers(m_nGroupId);
  CloseAndDelete();
}

// Reached from click and key handling of this same object, so deleting at once would pull it from
// under its caller; deleteLater waits for the event loop. Calling it twice does no harm.
void CGroupInvitePromptDlg::CloseAndDelete() {
  hide();
  deleteLater();
}

bool CGroupInvitePromptDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  // The elements get the input first, then the dialog keys. The order of the two functions
  // matters: the first is for Escape, the second for Enter.
  if (TakeDialogKey(msg, {[this] { CloseAndDelete(); }, [this] { AddMembers(); }})) return true;
  return CExDialog::PreTranslateMessage(msg);
}
