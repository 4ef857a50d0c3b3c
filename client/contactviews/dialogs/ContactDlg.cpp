/*
 * Runs the friend dialogs (verification, incoming request, deletion and plain messages), whose
 * texts, size and buttons come from the model's ContactDlgType entry. The dialog builds and paints
 * the controls and hands button presses to CContactDlgModel, whose outcome Finish and CloseWith
 * carry out. A modal dialog lives on the stack of OpenContactDialog, while modeless dialogs and
 * tray pop-ups delete themselves after closing. A tray pop-up also has a clock whose ticks place
 * it, slide it in and ask the model when to repaint or close.
 */
#include "contactviews/dialogs/ContactDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

#include "AnimateWindow.h"
#include "AppPaths.h"
#include "AvatarCache.h"
#include "BCMenu.h"
#include "Colorref.h"
#include "ContactDirectory.h"
#include "ContactInfo.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "RoundPicture.h"
#include "SkinFiles.h"
#include "TextColours.h"
#include "contactviews/dialogs/PopupClock.h"
#include "contactviews/panes/ContactPaneHost.h"

namespace {

const QString kFace = QStringLiteral("宋体");
constexpr int kTickMs = 500;
constexpr int kSlideMs = 1000;
constexpr int kSeparatorY = 93;
constexpr int kButtonBar = 55;  // the height of the form's button bar
constexpr int kAvatarSize = 32;
constexpr int kCheckWidth = 16;
constexpr int kMenuOffset = 49;

}  // namespace

// The open type 10 dialogs by friend id. The pointers do not own the dialogs and turn null when
// one is destroyed; CloseWith removes the entry.
std::map<std::int32_t, QPointer<CContactDlg>>& AddContactDialogs() {
  static std::map<std::int32_t, QPointer<CContactDlg>> dialogs;
  return dialogs;
}

CContactDlg::CContactDlg(std::int32_t friendId, int type, std::uint32_t requestId, int style,
                         const QString& text, ContactPaneHost* host, QWidget* parent)
    : CExDialog(parent),
      m_model(friendId, type, requestId, style),
      m_text(text),
      m_host(host),
      m_clock(std::make_unique<QtPopupClock>()) {
  if (style == CContactDlgModel::kTrayPopup) {
    // A tool window that stays on top, so that the pop-up is not covered by ordinary windows.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
  }
}

CContactDlg::~CContactDlg() {
  // The tick callback captures this object, so the clock must be silent before the members go.
  StopClock();
}

void CContactDlg::StopClock() {
  if (!m_clock) return;
  m_clock->Stop();
  // The slide animation runs on its own frame timer and has to be stopped separately from the
  // ticks.
  m_clock->Frames().Stop();
}

// Takes ownership and destroys the former clock. Call it before the dialog is initialised, since
// OnInitDialog starts whichever clock is set then.
void CContactDlg::SetPopupClock(std::unique_ptr<PopupClock> clock) {
  m_clock = std::move(clock);
}

// The order matters: the layout reads the window size set here and the edit made by
// CreateElements, and LoadSkin measures the accept button's text, which must already be set.
bool CContactDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const ContactDlgType& entry = m_model.Entry();
  setWindowTitle(entry.title);
  setFixedSize(entry.size);
  CreateElements();
  LoadSkin();
  LayoutElements();
  if (m_model.Style() == CContactDlgModel::kTrayPopup)
    m_clock->Start(kTickMs, [this] { OnPopupTick(); });
  m_model.ReportVerificationRead();
  if (entry.verification) m_edit->setFocus();
  return false;
}

