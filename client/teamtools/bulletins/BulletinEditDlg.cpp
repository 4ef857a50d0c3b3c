/*
 * Runs the bulletin editor: a title line, a rich text with its toolbar, the chosen receivers and a
 * list of attachments. OnInitDialog creates the child widgets before CreateControls and LoadSkin,
 * which both use the font lists. Clicks go through OnControlClick, which passes the toolbar's ids
 * on to RunToolbarCommand, while picks in the two font lists arrive through OnChildSelChanged;
 * both end in changes to the text's formats. The receivers and attachment paths gathered on the
 * way stay in members, and Publish checks the title and the receivers. Every question or message
 * to the user goes through the host.
 */
#include "BulletinEditDlg.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include "AnnexListCtrl.h"
#include "BulletinChecks.h"
#include "BulletinHost.h"
#include "ComboxDlg.h"
#include "FontFamilies.h"
#include "Log.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "UserSetup.h"

namespace {

// In bytes, the unit of QStorageInfo::bytesAvailable, with which InsertScreenShot compares it.
constexpr std::int64_t kLeastFreeBytes = 50;
// The attachment list's place: the bottom of the text's area once it shows.
constexpr QRect kAttachmentArea{20, 400, 640, 70};
// Entry i of this list and entry i of kHtmlSizePoints describe the same size, so the two arrays
// must keep the same length and order.
const char16_t* const kFontSizes[] = {u"8", u"10", u"12", u"14", u"18", u"24", u"36"};
// The HTML font sizes 1 to 7 in points.
constexpr int kHtmlSizePoints[] = {8, 10, 12, 14, 18, 24, 36};

struct ElementLook {
  int id;
  CExControl::Kind kind;
  const char16_t* text;
  QRect place;
};
// The title and bottom buttons are placed from these, so they fit only while OnInitDialog fixes
// the window at kSize.
constexpr int kW = CBulletinEditDlg::kSize.width();
constexpr int kH = CBulletinEditDlg::kSize.height();
const ElementLook kLooks[] = {
    {CBulletinEditDlg::kMinimize, CExControl::kPushButton, u"", {kW - 68, 0, 34, 34}},
    {CBulletinEditDlg::kClose, CExControl::kPushButton, u"", {kW - 34, 0, 34, 34}},
    {CBulletinEditDlg::kTitleLabel, CExControl::kLabel, u"标  题：", {20, 40, 50, 30}},
    {CBulletinEditDlg::kReceiversLabel, CExControl::kLabel, u"接收者：", {20, 80, 50, 30}},
    {CBulletinEditDlg::kReceivers, CExControl::kLabel, u"", {75, 80, 500, 30}},
    {CBulletinEditDlg::kChooseReceivers, CExControl::kPushButton, u"", {580, 80, 30, 30}},
    {CBulletinEditDlg::kAddAttachment, CExControl::kPushButton, u"插入附件", {75, 115, 60, 15}},
    {CBulletinEditDlg::kLimitNote,
     CExControl::kLabel,
     u"（您最多可以添加5个附件，每个附件最大2M）",
     {135, 115, 250, 15}},
    {CBulletinEditDlg::kReceipt, CExControl::kCheckBox, u"需要回执", {390, 115, 80, 15}},
    {CBulletinEditDlg::kAllContacts, CExControl::kCheckBox, u"所有联系人", {475, 115, 80, 15}},
    {CBulletinEditDlg::kOwnCompany, CExControl::kCheckBox, u"本公司", {560, 115, 80, 15}},
    {CBulletinEditDlg::kEmoticons, CExControl::kPushButton, u"表情", {618, 140, 23, 19}},
    {CBulletinEditDlg::kPublish, CExControl::kPushButton, u"", {kW - 221, kH - 40, 98, 34}},
    {CBulletinEditDlg::kCancel, CExControl::kPushButton, u"", {kW - 113, kH - 40, 98, 34}},
};

// The editing toolbar: element, x, width and the row of its frames in "kiv_btn_edit.png".
struct ToolButton {
  int id;
  int x;
  int width;
  int row;
};
constexpr ToolButton kToolbar[] = {
    {CBulletinEditDlg::kCut, 165, 22, 0},
    {CBulletinEditDlg::kCopy, 187, 22, 19},
    {CBulletinEditDlg::kPaste, 209, 31, 38},
    {CBulletinEditDlg::kBold, 240, 22, 57},
    {CBulletinEditDlg::kItalic, 262, 22, 76},
    {CBulletinEditDlg::kUnderline, 284, 31, 95},
    {CBulletinEditDlg::kForeColour, 315, 25, 114},
    {CBulletinEditDlg::kBackColour, 340, 25, 133},
    {CBulletinEditDlg::kJustifyLeft, 365, 22, 152},
    {CBulletinEditDlg::kJustifyCenter, 387, 22, 171},
    {CBulletinEditDlg::kJustifyRight, 409, 22, 190},
    {CBulletinEditDlg::kIndent, 431, 22, 209},
    {CBulletinEditDlg::kOutdent, 453, 22, 228},
    {CBulletinEditDlg::kOrderedList, 475, 22, 247},
    {CBulletinEditDlg::kUnorderedList, 497, 31, 266},
    {CBulletinEditDlg::kLink, 528, 22, 285},
    {CBulletinEditDlg::kUnlink, 550, 22, 304},
    {CBulletinEditDlg::kImage, 574, 22, 323},
    {CBulletinEditDlg::kScreenShot, 595, 23, 342},
};

CComboxDlg* MakeList(QWidget* parent) {
  auto* list = new CComboxDlg(parent, false, 20);
  list->m_bDropList = true;
  list->m_bPlaceholder = false;
  list->Create();
  list->EnableEdit(false);
  list->show();
  return list;
}

void ToggleList(QTextCursor& cursor, QTextListFormat::Style style) {
  if (QTextList* list = cursor.currentList(); list && list->format().style() == style) {
    QTextBlockFormat block = cursor.blockFormat();
    list->remove(cursor.block());
    block.setIndent(0);
    cursor.setBlockFormat(block);
    return;
  }
  // Reached without a list and also in a list of the other style, so a numbered paragraph turns
  // into a bulleted one with a single click.
  cursor.createList(style);
}

}  // namespace

