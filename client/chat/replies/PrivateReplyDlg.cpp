/*
 * Lets the user write or change one quick reply of their own, with emoticons shown as pictures.
 * Stored text holds emoticon codes: ShowReplyText turns them into pictures, m_emoticons remembers
 * the code behind each picture id, and ReplyText puts the codes back. SaveReply writes the local
 * store first, then tells the panel, then sends the reply to the server, and closes the dialog
 * only on success. The dialog deletes itself, so it has to be created on the heap.
 */
#include "PrivateReplyDlg.h"

#include <QPainter>

#include "ChatOutgoing.h"
#include "ChatPromptDialogs.h"
#include "Colorref.h"
#include "ContactModelCalls.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FormFaces.h"
#include "Log.h"
#include "MessageCodes.h"
#include "QuickReplyMessages.h"
#include "ReplyRequests.h"
#include "ReplyStatements.h"
#include "RichEditCtrlEx.h"
#include "SkinFiles.h"
#include "StoredBodyFormat.h"
#include "contactviews/trees/ElementFaces.h"

namespace {

// Lies one pixel inside the frame that DrawDialog draws at (20, 79); move the two together.
constexpr QRect kInputPlace(21, 80, 318, 135);

QString CounterText(int left) {
  return QStringLiteral("还可以输入%1个字").arg(left);
}

}  // namespace

CPrivateReplyDlg::CPrivateReplyDlg(HWND panel, const QuickReplyPhraseRecord* change)
    : CExDialog(nullptr), m_panel(panel), m_change(change != nullptr) {
  // A null change means a new reply. The record is copied, so the caller's need not outlive this
  // constructor.
  if (change) m_record = *change;
  setAttribute(Qt::WA_DeleteOnClose, false);
}

CPrivateReplyDlg::~CPrivateReplyDlg() = default;

void CPrivateReplyDlg::Open() {
  Create();
}

bool CPrivateReplyDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  const QString title = m_change ? QStringLiteral("修改我的回复") : QStringLiteral("添加我的回复");
  setWindowTitle(title);
  setFixedSize(kWidth, kHeight);
  const int w = kWidth;
  const int h = kHeight;
  const ElementFace faces[] = {
      {kClose, CExControl::kPushButton, u"", QRect(w - 40, 0, 40, 40)},
      {kTitle, CExControl::kLabel, u"", QRect(20, 12, w - 80, 16)},
      {kPrompt, CExControl::kLabel, u"请输入我的回复信息", QRect(20, 60, w - 80, 16)},
      {kCounter, CExControl::kLabel, u"", QRect(w - 220, h - 90, 200, 16)},
      {kEmoticon, CExControl::kPushButton, u"", QRect(20, h - 95, 24, 23)},
      {kOk, CExControl::kPushButton, u"确定", QRect(w - 175, h - 40, 75, 30)},
      {kCancel, CExControl::kPushButton, u"取消", QRect(w - 90, h - 40, 75, 30)},
  };
  AddElementFaces(*this, m_elements, faces);
  m_elements[kTitle].SetText(title);
  m_elements[kCounter].SetText(CounterText(kLimit));
  m_elements[kCounter].m_bAlignRight = true;
  m_elements[kEmoticon].SetTipText(QStringLiteral("选择表情"));
  m_input = new CRichEditCtrlEx(this);
  m_input->setFrameShape(QFrame::NoFrame);
  m_input->m_readOnly = 0;  // typed and pasted text keep to the limit
  m_input->SetLimitText(kLimit);
  QFont face(QStringLiteral("Tahoma"));
  face.setPointSize(9);
  m_input->setFont(face);
  m_input->setGeometry(kInputPlace);
  // Connected before a stored reply is shown, so the counter follows that text too; the counter
  // element has to exist by now.
  QObject::connect(m_input, &QTextEdit::textChanged, this, [this] { OnTextChanged(); });
  LoadSkin();
  if (m_change) ShowReplyText(m_record.content);
  m_input->show();
  m_input->setFocus();
  return true;
}

void CPrivateReplyDlg::LoadSkin() {
  m_pFormImage = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* buttons = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPrimaryButtonImage(m_elements[kOk], buttons);
  SetPushButtonImage(m_elements[kCancel], buttons);
  CExControl& emoticon = m_elements[kEmoticon];
  emoticon.SetImage(LoadSkinImage(QStringLiteral("colp_edit_btn.gif")), 2);
  // The picture holds two frames of 24 x 23, the size of the button's rectangle in OnInitDialog.
  emoticon.m_nFrameWidth = 24;
  emoticon.m_nFrameHeight = 23;
  emoticon.m_nFrameCount = 2;
  // Normal and hover colours are set alike so that the labels do not change under the mouse.
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  m_elements[kPrompt].m_clrText = m_elements[kPrompt].m_clrHover = RGB(51, 51, 51);
  m_elements[kCounter].m_clrText = m_elements[kCounter].m_clrHover = RGB(122, 122, 122);
  update();
}

void CPrivateReplyDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_pFormImage, false);
  // The foot strip is painted before the controls; drawn after them it would cover the OK and
  // cancel buttons.
  dc->fillRect(QRect(1, height() - 56, width() - 2, 55), QColor(237, 237, 237));
  dc->setPen(ColorFromRef(g_skinColors.qcolor[8]));
  dc->drawRect(QRect(20, 79, 320, 137));
  DrawControls(dc);
}

