/*
 * Runs one dialog in three modes: composing a broadcast, showing a received one, and offering to
 * resend a failed one. The creator sets the fields, then the first OpenWindow leads to
 * OnInitDialog, which builds the controls, picks the mode and checks the send permission. The
 * action button goes through SendBroadcast, which resends, turns a received broadcast into a reply
 * draft, or sends the draft. Buttons and labels are drawn elements placed by LayoutControls, while
 * the texts sit in child edits. The close buttons, Escape and a finished send all end in
 * CloseWindow.
 */
#include "RadioMsgDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

#include "BroadcastHost.h"
#include "BroadcastSending.h"
#include "Colorref.h"
#include "RichEditEx.h"
#include "SkinDraw.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "TextLists.h"
#include "TimeTexts.h"

namespace {

const QColor kNoticeOrange(255, 102, 0);
const QColor kQuoteGrey(128, 128, 128);
const QColor kReadOnlyText(153, 153, 153);
const QColor kEditFrame(121, 123, 120);
constexpr int kInputTwips = 200;
const QString kInputFace = QStringLiteral("宋体");

// CreateControls registers the elements from rows of this type, so a new button or label needs a
// row in the table.
struct ElementLook {
  int id;
  CExControl::Kind kind;
  const char16_t* text;
  const char16_t* tip;
};
constexpr ElementLook kLooks[] = {
    {CRadioMsgDlg::kMinimize, CExControl::kPushButton, u"", u""},
    {CRadioMsgDlg::kMaximize, CExControl::kPushButton, u"", u""},
    {CRadioMsgDlg::kCloseTitle, CExControl::kPushButton, u"", u""},
    {CRadioMsgDlg::kClose, CExControl::kPushButton, u"关闭(&C)", u""},
    {CRadioMsgDlg::kAdd, CExControl::kPushButton, u"添加(&A)", u""},
    {CRadioMsgDlg::kAction, CExControl::kPushButton, u"发送(&S)", u""},
    {CRadioMsgDlg::kFont, CExControl::kPushButton, u"", u"字体"},
    {CRadioMsgDlg::kBold, CExControl::kPushButton, u"", u"粗体"},
    {CRadioMsgDlg::kItalic, CExControl::kPushButton, u"", u"斜体"},
    {CRadioMsgDlg::kUnderline, CExControl::kPushButton, u"", u"下划线"},
    {CRadioMsgDlg::kColour, CExControl::kPushButton, u"", u"字体颜色"},
    {CRadioMsgDlg::kTitle, CExControl::kLabel, u"广播消息", u""},
    {CRadioMsgDlg::kSenderLabel, CExControl::kLabel, u"发送者：", u""},
    {CRadioMsgDlg::kReceiversLabel, CExControl::kLabel, u"接收者：", u""},
    {CRadioMsgDlg::kTimeLabel, CExControl::kLabel, u"发送时间：", u""},
};

// The source rows of the title-bar buttons (40-pixel frames of "V4_4_Btn_1.png") and the
// toolbar (25-pixel frames of "V4_4_Btn3.png") in their pictures.
struct Picture {
  int id;
  int frame;
  int srcY;
};
constexpr Picture kPictures[] = {
    {CRadioMsgDlg::kMinimize, 40, 0},    {CRadioMsgDlg::kMaximize, 40, 40},
    {CRadioMsgDlg::kCloseTitle, 40, 80}, {CRadioMsgDlg::kFont, 25, 325},
    {CRadioMsgDlg::kBold, 25, 200},      {CRadioMsgDlg::kItalic, 25, 225},
    {CRadioMsgDlg::kUnderline, 25, 250}, {CRadioMsgDlg::kColour, 25, 275},
};

QLineEdit* MakeReadOnlyEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setFrame(false);
  // With click focus the user can still select and copy the text, while Tab skips the field.
  edit->setFocusPolicy(Qt::ClickFocus);
  return edit;
}

}  // namespace