CBulletinEditDlg::CBulletinEditDlg(BulletinHost& host) : CExDialog(nullptr), m_host(host) {
  setWindowFlag(Qt::Window);
}

CBulletinEditDlg::~CBulletinEditDlg() = default;

void CBulletinEditDlg::Open() {
  if (!m_bCreated) {
    // Set before Create, so an Open that comes in during the creation does not start another one.
    m_bCreated = true;
    Create();
  } else if (isMinimized()) {
    showNormal();
  }
  show();
  raise();
  activateWindow();
}

bool CBulletinEditDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  resize(kSize);
  setFixedSize(kSize);
  setWindowTitle(QStringLiteral("编辑新公告"));
  m_pTitle = new QLineEdit(this);
  m_pTitle->setGeometry(75, 40, 500, 30);
  m_pText = new QTextEdit(this);
  m_pText->setAcceptRichText(true);
  m_pText->setGeometry(20, 160, 640, 310);
  m_pFontNames = MakeList(this);
  m_pFontNames->setGeometry(30, 138, 90, 25);
  m_pFontSizes = MakeList(this);
  m_pFontSizes->setGeometry(120, 138, 45, 25);
  m_pAttachments = new CAnnexListCtrl(this);
  m_pAttachments->SetIconLookup([this](const QString& file) { return m_host.FileIcon(file); });
  // Lies over the lower part of the text, which at first reaches down to 470 as well; hidden until
  // AddAttachment makes room for it.
  m_pAttachments->setGeometry(kAttachmentArea);
  m_pAttachments->hide();
  CreateControls();
  LoadSkin();
  return true;
}