// Every element is registered whatever the type; the entry then decides which are visible. Code
// elsewhere can therefore touch any element, but m_edit exists only for verification entries.
void CContactDlg::CreateElements() {
  const ContactDlgType& entry = m_model.Entry();
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(m_model.FriendId(), info, true);
  m_avatar = AvatarCache::Instance().PictureOrBuiltIn(info.m_nId, info.m_nAvatar);

  struct Plan {
    int id;
    int kind;
    QString text;
  };
  const QString label =
      entry.verification ? QStringLiteral("请输入验证信息(选填)：") : QStringLiteral("附加信息：");
  // For entries with a request text the message element shows the text passed to the constructor,
  // otherwise the entry's fixed message.
  const Plan plans[] = {
      {kContactClose, CExControl::kPushButton, {}},
      {kContactTitle, CExControl::kLabel, entry.title},
      {kContactAvatar, CExControl::kPicture, {}},
      {kContactName, CExControl::kLink, info.m_strName},
      {kContactAccount, CExControl::kLabel, info.m_strAccount},
      {kContactLabel, CExControl::kLabel, label},
      {kContactMessage, CExControl::kLabel, entry.requestText ? m_text : entry.message},
      {kContactFirst, CExControl::kPushButton, entry.firstButton},
      {kContactSecond, CExControl::kPushButton, entry.secondButton},
      {kContactSettings, CExControl::kLink, QStringLiteral("好友验证设置")},
      {kContactCheck, CExControl::kCheckBox, QStringLiteral("将我从他的列表中删除")},
      {kContactAccept, CExControl::kPushButton, QStringLiteral("同意并添加为好友")},
      {kContactMinimize, CExControl::kPushButton, {}},
  };
  for (const Plan& plan : plans) {
    CExControl& element = m_elements[plan.id];
    element.m_nKind = plan.kind;
    element.m_nID = plan.id;
    element.m_strText = plan.text;
    element.SetFont(12, 400, false, kFace);
    AddControl(plan.id, &element);
  }
  m_elements[kContactMessage].m_bMultiLine = true;
  m_elements[kContactMessage].m_bWrapText = true;
  // The box starts ticked, so the user has to clear it to decline.
  m_elements[kContactCheck].SetCheckState(1);
  // The picture is drawn round by the dialog and takes clicks inside its circle.
  m_elements[kContactAvatar].m_bHandCursor = true;
  m_elements[kContactAvatar].m_bRound = true;
  for (int id : {kContactName, kContactSettings})
    m_elements[id].m_bHandCursor = true;

  // The minimize button depends on the dialog's style and not on the entry: only a modeless dialog
  // shows it.
  for (auto& [id, element] : m_elements) {
    const bool shown =
        id == kContactMinimize ? m_model.Style() == CContactDlgModel::kModeless : entry.Shows(id);
    element.SetVisible(shown);
  }

  if (entry.verification) {
    m_edit = new QPlainTextEdit(this);
    m_edit->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the buttons instead of being typed into the text.
    m_edit->setTabChangesFocus(true);
    QObject::connect(m_edit, &QPlainTextEdit::textChanged, m_edit,
                     [this] { LimitVerificationText(); });
    AddTabStopWindow(m_edit);
  }
  for (int id : {kContactFirst, kContactSecond, kContactAccept}) {
    // Needs the visibility set above; hidden buttons must not become tab stops.
    if (!m_elements[id].m_bVisible) continue;
    m_elements[id].m_nFocusStyle = 2;
    AddTabStopControl(&m_elements[id]);
  }
  BuildTabOrder();
}

// Runs after each change of the edit, so pasted text is cut as well as typed text. The length
// counts UTF-16 units, not visible characters.
void CContactDlg::LimitVerificationText() {
  const QString text = m_edit->toPlainText();
  if (text.size() <= kVerificationLimit) return;
  // Keep the first 64 characters without splitting a surrogate pair.
  int keep = kVerificationLimit;
  // Unit 63 is the last one kept. If it is the first half of a pair, as with an emoji at units 63
  // and 64, only 63 units stay.
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  // Without the blocker, setPlainText would emit textChanged and call this method again from
  // within itself.
  const QSignalBlocker blocker(m_edit);
  m_edit->setPlainText(text.left(keep));
  QTextCursor cursor = m_edit->textCursor();
  // Replacing the text puts the cursor at the start, so it is moved back to the end, where typing
  // goes on.
  cursor.movePosition(QTextCursor::End);
  m_edit->setTextCursor(cursor);
}