CRadioMsgDlg::CRadioMsgDlg(BroadcastHost& host) : CTenSileDialog(nullptr), m_host(host) {
  setWindowFlag(Qt::Window);
  // CloseWindow deletes the dialog through deleteLater, so Qt must not delete it on close as well.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CRadioMsgDlg::~CRadioMsgDlg() = default;

bool CRadioMsgDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  resize(kLeastSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect place(QPoint(), kLeastSize);
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
  m_rcRestore = geometry();
  setWindowTitle(QStringLiteral("广播消息"));
  m_pEdit = new CRichEditEx(this);
  m_pEdit->setFrameShape(QFrame::NoFrame);
  m_pSender = MakeReadOnlyEdit(this);
  m_pTime = MakeReadOnlyEdit(this);
  m_pReceivers = MakeReadOnlyEdit(this);
  CreateControls();
  LoadSkin();
  SetMaximizeFrame();
  m_pEdit->SetTextFont(kInputFace, kInputTwips, m_clrText);
  // Copied after SetTextFont, so that it starts from the default face, size and colour. MakeReply
  // takes its typing format from here.
  m_cfInput = m_pEdit->m_charFormat;
  m_bInit = true;
  LayoutControls();
  // m_bResend is tested first, because a failed broadcast arrives with m_bShowRecv set as well.
  if (m_bResend)
    ShowResend();
  else if (m_bShowRecv)
    ShowReceived();
  else
    ShowCompose();
  // The edits are filled after the mode step, which sets m_strTime and, when composing or
  // resending, the receivers' names.
  m_pTime->setText(m_strTime);
  m_pSender->setText(m_strSender);
  m_pReceivers->setText(m_strRecvNames);
  if (m_host.SendingDisabled()) {
    ElementAt(kAction).SetVisible(false);
    ElementAt(kAdd).SetVisible(false);
    m_bCanSend = false;
  } else {
    // Passing false can hide the action button but not show it, so a button that ShowReceived hid
    // stays hidden.
    CheckPermission(false);
  }
  // From here on OpenWindow no longer builds the dialog, and activating the window reports the
  // broadcast as read.
  m_bCreated = true;
  if (!m_bResend) m_pEdit->setFocus();
  return true;
}

void CRadioMsgDlg::CreateControls() {
  for (const ElementLook& look : kLooks) {
    CExControl& element = ElementAt(look.id);
    element.m_nID = look.id;
    element.m_nKind = look.kind;
    element.m_strText = QString::fromUtf16(look.text);
    element.SetTipText(QString::fromUtf16(look.tip));
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    AddControl(look.id, &element);
  }
  for (int id : {kClose, kAdd, kAction})
    ElementAt(id).m_bAlignCenter = true;
  // The keys match the letters marked with & in the captions. A caption with another letter needs
  // its key moved too, as SetActionCaption does.
  m_mapAccel[Qt::Key_A] = &ElementAt(kAdd);
  m_mapAccel[Qt::Key_C] = &ElementAt(kClose);
  m_mapAccel[Qt::Key_S] = &ElementAt(kAction);
}

void CRadioMsgDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  // Each picture is loaded once: loading a name again replaces the earlier image.
  const QImage* titleButtons = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  const QImage* toolbar = LoadSkinImage(QStringLiteral("V4_4_Btn3.png"));
  for (const Picture& picture : kPictures) {
    CExControl& element = ElementAt(picture.id);
    // The frame size also selects the picture: 40 means the title buttons with 3 frames, 25 the
    // toolbar with 4.
    element.m_pImage = picture.frame == 40 ? titleButtons : toolbar;
    element.m_nFrameWidth = element.m_nFrameHeight = picture.frame;
    element.m_nFrameCount = picture.frame == 40 ? 3 : 4;
    element.m_nSrcY = picture.srcY;
  }
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kClose, kAdd, kAction}) {
    CExControl& element = ElementAt(id);
    element.SetImage(button, 4);
    element.m_clrText = element.m_clrHover = g_skinColors.qcolor[9];
  }
  CExControl& title = ElementAt(kTitle);
  title.m_clrText = title.m_clrHover = g_skinColors.qcolor[5];
  for (int id : {kSenderLabel, kReceiversLabel, kTimeLabel})
    ElementAt(id).m_clrText = RGB(0, 0, 0);
  m_clrStrip = ColorFromRef(GetSkinColorValue(
      QStringLiteral("q-radiomsgdlg"), QStringLiteral("clr1"), QStringLiteral("201,228,255")));
  m_clrFrame = ColorFromRef(GetSkinColorValue(
      QStringLiteral("q-radiomsgdlg"), QStringLiteral("clr2"), QStringLiteral("106,185,251")));
  CSkinScrollWnd::SkinWindow(m_pEditFrame, m_pEdit,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  const QColor back = ColorFromRef(g_skinColors.qcolor[19]);
  for (QLineEdit* edit : {m_pSender, m_pTime, m_pReceivers}) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Text, kReadOnlyText);
    edit->setPalette(palette);
  }
  update();
}