void CBulletinEditDlg::CreateControls() {
  for (const ElementLook& look : kLooks) {
    CExControl& element = ElementAt(look.id);
    element.m_nID = look.id;
    element.m_nKind = look.kind;
    element.m_strText = QString::fromUtf16(look.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(look.place);
    AddControl(look.id, &element);
  }
  // The toolbar shares one line at y 140 and a height of 19, so its table holds only what differs
  // between the buttons.
  for (const ToolButton& button : kToolbar) {
    CExControl& element = ElementAt(button.id);
    element.m_nID = button.id;
    element.m_nKind = CExControl::kPushButton;
    element.MoveTo(QRect(button.x, 140, button.width, 19));
    AddControl(button.id, &element);
  }
  for (int id : {kReceipt, kAllContacts, kOwnCompany})
    ElementAt(id).m_nCheck = 0;
  const UserSetup& setup = UserSetup::Instance();
  for (const QString& family : g_fontFamilies)
    m_pFontNames->AddString(family);
  // Starts from the user's own font. When the list lacks it, Simsun is tried, and when that is
  // missing too (indexOf gives -1) the entry at position 1 is taken.
  int font = static_cast<int>(g_fontFamilies.indexOf(setup.strFont));
  if (font < 0) font = static_cast<int>(g_fontFamilies.indexOf(QStringLiteral("Simsun")));
  m_pFontNames->SetCurSel(font >= 0 ? font : 1);
  for (const char16_t* size : kFontSizes)
    m_pFontSizes->AddString(QString::fromUtf16(size));
  // The size is matched as text against the list: a height of 180 gives "12" and selects position
  // 2. A height with no entry of its own, such as 165 with "11", leaves position 1, which is "10".
  const QString chatSize = QString::number(setup.nHeight / 15);
  int size = 1;
  for (int i = 0; i < static_cast<int>(std::size(kFontSizes)); ++i)
    if (chatSize == QStringView(kFontSizes[i])) size = i;
  m_pFontSizes->SetCurSel(size);
}

void CBulletinEditDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("V4_3_2_15.png"), true);
  const QImage* titleButtons = LoadSkinImage(QStringLiteral("V4_3_2_16.png"));
  for (int id : {kMinimize, kClose}) {
    CExControl& element = ElementAt(id);
    element.m_pImage = titleButtons;
    element.m_nFrameWidth = element.m_nFrameHeight = 34;
    element.m_nFrameCount = 3;
    element.m_nSrcY = id == kClose ? 34 : 0;
  }
  CExControl& choose = ElementAt(kChooseReceivers);
  choose.m_pImage = LoadSkinImage(QStringLiteral("V4_3_2_07.png"));
  choose.m_nFrameWidth = choose.m_nFrameHeight = 30;
  choose.m_nFrameCount = 2;
  const QImage* check = LoadSkinImage(QStringLiteral("kiv_btn_check.png"));
  for (int id : {kReceipt, kAllContacts, kOwnCompany}) {
    CExControl& element = ElementAt(id);
    element.m_pImage = check;
    element.m_nFrameWidth = element.m_nFrameHeight = 16;
    element.m_nFrameCount = 4;
  }
  const QImage* tools = LoadSkinImage(QStringLiteral("kiv_btn_edit.png"));
  for (const ToolButton& button : kToolbar) {
    CExControl& element = ElementAt(button.id);
    element.SetImage(tools, 4);
    element.m_nFrameWidth = button.width;
    element.m_nFrameHeight = 19;
    // Each button's frames lie in a row of their own in the shared sheet; the rows are 19 apart,
    // the frame height, so a new button needs the offset of its row in kToolbar.
    element.m_nSrcY = button.row;
  }
  CExControl& publish = ElementAt(kPublish);
  publish.m_pImage = LoadSkinImage(QStringLiteral("V4_4_vote1.png"));
  publish.m_nFrameWidth = 98;
  publish.m_nFrameHeight = 33;
  publish.m_nFrameCount = 2;
  // Two frame heights of 33 down, the third row of the sheet.
  publish.m_nSrcY = 66;
  CExControl& cancel = ElementAt(kCancel);
  cancel.m_pImage = LoadSkinImage(QStringLiteral("V4_3_2_17.png"));
  cancel.m_nFrameWidth = 98;
  cancel.m_nFrameHeight = 34;
  cancel.m_nFrameCount = 2;
  const QImage* arrow = LoadSkinImage(QStringLiteral("V4_4_Arror_1.png"));
  m_pFontNames->SetDropButtonImage(arrow);
  m_pFontSizes->SetDropButtonImage(arrow);
  update();
}