void CContactDlg::LayoutElements() {
  const ContactDlgType& entry = m_model.Entry();
  const int w = width();
  const int h = height();
  const bool deletion = entry.checkBox;
  // The header: the friend below the title band (in the deletion, under its question).
  const int headerY = deletion ? 80 : 57;
  m_elements[kContactClose].MoveTo(QRect(w - 40, 0, 0, 0));
  m_elements[kContactMinimize].MoveTo(QRect(w - 80, 0, 0, 0));
  m_elements[kContactTitle].MoveTo(QRect(15, 15, w - 60, 16));
  m_elements[kContactAvatar].MoveTo(QRect(15, headerY, kAvatarSize, kAvatarSize));
  m_elements[kContactName].MoveTo(QRect(15 + kAvatarSize + 10, headerY, w - 90, 16));
  m_elements[kContactAccount].MoveTo(QRect(15 + kAvatarSize + 10, headerY + 17, w - 90, 16));

  // The body starts at 100, seven pixels below the separator line.
  const int bodyY = kSeparatorY + 7;
  const int buttonY = h - 42;
  if (deletion) {
    m_elements[kContactMessage].MoveTo(QRect(15, 62, w - 30, 18));
    m_elements[kContactCheck].MoveTo(QRect(15, headerY + kAvatarSize + 4, w - 30, 16));
  } else if (entry.requestText) {
    m_elements[kContactLabel].MoveTo(QRect(15, bodyY, 70, 16));
    m_elements[kContactMessage].MoveTo(QRect(80, bodyY, w - 95, h - kButtonBar - bodyY));
  } else if (entry.verification) {
    m_elements[kContactLabel].MoveTo(QRect(15, bodyY, w - 30, 16));
    // The edit ends 20 pixels above the buttons. With a height of 250 the buttons start at 208,
    // and the edit runs from 122 for 66 pixels to 188.
    m_edit->setGeometry(19, bodyY + 22, w - 38, buttonY - bodyY - 42);
  } else {
    // The message ends where the button bar of the form starts (DrawDialogForm), so that no
    // line of it is drawn on the bar.
    const int bottom =
        entry.firstButton.isEmpty() && entry.secondButton.isEmpty() ? h - 8 : h - kButtonBar;
    // The height makes up for the raised top, so the label ends exactly at bottom. With h = 200
    // and a button bar, bottom is 145 and the label runs from 96 for 49 pixels.
    m_elements[kContactMessage].MoveTo(QRect(37, bodyY - 4, w - 52, bottom - bodyY + 4));
  }
  // The first button ends at w - 104 and the second starts at w - 94, a gap of 10. The accept
  // button also ends at w - 104, so an entry that showed it together with the first button would
  // overlap the two.
  m_elements[kContactFirst].MoveTo(QRect(w - 178, buttonY, 74, 27));
  m_elements[kContactSecond].MoveTo(QRect(w - 94, buttonY, 74, 27));
  m_elements[kContactAccept].MoveTo(QRect(w - 94 - 150, buttonY, 140, 27));
  m_elements[kContactSettings].MoveTo(QRect(15, buttonY + 6, 100, 16));
}

void CContactDlg::LoadSkin() {
  m_pBkBitmap = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  SetCaptionCloseImage(m_elements[kContactClose], caption);
  CExControl& minimize = m_elements[kContactMinimize];
  SetCaptionCloseImage(minimize, caption);
  // The minimize button shares the close button's image but takes its picture from the top row, so
  // this must follow SetCaptionCloseImage.
  minimize.m_nSrcY = 0;
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kContactFirst, kContactSecond})
    SetPushButtonImage(m_elements[id], buttons);
  CExControl& accept = m_elements[kContactAccept];
  SetPushButtonImage(accept, LoadSkinImage(QStringLiteral("btn_friend.png")));
  accept.m_nFrameCount = 3;
  if (accept.m_pImage) accept.m_nFrameWidth = accept.m_pImage->width() / 3;
  accept.m_clrText = accept.m_clrHover = RGB(255, 255, 255);
  // The text centred left of the drop part (the offset places the text's left edge from
  // the button's middle).
  QFont face(kFace);
  face.setPixelSize(12);
  // Half of text plus arrow, to the left of the middle. If the text were 100 wide and the arrow
  // part 20, the offset would be -60: in the 140 wide button the text then runs from 10 to 110,
  // centred in the 120 pixels before the arrow.
  accept.m_nTextDX =
      -(QFontMetrics(face).horizontalAdvance(accept.m_strText) + kAcceptArrowWidth) / 2;
  CExControl& check = m_elements[kContactCheck];
  check.m_pImage = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  check.m_nFrameCount = 4;
  check.m_nFrameWidth = check.m_nFrameHeight = kCheckWidth;
  check.m_clrText = check.m_clrHover = g_skinColors.qcolor[10];
  // Loaded once and shared by all dialogs; being static it outlives them, so the plain pointer
  // stays valid.
  static const QImage statusIcons(AppPaths::ProgramPath(QStringLiteral("skin/kiv_menu.png")));
  m_pStatusIcons = &statusIcons;

  const COLORREF text = g_skinColors.qcolor[10];
  m_elements[kContactTitle].m_clrText = m_elements[kContactTitle].m_clrHover =
      g_skinColors.qcolor[5];
  for (int id : {kContactMessage, kContactLabel})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = text;
  if (m_model.Entry().requestText) {
    m_elements[kContactLabel].m_clrText = m_elements[kContactLabel].m_clrHover =
        kSecondaryTextColor;
  }
  m_elements[kContactAccount].m_clrText = m_elements[kContactAccount].m_clrHover =
      kSecondaryTextColor;
  // The links take the skin's link colours.
  for (int id : {kContactName, kContactSettings}) {
    m_elements[id].m_clrText = g_skinColors.qcolor[17];
    m_elements[id].m_clrHover = g_skinColors.qcolor[18];
  }
  update();
}