void CRadioMsgDlg::LayoutControls() {
  // The first resize in OnInitDialog can arrive before the edits exist, so nothing is placed until
  // m_bInit is set.
  if (!m_bInit) return;
  const int w = width(), h = height();
  ElementAt(kCloseTitle).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kMaximize).MoveTo(QRect(w - 80, 0, 40, 40));
  ElementAt(kMinimize).MoveTo(QRect(w - 120, 0, 40, 40));
  ElementAt(kTitle).MoveTo(QRect(20, 15, 160, 15));
  ElementAt(kSenderLabel).MoveTo(QRect(20, 62, 60, 16));
  // The row is split at half the width. At width 500 the sender edit spans x 77 to 234, the time
  // label starts at 250 and the time edit spans 319 to 479.
  m_pSender->setGeometry(77, 63, w / 2 - 93, 18);
  ElementAt(kTimeLabel).MoveTo(QRect(w / 2, 62, 60, 16));
  m_pTime->setGeometry(w / 2 + 69, 63, w / 2 - 90, 18);
  ElementAt(kReceiversLabel).MoveTo(QRect(20, 99, 60, 16));
  m_pReceivers->setGeometry(77, 100, w - 178, 18);
  ElementAt(kAdd).MoveTo(QRect(w - 85, 94, 65, 25));
  int x = 22;
  // The loop relies on the toolbar ids being consecutive from kFont to kColour. Buttons 25 wide at
  // a step of 27 leave gaps of 2 pixels: x is 22, 49, 76 and so on.
  for (int id = kFont; id <= kColour; ++id, x += 27)
    ElementAt(id).MoveTo(QRect(x, 144, 25, 25));
  // The text box leaves 70 pixels below it. At height 400 it is 153 high and ends at 330, above
  // the bottom strip at 345 and the buttons at 358.
  m_pEdit->setGeometry(22, 177, w - 44, h - 247);
  // The resend caption is longer, so its button is 80 wide instead of 74 and the close button
  // moves 6 pixels left. Either way the action button ends 20 pixels from the right edge.
  if (m_bResend) {
    ElementAt(kClose).MoveTo(QRect(w - 184, h - 42, 74, 27));
    ElementAt(kAction).MoveTo(QRect(w - 100, h - 42, 80, 27));
    ElementAt(kAction).m_nLeftEdge = ElementAt(kAction).m_nRightEdge = 10;
  } else {
    ElementAt(kClose).MoveTo(QRect(w - 178, h - 42, 74, 27));
    ElementAt(kAction).MoveTo(QRect(w - 94, h - 42, 74, 27));
  }
}