// Walks the codes from left to right and relies on their positions rising. With a three-character
// code at position 2 of "ab", code, "c", it inserts "ab", then the picture, then from = 5 and the
// rest "c".
void CPrivateReplyDlg::ShowReplyText(const QString& text) {
  int from = 0;
  for (const CodeOccurrence& code : FindMessageCodes(text, StoredBodyCodes(false))) {
    m_input->insertPlainText(text.mid(from, code.position - from));
    InsertEmoticon(text.mid(code.position, code.length), code.path);
    from = code.position + code.length;
  }
  m_input->insertPlainText(text.mid(from));
  OnTextChanged();
}

void CPrivateReplyDlg::InsertEmoticon(const QString& code, const QString& picture) {
  // The document counts its closing paragraph mark as a character, so an empty input reports 1;
  // hence the minus one.
  const int length = m_input->document()->characterCount() - 1;
  const QTextCursor cursor = m_input->textCursor();
  // Selected characters are taken off first because the picture replaces them: a full reply with
  // one character selected still accepts a picture.
  if (length - (cursor.selectionEnd() - cursor.selectionStart()) >= kLimit) return;
  const std::int32_t id = m_input->InsertPicture(picture);
  // Id 0 means that no picture went in, so no code is kept for it.
  if (id != 0) m_emoticons[id] = code;
}

void CPrivateReplyDlg::OnTextChanged() {
  const int length = m_input->document()->characterCount() - 1;
  // A picture counts as one character here however long its code is, and the counter stops at 0
  // instead of going negative.
  m_elements[kCounter].SetText(CounterText(std::max(0, kLimit - length)));
  m_elements[kCounter].Invalidate();
}

QString CPrivateReplyDlg::ReplyText() const {
  // InsertEmoticon only adds to the map, so it can still hold pictures deleted since; the objects
  // now in the input are passed along with it.
  std::map<std::int32_t, InputItem> items;
  for (const auto& [id, code] : m_emoticons)
    items[id] = InputItem{InputItem::kEmoticon, 0, {}, code};
  QString text =
      ComposeOutgoing(m_input->toPlainText(), m_input->EmbeddedObjects(), items, {}).text;
  // The input separates lines with a bare line feed, while replies are stored and sent with both
  // characters. With this and the codes, the saved text can be longer than the typing limit.
  return text.replace(u'\n', QStringLiteral("\r\n"));
}

void CPrivateReplyDlg::PickEmoticon() {
  m_picker.m_hOwner = GetSafeHwnd();
  m_picker.m_nButtonId = kEmoticon;
  QRect rect;
  m_elements[kEmoticon].GetRect(rect);
  const std::optional<EmoticonPick> pick = m_picker.OnOwnerClick(this, rect, true);
  // Without a pick nothing changes. A pick that is not a system emoticon, or lacks its file or
  // code, inserts nothing but still returns the focus to the input.
  if (!pick) return;
  if (pick->system && !pick->file.isEmpty() && !pick->code.isEmpty())
    InsertEmoticon(pick->code, pick->file);
  m_input->setFocus();
}

// Returns false with the dialog still open and the text kept when the user is offline, the reply
// is empty or a new row cannot be inserted.
bool CPrivateReplyDlg::SaveReply() {
  ChatPromptDialogs prompts(this);
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) {
    prompts.Tell(QStringLiteral("您还未登录！"), QStringLiteral("提示"));
    return false;
  }
  const QString text = ReplyText();
  if (text.isEmpty()) {
    prompts.Tell(QStringLiteral("请输入回复内容！"), QStringLiteral("提示"));
    return false;
  }
  if (m_change) {
    // Reads the row again so that fields changed since the dialog opened are not written back old.
    // The new content must be set after this, or the read would overwrite it.
    GetPrivateReplyBySid(m_record, m_record.sid);
    m_record.content = text;
    UpdatePrivateReply(m_record);
    ::PostMessage(m_panel, kMsgQuickReplySaved, QuickReplyChange::kChanged,
                  std::make_unique<QuickReplyPhraseRecord>(m_record));
    ModifyMyReplies({m_record});
  } else {
    QuickReplyPhraseRecord added;
    added.content = text;
    // The new row's id goes into the record before the panel and the server request get it.
    added.id = InsertPrivateReply(added);
    if (added.id == 0) {
      // Without its row the server's answer could not be matched: nothing is sent.
      LogError(__FILE__, __LINE__, u"我的回复未能保存\r\n");
      prompts.Tell(QStringLiteral("添加失败！"), QStringLiteral("提示"));
      return false;
    }
    ::PostMessage(m_panel, kMsgQuickReplySaved, QuickReplyChange::kAdded,
                  std::make_unique<QuickReplyPhraseRecord>(added));
    AddMyReply(added);
  }
  Close();
  return true;
}

// Deletion is put off to the event loop because this runs inside the dialog's own click and key
// handlers, which still return through the object.
void CPrivateReplyDlg::Close() {
  hide();
  deleteLater();
}

bool CPrivateReplyDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      Close();
      break;
    case kEmoticon:
      PickEmoticon();
      break;
    case kOk:
      SaveReply();
      break;
    default:
      break;
  }
  return true;
}

bool CPrivateReplyDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) &&
      (msg.modifiers & Qt::ControlModifier)) {
    // The key is consumed even when saving fails, so Ctrl+Enter never reaches the input as a line
    // break.
    SaveReply();
    return true;
  }
  if (TakeDialogKey(msg, {[this] { Close(); }, nullptr})) return true;
  return CExDialog::PreTranslateMessage(msg);
}