void CContactDlg::DrawDialog(QPainter* dc) {
  const ContactDlgType& entry = m_model.Entry();
  const int w = width();
  const int h = height();
  dc->fillRect(rect(), Qt::white);
  const bool buttons = !entry.firstButton.isEmpty() || !entry.secondButton.isEmpty();
  DrawDialogForm(*this, dc, m_pBkBitmap, buttons);
  dc->setPen(ColorFromRef(g_skinColors.qcolor[8]));
  dc->drawRect(0, 0, w - 1, h - 1);
  // The deletion has no separator: its header starts at 80 and the avatar reaches 112, so a line
  // at 93 would run through it.
  if (!entry.checkBox) {
    dc->fillRect(QRect(15, kSeparatorY, w - 19 - 15, 1), ColorFromRef(g_skinColors.qcolor[8]));
  }
  // A negative value means no icon; otherwise it is the left edge of a 16 by 16 cell at height 48
  // in the icon image.
  if (entry.statusIcon >= 0 && m_pStatusIcons && !m_pStatusIcons->isNull()) {
    dc->drawImage(QPoint(15, kSeparatorY), *m_pStatusIcons, QRect(entry.statusIcon, 48, 16, 16));
  }
  if (entry.verification && m_edit) {
    const COLORREF border = g_skinColors.qcolor[8];
    DrawWindowBorder(m_edit, dc, 4, 4, 4, 4, border, RGB(255, 255, 255));
  }
  DrawControls(dc);
  const CExControl& avatar = m_elements[kContactAvatar];
  // Drawn after DrawControls, so that the round picture lies on top.
  if (avatar.m_bVisible) DrawRoundPicture(dc, avatar.ClientRect(), m_avatar);
}

bool CContactDlg::OnControlClick(int id) {
  const ContactDlgType& entry = m_model.Entry();
  switch (id) {
    case kContactClose:
      CloseWith(IDCANCEL);
      break;
    case kContactAvatar:
    case kContactName:
      if (m_host) m_host->ShowContactCard(m_model.FriendId());
      break;
    case kContactFirst:
    case kContactSecond: {
      // The entry is tested first because m_edit is null for all other types.
      const QString text = entry.verification ? m_edit->toPlainText() : QString();
      Finish(m_model.PressButton(id, text, m_elements[kContactCheck].m_nCheck != 0));
      break;
    }
    case kContactSettings:
      if (m_host) m_host->OpenFriendValidationSetup();
      break;
    case kContactAccept:
      OnAcceptButton();
      break;
    case kContactMinimize:
      showMinimized();
      break;
    default:
      break;
  }
  return true;
}

// The button has two parts: its main area accepts and adds the friend at once, the arrow at its
// right end opens a menu. The click handler gets only an id, so the part is found from the mouse
// position kept by PreTranslateMessage.
void CContactDlg::OnAcceptButton() {
  const CExControl& accept = m_elements[kContactAccept];
  const QPoint cursor = mapFromGlobal(m_lastClick);
  // The arrow part includes its left edge and excludes the right one. For a button at 100 with
  // width 140, positions from 240 minus the arrow width up to 239 count.
  const bool onArrow = cursor.x() >= accept.m_nX + accept.m_nWidth - kAcceptArrowWidth &&
                       cursor.x() < accept.m_nX + accept.m_nWidth;
  if (!onArrow) {
    OnAcceptCommand(kAcceptAndAdd);
    return;
  }
  const QPoint at =
      mapToGlobal(QPoint(std::max(0, accept.m_nX + kMenuOffset), accept.m_nY + accept.m_nHeight));
  int command = 0;
  // When set, this callback takes the menu's place and returns the chosen command.
  if (m_chooseMenu) {
    command = m_chooseMenu(at);
  } else {
    BCMenu menu(this);
    menu.AppendODMenu(QStringLiteral("同意"), 0, kAcceptOnly);
    menu.AppendODMenu(QStringLiteral("拒绝"), 0, kRefuse);
    if (QAction* chosen = menu.exec(at)) command = chosen->data().toInt();
  }
  // Zero means that the menu was dismissed; the dialog then stays open.
  if (command != 0) OnAcceptCommand(command);
}