// Inserts at the end of the document through a cursor of its own. The format is a copy of the
// editor's input format with another colour, so the input format itself stays as it was.
void CRadioMsgDlg::AppendText(const QString& text, const QColor& colour) {
  QTextCursor cursor(m_pEdit->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format = m_pEdit->m_charFormat;
  format.setForeground(colour);
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cursor.insertText(lines, format);
}

// Both read-only marks change together, and MakeReply clears both. It is called after the text has
// been added, so that a long message opens at its top.
void CRadioMsgDlg::MakeReadOnly() {
  m_pEdit->setReadOnly(true);
  m_pEdit->m_readOnly = 1;
  m_pEdit->moveCursor(QTextCursor::Start);
}

// The ids arrive as text and are split first, because the name list, the permission check and the
// resend all work on m_vecRecvIds. The RTF is shown if there is one; otherwise the plain text is
// quoted in grey below an orange failure notice.
void CRadioMsgDlg::ShowResend() {
  SplitIdList(m_vecRecvIds, m_strResendIds);
  m_strRecvNames = m_host.NameList(m_vecRecvIds);
  ElementAt(kAdd).SetVisible(false);
  ElementAt(kAction).m_strText = QStringLiteral("重新发送(&S)");
  setWindowTitle(QStringLiteral("广播消息发送失败"));
  ElementAt(kTitle).m_strText = QStringLiteral("广播消息发送失败");
  m_strTime = FormatMessageTime(0, m_tMsgTime);
  m_pEdit->clear();
  if (m_strRtf.isEmpty()) {
    AppendText(QStringLiteral("\r\n系统提示：广播消息发送失败！"), kNoticeOrange);
    AppendText(QStringLiteral("\r\n\r\n----- 原始消息 -----\r\n") + m_strText, kQuoteGrey);
  } else {
    m_pEdit->SetRtf(m_strRtf);
    AppendText(QStringLiteral("\r\n"), Qt::black);
  }
  MakeReadOnly();
  m_mapAccel.erase(Qt::Key_R);
}

void CRadioMsgDlg::ShowReceived() {
  // The user's own broadcasts and system notices offer no reply.
  const bool own = m_nSenderId == m_host.Own().m_nId;
  ElementAt(kAction).SetVisible(!own && !m_bSystemNotice);
  ElementAt(kAdd).SetVisible(false);
  SetActionCaption(QStringLiteral("回复(&R)"), Qt::Key_R, Qt::Key_S);
  m_strTime = FormatMessageTime(0, m_tMsgTime);
  m_pEdit->clear();
  if (m_strRtf.isEmpty()) {
    if (m_bSystemNotice) {
      // The first line of a notice is orange and the rest grey. For "Notice\r\nDetails" end is 6,
      // so the first 8 characters, line break included, are orange.
      const qsizetype end = m_strText.indexOf(QStringLiteral("\r\n"));
      if (end < 0) {
        AppendText(m_strText, kNoticeOrange);
      } else {
        AppendText(m_strText.left(end + 2), kNoticeOrange);
        AppendText(m_strText.mid(end + 2), kQuoteGrey);
      }
    } else {
      AppendText(m_strText, Qt::black);
    }
  } else {
    m_pEdit->SetRtf(m_strRtf);
  }
  AppendText(QStringLiteral("\r\n"), Qt::black);
  MakeReadOnly();
}

// The names come from the contact records, so an id without a record is not shown. The time
// displayed is that of opening; SendNew takes a fresh one for the message.
void CRadioMsgDlg::ShowCompose() {
  m_strTime = FormatMessageTime(0, m_host.Now());
  QStringList names;
  for (const ContactInfo& contact : m_vecRecvContacts)
    names << contact.m_strName;
  m_strRecvNames = names.join(u';');
}

void CRadioMsgDlg::SetActionCaption(const QString& caption, int accelerator, int removed) {
  ElementAt(kAction).m_strText = caption;
  m_mapAccel.erase(removed);
  m_mapAccel[accelerator] = &ElementAt(kAction);
}

// Sending is barred only if somebody is forbidden and nobody is allowed. With one receiver
// forbidden and two allowed, m_bCanSend stays true and m_strForbidden keeps the barred name for
// the notice after the send. showAllowed lets the check show the button again as well as hide it.
void CRadioMsgDlg::CheckPermission(bool showAllowed) {
  m_strForbidden.clear();
  const SendPermission permission = m_host.Permission(m_vecRecvIds);
  if (permission.forbidden) m_strForbidden = permission.names;
  m_bCanSend = !(permission.forbidden && permission.allowed.empty());
  if (!m_bCanSend || showAllowed) ElementAt(kAction).SetVisible(m_bCanSend);
  update();
}

bool CRadioMsgDlg::OnControlClick(int id) {
  switch (id) {
    case kMinimize:
      showMinimized();
      break;
    case kMaximize:
      ToggleMaximize();
      break;
    case kCloseTitle:
    case kClose:
      CloseWindow();
      break;
    case kAdd:
      AddReceivers();
      break;
    case kAction:
      SendBroadcast();
      break;
    case kFont:
      ChooseFont();
      break;
    case kBold:
      ToggleBold();
      break;
    case kItalic:
      ToggleItalic();
      break;
    case kUnderline:
      ToggleUnderline();
      break;
    case kColour:
      ChooseTextColor();
      break;
    default:
      break;
  }
  return true;
}

void CRadioMsgDlg::OpenWindow() {
  if (!m_bCreated) Create();
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// The flag keeps a second close request from notifying the host again. The host is told while the
// handle is still valid, and the deletion is deferred because the call often comes from one of the
// dialog's own event handlers.
void CRadioMsgDlg::CloseWindow() {
  if (m_bClosing) return;
  m_bClosing = true;
  m_host.WindowClosed(GetSafeHwnd(), m_strUnreadKey);
  hide();
  deleteLater();
}

void CRadioMsgDlg::closeEvent(QCloseEvent* event) {
  // Qt's own close is refused, so that a close from the system also takes the path that notifies
  // the host.
  event->ignore();
  CloseWindow();
}

void CRadioMsgDlg::ToggleMaximize() {
  if (m_bMaximized)
    RestorePlacement();
  else
    MaximizeKeepingPlacement();
  // The frame depends on m_bMaximized, so it is chosen after the placement calls.
  SetMaximizeFrame();
  update();
}

void CRadioMsgDlg::SetMaximizeFrame() {
  ElementAt(kMaximize).SetImageFrame(m_bMaximized ? 0 : 3);
}

void CRadioMsgDlg::ToggleBold() {
  ToggleEffect(Effect::Bold);
}
void CRadioMsgDlg::ToggleItalic() {
  ToggleEffect(Effect::Italic);
}
void CRadioMsgDlg::ToggleUnderline() {
  ToggleEffect(Effect::Underline);
}

// The state at the text cursor decides the direction for the whole selection: if that text is
// bold, everything selected turns normal. change holds a single property, so merging it leaves
// face, size, colour and the other effects alone.
void CRadioMsgDlg::ToggleEffect(Effect effect) {
  if (m_bShowRecv || m_bResend) return;
  const QTextCharFormat current = m_pEdit->textCursor().charFormat();
  QTextCharFormat change;
  switch (effect) {
    case Effect::Bold:
      // Weights below bold count as not bold, so demi-bold text becomes bold on the first click.
      m_bBold = current.fontWeight() < QFont::Bold;
      change.setFontWeight(m_bBold ? QFont::Bold : QFont::Normal);
      break;
    case Effect::Italic:
      m_bItalic = !current.fontItalic();
      change.setFontItalic(m_bItalic);
      break;
    case Effect::Underline:
      m_bUnderline = !current.fontUnderline();
      change.setFontUnderline(m_bUnderline);
      break;
  }
  ApplyToSelection(change);
}

void CRadioMsgDlg::ChooseTextColor() {
  if (m_bShowRecv || m_bResend) return;
  const std::optional<QColor> colour =
      m_host.PickColour(this, m_pEdit->textCursor().charFormat().foreground().color());
  if (!colour) return;
  m_clrText = *colour;
  QTextCharFormat change;
  change.setForeground(*colour);
  ApplyToSelection(change);
}

void CRadioMsgDlg::ChooseFont() {
  if (m_bShowRecv || m_bResend) return;
  const std::optional<QFont> font =
      m_host.PickFont(this, m_pEdit->textCursor().charFormat().font());
  if (!font) return;
  QTextCharFormat change;
  // Only the properties that the chosen font sets explicitly are taken over.
  change.setFont(*font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  m_bBold = font->bold();
  m_bItalic = font->italic();
  m_bUnderline = font->underline();
  ApplyToSelection(change);
}

// Besides the selection, the change goes into m_cfInput, the base for typing a reply, and into the
// editor's m_charFormat, the base for AppendText. Focus returns to the text so that typing can go
// on.
void CRadioMsgDlg::ApplyToSelection(const QTextCharFormat& change) {
  QTextCursor cursor = m_pEdit->textCursor();
  if (cursor.hasSelection()) cursor.mergeCharFormat(change);
  m_cfInput.merge(change);
  m_pEdit->m_charFormat.merge(change);
  m_pEdit->mergeCurrentCharFormat(change);
  m_pEdit->setFocus();
}

// A cancelled pick keeps the receivers. A confirmed one replaces contacts and ids together, so
// that both lists name the same people in the same order.
void CRadioMsgDlg::AddReceivers() {
  const std::optional<std::vector<ContactInfo>> picked =
      m_host.PickReceivers(this, m_vecRecvContacts);
  if (picked) {
    m_vecRecvContacts = *picked;
    m_vecRecvIds.clear();
    QStringList names;
    for (const ContactInfo& contact : m_vecRecvContacts) {
      m_vecRecvIds.push_back(contact.m_nId);
      names << contact.m_strName;
    }
    if (m_vecRecvIds.empty()) {
      m_pReceivers->clear();
    } else {
      m_strRecvNames = names.join(u';');
      m_pReceivers->setText(m_strRecvNames);
    }
  }
  // New receivers can lift or impose a bar, so the button may be shown again here.
  CheckPermission(true);
}

// In a received broadcast the first click only prepares the reply. MakeReply clears m_bShowRecv,
// so the next click reaches SendNew.
void CRadioMsgDlg::SendBroadcast() {
  if (m_host.SendingDisabled()) {
    m_host.Tell(this, QStringLiteral("您的帐号发送功能被禁用，如有疑问，请联系管理员！"), 3);
    return;
  }
  if (m_bResend)
    Resend();
  else if (m_bShowRecv)
    MakeReply();
  else
    SendNew();
}

void CRadioMsgDlg::Resend() {
  if (m_host.Own().m_nState == 0) {
    m_host.Tell(this, QStringLiteral("您还未登录！"), 1);
    return;
  }
  // The ids text, the plain text and the RTF go out as they came in; only the time is new.
  m_host.Send({m_nSenderId, m_vecRecvIds, m_strResendIds, m_strText, m_strRtf, m_host.Now()});
  CloseWindow();
}

void CRadioMsgDlg::MakeReply() {
  // The three texts are read before the edits are overwritten, since the quote needs the original
  // sender, receivers and time.
  const QString receivers = m_pReceivers->text();
  const QString sender = m_pSender->text();
  const QString time = m_pTime->text();
  m_pReceivers->setText(sender);
  QString shown = m_pEdit->toPlainText();
  shown.replace(u'\n', QStringLiteral("\r\n"));
  const QString quote = ReplyQuote(sender, receivers, time, shown);
  // Clearing the flag turns the window into a compose window: the font tools, Ctrl+Enter and
  // SendNew all depend on it.
  m_bShowRecv = false;
  SetActionCaption(QStringLiteral("发送(&S)"), Qt::Key_S, Qt::Key_R);
  m_strTime = FormatMessageTime(0, m_host.Now());
  m_pTime->setText(m_strTime);
  m_pEdit->clear();
  m_pEdit->setReadOnly(false);
  m_pEdit->m_readOnly = 0;
  AppendText(quote, kQuoteGrey);
  const ContactInfo contact = m_host.Contact(m_nSenderId);
  m_vecRecvContacts =
      contact.m_nId == -1 ? std::vector<ContactInfo>{} : std::vector<ContactInfo>{contact};
  // The old sender becomes the receiver before m_nSenderId is replaced by the user's own id below;
  // the other order would address the reply to the user.
  m_vecRecvIds = {m_nSenderId};
  const ContactInfo own = m_host.Own();
  m_nSenderId = own.m_nId;
  m_strSender = own.m_strName;
  m_pSender->setText(m_strSender);
  m_pEdit->setFocus();
  // Typing starts above the quote. The black format is set explicitly, because text typed there
  // would otherwise take on the quote's grey.
  m_pEdit->moveCursor(QTextCursor::Start);
  QTextCharFormat black = m_cfInput;
  black.setForeground(Qt::black);
  m_pEdit->setCurrentCharFormat(black);
  if (!m_bMaximized) {
    QPoint place = pos() + QPoint(20, 20);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      // The reply window shifts by 20 pixels, backwards where a window of 445 by 323 would cross
      // the screen edge. On a screen 1920 wide, x 1400 becomes 1420, but x 1480 becomes 1460,
      // since 1480 + 445 is 1925.
      if (x() + 445 > area.width()) place.rx() = x() - 20;
      if (y() + 323 > area.height()) place.ry() = y() - 20;
    }
    move(place);
  }
  CheckPermission(true);
  update();
}

void CRadioMsgDlg::SendNew() {
  if (m_host.Own().m_nState == 0) {
    m_host.Tell(this, QStringLiteral("您还未登录！"), 1);
    return;
  }
  if (m_vecRecvIds.empty()) {
    m_host.Tell(this, QStringLiteral("请选择接收者后再发送广播消息！"), 2);
    return;
  }
  QString plain = m_pEdit->toPlainText();
  // The editor separates lines with a bare line feed, while the message texts use "\r\n".
  plain.replace(u'\n', QStringLiteral("\r\n"));
  // Only a completely empty text is refused; a single space counts as content.
  if (plain.isEmpty()) {
    m_host.Tell(this, QStringLiteral("请填写广播内容！"), 1);
    return;
  }
  // Checked again at the moment of sending, which also refreshes m_strForbidden for the notice
  // below.
  CheckPermission(true);
  if (!m_bCanSend) return;
  std::vector<std::int32_t> contactIds;
  // The text's id line comes from the contact records, while the request itself takes
  // m_vecRecvIds.
  for (const ContactInfo& contact : m_vecRecvContacts)
    contactIds.push_back(contact.m_nId);
  m_host.Send({m_nSenderId, m_vecRecvIds, JoinBroadcastIds(contactIds), plain, m_pEdit->GetRtf(),
               m_host.Now()});
  // Must precede CloseWindow. Part of the receivers may be barred although the send went ahead,
  // and the notice quotes the message for the user.
  if (!m_strForbidden.isEmpty())
    m_host.TellRefused(RefusalNoticeText(m_strForbidden, m_pSender->text(), m_pReceivers->text(),
                                         m_pTime->text(), plain));
  CloseWindow();
}

// A broadcast with a server id is reported by that id while the user is signed in. Otherwise the
// latest broadcast stamp is reported, and only if it is newer than the last one reported here:
// after 100, another 100 sends nothing and 120 is reported.
void CRadioMsgDlg::ReportRead() {
  if (m_nMsgSid != 0 && m_host.Own().m_nState != 0) {
    m_host.ReportRead(m_nMsgSid);
    return;
  }
  const std::int64_t stamp = m_host.BroadcastStamp();
  // The stamps are compared as unsigned numbers, so one with the top bit set ranks as newer, not
  // as negative.
  if (static_cast<std::uint64_t>(stamp) > static_cast<std::uint64_t>(m_nReadStamp)) {
    m_host.ReportRead(stamp);
    m_nReadStamp = stamp;
  }
}

void CRadioMsgDlg::changeEvent(QEvent* event) {
  CTenSileDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_bCreated) ReportRead();
}

bool CRadioMsgDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      CloseWindow();
      return true;
    }
    const bool enter = msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter;
    // Ctrl+Enter sends from a new broadcast or a reply draft. It is consumed even when sending is
    // barred, so that it adds no line break to the text.
    if (enter && (msg.modifiers & Qt::ControlModifier) && !m_host.SendingDisabled() &&
        !m_bShowRecv) {
      if (m_bCanSend) SendBroadcast();
      return true;
    }
    // Space reaches only the text box and its children; elsewhere it is swallowed.
    if (msg.key == Qt::Key_Space && msg.window != m_pEdit && !m_pEdit->isAncestorOf(msg.window))
      return true;
  }
  if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK) {
    const QPoint at = msg.pt - geometry().topLeft();
    // A double-click counts as one on the title bar in the top 30 pixels, up to 10 pixels before
    // the minimize button. At width 500 that button starts at 380, so x must be below 370.
    if (at.y() < 30 && at.x() < ElementAt(kMinimize).ClientRect().left() - 10) {
      ToggleMaximize();
      return true;
    }
    // Other non-client double-clicks stop here, because the system's default for a caption would
    // maximize the window without ToggleMaximize.
    if (msg.message == WM_NCLBUTTONDBLCLK) return true;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

QRect CRadioMsgDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  return KeepMinimumSize(edges, rect, kLeastSize);
}

void CRadioMsgDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  LayoutControls();
  update();
}

void CRadioMsgDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  dc->fillRect(QRect(QPoint(1, h - 55), QPoint(w - 2, h - 2)),
               ColorFromRef(g_skinColors.qcolor[20]));
  const QRect box = m_pEdit->geometry();
  // The frame colour is painted first and the toolbar strip on top, one pixel further in at the
  // top, left and right, which leaves a thin border.
  dc->fillRect(
      QRect(QPoint(box.left() - 4, box.top() - 37), QPoint(box.right() + 2, box.bottom() + 2)),
      m_clrFrame);
  dc->fillRect(
      QRect(QPoint(box.left() - 3, box.top() - 36), QPoint(box.right() + 1, box.top() - 6)),
      m_clrStrip);
  const QColor back = ColorFromRef(g_skinColors.qcolor[19]);
  for (const QLineEdit* edit : {m_pSender, m_pTime, m_pReceivers}) {
    // The edits have no frame of their own, so a box with a one-pixel border is painted behind
    // each. The sender edit at 77, 63 gets a box starting at 72, 57, which gives its text some
    // margin.
    const QRect outer = edit->geometry().adjusted(-5, -6, 1, 1);
    dc->fillRect(outer, kEditFrame);
    dc->fillRect(outer.adjusted(1, 1, -1, -1), back);
  }
  DrawControls(dc);
}