bool CBulletinEditDlg::OnControlClick(int id) {
  switch (id) {
    case kMinimize:
      showMinimized();
      break;
    case kClose:
    case kCancel:
      hide();
      break;
    case kAddAttachment:
      AddAttachment();
      break;
    case kPublish:
      Publish();
      break;
    case kChooseReceivers:
      ChooseReceivers();
      break;
    case kEmoticons:
      ShowEmoticons();
      break;
    default:
      // Takes the toolbar's ids as one run from kCut to kScreenShot, so a new tool belongs between
      // them. The check boxes have no case here.
      if (id >= kCut && id <= kScreenShot) RunToolbarCommand(id);
      break;
  }
  return true;
}

void CBulletinEditDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

bool CBulletinEditDlg::OnChildSelChanged(QWidget* child) {
  // Both lists report through this one method and are told apart by their pointer.
  if (child == m_pFontNames) SetFontName();
  if (child == m_pFontSizes) SetFontSize();
  return true;
}

// Two kinds of command share the switch. Those that act at once return from their case; those that
// only describe a character change fill it and break, so that the merge at the end applies it. The
// merge touches just the properties set in the change: making a selection bold keeps the colour
// and font of each character. Without a selection it sets the format for further typing.
void CBulletinEditDlg::RunToolbarCommand(int id) {
  QTextCursor cursor = m_pText->textCursor();
  QTextCharFormat change;
  switch (id) {
    case kCut:
      m_pText->cut();
      return;
    case kCopy:
      m_pText->copy();
      return;
    case kPaste:
      m_pText->paste();
      return;
    case kBold:
      // The current format decides the direction, so a selection of mixed weights becomes
      // uniformly bold or uniformly normal.
      change.setFontWeight(m_pText->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
      break;
    case kItalic:
      change.setFontItalic(!m_pText->fontItalic());
      break;
    case kUnderline:
      change.setFontUnderline(!m_pText->fontUnderline());
      break;
    case kForeColour:
    case kBackColour:
      ChooseColour(id == kBackColour);
      return;
    case kJustifyLeft:
      m_pText->setAlignment(Qt::AlignLeft);
      return;
    case kJustifyCenter:
      m_pText->setAlignment(Qt::AlignHCenter);
      return;
    case kJustifyRight:
      m_pText->setAlignment(Qt::AlignRight);
      return;
    case kIndent:
    case kOutdent: {
      QTextBlockFormat block = cursor.blockFormat();
      // The indent never drops below 0: outdenting a paragraph at 0 computes -1 and stays at 0.
      block.setIndent(std::max(0, block.indent() + (id == kIndent ? 1 : -1)));
      cursor.setBlockFormat(block);
      return;
    }
    case kOrderedList:
      ToggleList(cursor, QTextListFormat::ListDecimal);
      return;
    case kUnorderedList:
      ToggleList(cursor, QTextListFormat::ListDisc);
      return;
    case kLink: {
      // A link needs text to carry it, so without a selection the user is not even asked for the
      // address.
      if (!cursor.hasSelection()) return;
      const std::optional<QString> link = m_host.AskLink(this);
      if (!link || link->isEmpty()) return;
      change.setAnchor(true);
      change.setAnchorHref(*link);
      change.setFontUnderline(true);
      break;
    }
    case kUnlink:
      // The values are set to false and empty rather than left out, because a merge keeps whatever
      // the change does not mention and the link would stay.
      change.setAnchor(false);
      change.setAnchorHref(QString());
      change.setFontUnderline(false);
      break;
    case kImage:
      InsertImageFile();
      return;
    case kScreenShot:
      InsertScreenShot();
      return;
    default:
      return;
  }
  m_pText->mergeCurrentCharFormat(change);
}

void CBulletinEditDlg::ChooseColour(bool background) {
  const QTextCharFormat current = m_pText->currentCharFormat();
  // The colour in use is handed over along with the request; no answer leaves the text as it is.
  const std::optional<QColor> colour = m_host.PickColour(
      this, background ? current.background().color() : current.foreground().color());
  if (!colour) return;
  QTextCharFormat change;
  if (background)
    change.setBackground(*colour);
  else
    change.setForeground(*colour);
  m_pText->mergeCurrentCharFormat(change);
}

void CBulletinEditDlg::SetFontName() {
  QTextCharFormat change;
  change.setFontFamilies({m_pFontNames->GetWindowText()});
  m_pText->mergeCurrentCharFormat(change);
}

void CBulletinEditDlg::SetFontSize() {
  const int position = m_pFontSizes->GetCurSel();
  // No selection gives a negative position, which must not reach the array.
  if (position < 0 || position >= static_cast<int>(std::size(kHtmlSizePoints))) return;
  QTextCharFormat change;
  // The detour over the HTML size lands on the same index: position 2 is HTML size 3, whose entry
  // 2 holds 12 points.
  change.setFontPointSize(kHtmlSizePoints[HtmlFontSize(position) - 1]);
  m_pText->mergeCurrentCharFormat(change);
}

void CBulletinEditDlg::InsertPicture(const QString& path) {
  m_pText->setFocus();
  QTextImageFormat picture;
  // The text stores only the file's URL, not the picture's data, so the file has to stay in place
  // for as long as the text shows it.
  picture.setName(QUrl::fromLocalFile(path).toString());
  m_pText->textCursor().insertImage(picture);
}

void CBulletinEditDlg::InsertImageFile() {
  const QString path = m_host.ChoosePicture(this);
  if (!path.isEmpty()) InsertPicture(path);
}

void CBulletinEditDlg::InsertScreenShot() {
  const QImage shot = m_host.CaptureScreen(this);
  if (shot.isNull()) return;
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/screenpicture");
  QDir().mkpath(folder);
  // The X's are replaced by a unique part, so two shots within the same second get different
  // files.
  QTemporaryFile file(QStringLiteral("%1/Screen_%2_XXXXXX.png")
                          .arg(folder)
                          .arg(QDateTime::currentSecsSinceEpoch()));
  // Without this the file would vanish when the local object is destroyed at the end of the
  // method, and the inserted picture would point at nothing.
  file.setAutoRemove(false);
  if (!file.open() || !shot.save(&file, "PNG")) {
    LogError(__FILE__, __LINE__, u"screen shot not saved: %s %s\r\n", file.fileName(),
             file.errorString());
    // With automatic removal switched off, a half-written file has to be deleted by hand; when the
    // open failed there is none.
    if (file.isOpen()) file.remove();
    // Only a nearly full disk is told to the user.
    if (QStorageInfo(folder).bytesAvailable() <= kLeastFreeBytes)
      m_host.Tell(this, QStringLiteral("磁盘空间不足，无法完成操作！"), 2);
    return;
  }
  // Closing writes out what is still buffered, so the picture is complete on disk before the text
  // refers to it.
  file.close();
  InsertPicture(file.fileName());
}

void CBulletinEditDlg::ShowEmoticons() {
  m_picker.m_hOwner = GetSafeHwnd();
  m_picker.m_nButtonId = kEmoticonReport;
  QRect button;
  // The button's rectangle is handed to the picker along with the owner window and the id set
  // above.
  ElementAt(kEmoticons).GetRect(button);
  // A waiting pick is only taken off the handle: the bulletin text takes no emoticons.
  m_picker.OnOwnerClick(this, button, false);
}

// Keeps two views of one choice: m_receiverIds holds every picked id and is what Publish counts,
// while m_receivers holds only the contacts of type 2 and goes back to the host at the next
// picking. A cancelled picking (no value) changes neither, whereas an empty pick clears both and
// the label.
void CBulletinEditDlg::ChooseReceivers() {
  const std::optional<std::vector<std::int32_t>> picked = m_host.PickReceivers(this, m_receivers);
  if (picked) {
    m_receiverIds = *picked;
    m_receivers.clear();
    QStringList names;
    for (const std::int32_t id : m_receiverIds) {
      const ContactInfo contact = m_host.Contact(id);
      // An id without a contact is left out of the names but stays in m_receiverIds, so it still
      // counts as a receiver.
      if (contact.m_nId == -1) continue;
      names << contact.m_strName;
      if (contact.m_nType == 2) m_receivers.push_back(contact);
    }
    ElementAt(kReceivers).m_strText = m_receiverIds.empty() ? QString() : names.join(u';');
  }
  update();
}

void CBulletinEditDlg::AddAttachment() {
  // At the limit no non-empty file could pass, so the user is told before choosing any.
  if (m_pAttachments->Total() >= kMaxAttachmentBytes) {
    m_host.Tell(this, QStringLiteral("附件总大小不能多于300M！"), 2);
    return;
  }
  const QStringList paths = m_host.ChooseFiles(this);
  if (paths.isEmpty()) return;
  // The whole choice is checked before the first file is added, so a refusal leaves the list and
  // m_attachmentPaths untouched.
  const AttachmentRefusal refusal =
      CheckAttachments(paths, m_attachmentPaths, m_pAttachments->Total());
  if (!refusal.text.isEmpty()) {
    m_host.Tell(this, refusal.text, refusal.icon);
    return;
  }
  for (const QString& path : paths) {
    const std::int64_t size = QFileInfo(path).size();
    m_pAttachments->AddFileItem(QFileInfo(path).fileName(), AttachmentSizeText(size), path);
    // The cast keeps the value: the check above let through no file over 314572800 bytes, far
    // below the largest 32-bit int.
    m_pAttachments->AddItem(path, static_cast<int>(size));
    // Remembered as the base for later duplicate checks; it must grow together with the visible
    // list.
    m_attachmentPaths << path;
  }
  // Shrinks the text only at the first attachment; a second pass would take the space again. The
  // text goes from 310 to 236 pixels high and ends at 396, 4 above the list.
  if (!m_pAttachments->isVisible()) {
    // The text gives the bottom of its area to the list, which stays from now on.
    m_pText->setGeometry(m_pText->geometry().adjusted(0, 0, 0, -kAttachmentArea.height() - 4));
    m_pAttachments->show();
  }
}

void CBulletinEditDlg::Publish() {
  // Works on a copy, so the own id never enters the user's choice and repeated clicks do not pile
  // it up. With nobody chosen the copy holds one id, which BulletinInputError reads as no
  // receiver.
  std::vector<std::int32_t> receivers = m_receiverIds;
  receivers.push_back(m_host.OwnId());
  const QString error = BulletinInputError(m_pTitle->text(), receivers);
  if (!error.isEmpty()) m_host.Tell(this, error, 3);
}

void CBulletinEditDlg::DrawDialog(QPainter* dc) {
  // Painted from back to front: white, then the background if it was loaded, then the elements.
  // The edit, the lists and the attachments are widgets and paint themselves.
  dc->fillRect(rect(), Qt::white);
  if (m_background) dc->drawImage(QPoint(0, 0), *m_background);
  DrawControls(dc);
}