bool CContactDlg::OnAcceptCommand(int command) {
  // When the model does not take the command, the dialog stays open and the caller gets false.
  if (!m_model.AcceptCommand(command)) return false;
  CloseWith(IDCANCEL);
  return true;
}

void CContactDlg::Finish(CContactDlgModel::Outcome outcome) {
  // The chat opens before the dialog closes; without a host only the closing takes place.
  if (outcome.openChat && m_host) m_host->OpenChatWindow(m_model.FriendId(), false);
  CloseWith(outcome.close == CContactDlgModel::Close::Done ? IDOK : IDCANCEL);
}

// Buttons, keys, ticks and the window's close event all end here, so the flag lets only the first
// call through and the map, the result and the deletion are handled once.
void CContactDlg::CloseWith(INT_PTR result) {
  if (m_closed) return;
  m_closed = true;
  StopClock();
  // Removed at once rather than on destruction, which comes later, so that a new request for this
  // friend opens a new dialog instead of finding the closing one.
  if (m_model.Type() == 10) AddContactDialogs().erase(m_model.FriendId());
  EndDialogEx(result);
  // A modal dialog is a local variable of OpenContactDialog and must not be deleted here.
  if (m_model.Style() != CContactDlgModel::kModal) deleteLater();
}

void CContactDlg::OnPopupTick() {
  if (!m_placed) {
    m_placed = true;
    // Into the work area's bottom-right corner, rising from its bottom edge for a second.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // QRect::right() is the last pixel inside, hence the + 1. For an area from 0 to 1919 and a
      // width of 300, x is 1620 and the last column is 1919.
      move(area.right() - width() + 1, area.bottom() - height() + 1);
    }
    AnimateWindow(this, kSlideMs, AW_SLIDE | AW_VER_NEGATIVE, m_clock->Frames());
  }
  // The first tick gets here too. The model is told whether the cursor is over the pop-up and
  // decides what happens next.
  const bool inside = rect().contains(mapFromGlobal(m_clock->CursorPos()));
  switch (m_model.PopupTick(inside)) {
    case CContactDlgModel::Tick::Repaint:
      update();
      break;
    case CContactDlgModel::Tick::Close:
      CloseWith(IDCANCEL);
      break;
    case CContactDlgModel::Tick::None:
      break;
  }
}

bool CContactDlg::PreTranslateMessage(const InputMessage& msg) {
  // Recorded before the message is routed, because routing can trigger the click that
  // OnAcceptButton judges by this position.
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP) m_lastClick = msg.pt;
  if (RouteInputToControls(msg)) return true;
  // Enter outside the edit does nothing.
  DialogKeyActions keys{[this] { CloseWith(IDCANCEL); }, nullptr};
  if (!(m_edit && m_edit->hasFocus())) keys.enter = [] {};
  if (TakeDialogKey(msg, keys)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CContactDlg::closeEvent(QCloseEvent* event) {
  // Qt must not close the window on its own; CloseWith stops the clock, clears the map entry and
  // sets the result.
  event->ignore();
  CloseWith(IDCANCEL);
}

// The type can override the style: type 10 always opens modeless and without a parent, type 51
// always modal. Only a modal dialog returns a real result; the others return 0 while the dialog is
// still open.
INT_PTR OpenContactDialog(std::int32_t friendId, int type, std::uint32_t requestId,
                          const QString& text, int style, QWidget* parent, ContactPaneHost* host) {
  if (type == 10) {
    auto& open = AddContactDialogs();
    if (const auto found = open.find(friendId); found != open.end()) {
      if (CContactDlg* dialog = found->second) {
        // showNormal also brings back a minimized dialog, which raise alone would not do.
        dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
      }
      return 0;
    }
    auto* dialog = new CContactDlg(friendId, type, requestId, CContactDlgModel::kModeless, text,
                                   host, nullptr);
    open[friendId] = dialog;
    dialog->Create();
    return 0;
  }
  if (type == 51) style = CContactDlgModel::kModal;
  if (style == CContactDlgModel::kModal) {
    CContactDlg dialog(friendId, type, requestId, style, text, host, parent);
    return dialog.DoModal();
  }
  // Only a tray pop-up takes the parent; a plain modeless dialog stands on its own.
  auto* dialog = new CContactDlg(friendId, type, requestId, style, text, host,
                                 style == CContactDlgModel::kTrayPopup ? parent : nullptr);
  dialog->Create();
  // A pop-up shows when its first tick has moved it into the corner.
  if (style == CContactDlgModel::kTrayPopup) dialog->hide();
  return 0;
}
