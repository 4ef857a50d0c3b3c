#include "ChatDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "CallRecorder.h"
#include "ChatElementIds.h"
#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "MessageViewMessages.h"
#include "RichEditCtrlEx.h"
#include "SkinFiles.h"

namespace {

using namespace ChatElement;

// Where each element's pictures are: file, frame size, source origin, frames.
struct ElementPicture {
  int id;
  const char* file;
  int width, height, x, y, frames;
};
constexpr ElementPicture kPictures[] = {
    {kMinimise, "V4_4_Btn1.png", 35, 35, 0, 35, 3},
    {kMaximise, "V4_4_Btn1.png", 35, 35, 0, 70, 3},
    {kCaptionClose, "V4_4_Btn1.png", 35, 35, 0, 105, 3},
    {kClose, "V4_4_Btn4.png", 78, 30, 0, 0, 3},
    {kSend, "V4_4_Btn4.png", 78, 30, 0, 30, 3},
    {kSendKey, "V4_4_Btn4.png", 23, 30, 0, 60, 3},
    {kHistory, "V4_4_Btn3.png", 105, 25, 0, 300, 3},
    {kExpandBar, "kiv_btn_expand.png", 12, 135, 0, 0, 2},
    {kFont, "V4_4_Btn3.png", 25, 25, 0, 0, 4},
    {kClearScreen, "V4_4_Btn3.png", 25, 25, 0, 25, 4},
    {kEmoticons, "V4_4_Btn3.png", 25, 25, 0, 50, 4},
    {kShake, "V4_4_Btn3.png", 25, 25, 0, 75, 4},
    {kInsertPicture, "V4_4_Btn3.png", 30, 25, 0, 100, 4},
    {kScreenCapture, "V4_4_Btn3.png", 40, 25, 0, 125, 4},
    {kSendFile, "V4_4_Btn3.png", 40, 25, 0, 150, 4},
    {kLeave, "V4_4_Btn3.png", 25, 25, 0, 175, 4},
    {kBold, "V4_4_Btn3.png", 25, 25, 0, 200, 4},
    {kItalic, "V4_4_Btn3.png", 25, 25, 0, 225, 4},
    {kUnderline, "V4_4_Btn3.png", 25, 22, 0, 250, 4},
    {kFontColour, "V4_4_Btn3.png", 25, 25, 0, 275, 4},
    {kVideo, "V4_4_Btn2.png", 50, 40, 0, 0, 4},
    {kVoice, "V4_4_Btn2.png", 50, 40, 0, 40, 4},
    {kRemoteAssist, "V4_4_Btn2.png", 50, 40, 0, 120, 4},
    {kGroupSettings, "V4_4_Btn2.png", 50, 40, 0, 160, 4},
    {kAddFriend, "V4_4_Btn2.png", 85, 30, 0, 180, 3},
    {kParticipants, "V4_4_Btn2.png", 45, 40, 0, 200, 4},
    {kAddTo, "V4_4_Btn2.png", 90, 40, 0, 240, 3},
    {kVote, "V4_4_Btn2.png", 45, 40, 0, 280, 4},
    {kTransferVisitor, "V4_4_Btn2.png", 45, 40, 0, 320, 4},
    {kPictureRing, "V4_4_CircleBack_4.png", 110, 110, 0, 0, 1},
};

struct ElementText {
  int id;
  const char* tip;
  const char* caption;
};
constexpr ElementText kTexts[] = {
    {kClose, "", "关闭(&C)"},
    {kSend, "", "发送(&S)"},
    {kHistory, "", "消息记录"},
    {kClearScreen, "清屏", ""},
    {kScreenCapture, "截图", ""},
    {kBold, "粗体", ""},
    {kItalic, "斜体", ""},
    {kUnderline, "下划线", ""},
    {kInsertPicture, "插入图片", ""},
    {kSendFile, "发送文件", ""},
    {kLeave, "退出本次会话", ""},
    {kFont, "字体", ""},
    {kFontColour, "字体颜色", ""},
    {kShake, "窗口抖动", ""},
    {kEmoticons, "表情", ""},
    {kAddTo, "", "添加到"},
    {kGroupSettings, "群设置", ""},
    {kVoice, "语音会话", ""},
    {kVideo, "视频会话", ""},
    {kBlockTips, "屏蔽此人", ""},
    {kAddFriend, "加为好友", "加好友"},
    {kRemoteAssist, "远程协助", ""},
    {kVote, "发起投票", ""},
    {kTransferVisitor, "客服转换", ""},
};

constexpr int kElementIds[] = {
    kMinimise,        kMaximise,   kCaptionClose,  kClose,       kSend,          kSendKey,
    kHistory,         kExpandBar,  kParticipants,  kClearScreen, kScreenCapture, kBold,
    kItalic,          kUnderline,  kInsertPicture, kSendFile,    kLeave,         kFont,
    kFontColour,      kShake,      kEmoticons,     kAddTo,       kPicture,       kGroupSettings,
    kVoice,           kVideo,      kBlockTips,     kAddFriend,   kRemoteAssist,  kVote,
    kTransferVisitor, kPictureRing};

constexpr UINT_PTR kFocusInputMs = 100;

void RecordLater(QStringView what) {
  CallRecorder::Record(u"conversation windows", what);
}

ContactInfo LookUp(std::int32_t id) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(id, info, true);
  return info;
}

}  // namespace

CChatDlg::CChatDlg(ChatConversation conversation) : m_chat(std::move(conversation)) {
  m_rightLen = m_rememberedRight = ChatSizes::OpeningPanelWidth(m_chat.Kind());
}

CChatDlg::~CChatDlg() = default;

CExControl* CChatDlg::Element(int id) {
  const auto found = m_elements.find(id);
  return found == m_elements.end() ? nullptr : found->second.get();
}

bool CChatDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  if (m_chat.Kind() == ChatKind::OneToOne) {
    const ContactInfo peer = LookUp(m_chat.PeerId());
    if (peer.m_bIsVisitor) m_chat.MarkVisitor(peer.m_nVisitorType);
  }
  const QSize size = ChatSizes::OpeningSize(m_chat.Kind());
  m_rightLen = m_rememberedRight = ChatSizes::OpeningPanelWidth(m_chat.Kind());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - size.width()) / 2,
         area.y() + (area.height() - size.height()) / 2);
  }
  resize(size);
  setMinimumSize(ChatLayout::MinimumSize(false));
  m_chat.State().stranger = false;
  InitToolbar();
  InitControls();
  LoadSkin();
  LayoutControls();
  UpdateTitle();
  m_chat.State().created = true;
  ReplayPendingItems();
  return true;
}

void CChatDlg::InitToolbar() {
  for (int id : kElementIds) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = id;
    element->m_nKind =
        (id == kPicture || id == kPictureRing) ? CExControl::kPicture : CExControl::kPushButton;
    AddControl(id, element.get());
    m_elements[id] = std::move(element);
  }
  for (const ElementText& text : kTexts) {
    CExControl* element = Element(text.id);
    element->SetTipText(QString::fromUtf8(text.tip));
    if (*text.caption) element->SetText(QString::fromUtf8(text.caption));
  }
  const bool multi = m_chat.Kind() == ChatKind::MultiPerson;
  Element(kParticipants)
      ->SetTipText(multi ? QStringLiteral("添加参与人") : QStringLiteral("多人会话"));
  m_mapAccel[Qt::Key_C] = Element(kClose);
  m_mapAccel[Qt::Key_S] = Element(kSend);
}

void CChatDlg::InitControls() {
  m_history = new CRichEditCtrlEx(this);
  m_history->setReadOnly(true);
  m_history->m_owner = GetSafeHwnd();
  m_input = new CRichEditCtrlEx(this);
  m_input->m_owner = GetSafeHwnd();
  m_input->SetLimitText(ChatSizes::InputLimit(m_chat.Kind()));
  m_history->m_keepPositionIndex = true;
  m_input->m_keepPositionIndex = true;
  m_history->EnsureItemToolBar();
  m_history->EnsureNewMessageStrip();
  for (CRichEditCtrlEx* view : {m_history, m_input}) {
    view->setFrameShape(QFrame::NoFrame);
    view->SetTimer(kViewTimer, view->m_timerPeriod);
    view->show();
  }
}

void CChatDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("V4_4_chatBack.png"));
  // Each file once: loading a name again replaces the picture the elements hold.
  std::map<QString, const QImage*> files;
  for (const ElementPicture& picture : kPictures) {
    const QString file = QString::fromLatin1(picture.file);
    if (!files.contains(file)) files[file] = LoadSkinImage(file);
  }
  for (const ElementPicture& picture : kPictures) {
    CExControl* element = Element(picture.id);
    const QImage* image = files[QString::fromLatin1(picture.file)];
    element->SetImage(image, picture.frames);
    element->m_nFrameWidth = picture.width;
    element->m_nFrameHeight = picture.height;
    element->m_nSrcX = picture.x;
    element->m_nSrcY = picture.y;
    element->m_nFrameCount = picture.frames;
  }
  // The expand bar shows its expanded pair of frames.
  CExControl* bar = Element(kExpandBar);
  bar->m_nFrameOffset = m_chat.State().rightPanelShown ? 24 : 0;
  bar->m_nPressedFrame = 1;
  bar->m_nDisabledFrame = 0;
  // The maximise frames while the window is normal, the restore frames while maximised.
  Element(kMaximise)->m_nFrameOffset = isMaximized() ? 0 : 105;
  m_frameColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr1"),
                                    QStringLiteral("93,165,213"));
  m_panelTitleColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr2"),
                                         QStringLiteral("138,204,248"));
  m_statusColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr4"),
                                     QStringLiteral("199,229,255"));
  m_fontBandColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr5"),
                                       QStringLiteral("199,229,255"));
}

ChatLayout::Input CChatDlg::LayoutInput() const {
  ChatLayout::Input in;
  in.kind = m_chat.Kind();
  in.client = size();
  in.rightLen = m_rightLen;
  in.rememberedRight = m_rememberedRight;
  in.inputHeight = m_inputHeight;
  in.panelShown = m_chat.State().rightPanelShown;
  in.stranger = m_chat.State().stranger;
  in.maximised = isMaximized();
  in.docked = m_chat.State().docked;
  in.visitorType = m_chat.VisitorType();
  return in;
}

void CChatDlg::LayoutControls() {
  if (!m_history) return;
  const ChatLayout::Input in = LayoutInput();
  m_placed = ChatLayout::Layout(in);
  if (m_placed.empty) return;
  m_rightLen = m_placed.rightLen;
  m_rememberedRight = m_placed.rememberedRight;
  m_inputHeight = m_placed.inputHeight;
  for (const auto& [id, place] : m_placed.elements) {
    CExControl* element = Element(id);
    if (!element) continue;
    element->MoveTo(place.rect);
    element->SetVisible(place.visible);
  }
  m_history->setGeometry(m_placed.view);
  m_input->setGeometry(m_placed.input);
  update();
}

void CChatDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  const ChatLayout::Fit fit = ChatLayout::FitRightPanel(width(), m_rightLen, m_rememberedRight,
                                                        m_chat.State().rightPanelShown, false);
  m_rightLen = fit.rightLen;
  m_rememberedRight = fit.rememberedRight;
  LayoutControls();
}

QRect CChatDlg::OnSizing(Qt::Edges edges, const QRect& rect) {
  const QSize least = ChatLayout::MinimumSize(false);
  QRect fitted = rect;
  if (fitted.width() < least.width()) {
    if (edges & Qt::LeftEdge)
      fitted.setLeft(fitted.right() - least.width() + 1);
    else
      fitted.setWidth(least.width());
  }
  if (fitted.height() < least.height()) {
    if (edges & Qt::TopEdge)
      fitted.setTop(fitted.bottom() - least.height() + 1);
    else
      fitted.setHeight(least.height());
  }
  return fitted;
}

std::vector<ContactInfo> CChatDlg::MemberRecords() const {
  std::vector<ContactInfo> records;
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    for (std::int32_t id : m_chat.Members()) {
      ContactInfo info = LookUp(id);
      if (info.m_nId == -1) {
        if (m_chat.Kind() == ChatKind::PublicGroup) continue;
        info.m_nId = id;
        info.m_strAccount = info.m_strName = QString::number(static_cast<std::uint32_t>(id));
        info.m_nType = 2;
        info.m_nState = -1;
      }
      records.push_back(info);
    }
  } else {
    const ContactInfo peer = LookUp(m_chat.PeerId());
    if (peer.m_nId != -1) records.push_back(peer);
  }
  records.push_back(ContactModelCalls::Current().OwnRecord());
  return records;
}

void CChatDlg::UpdateTitle() {
  ChatCaptionFacts facts;
  facts.kind = m_chat.Kind();
  facts.peerId = m_chat.PeerId();
  facts.members = MemberRecords();
  facts.groupName = m_chat.GroupFields().name;
  facts.memberIdCount = m_chat.MemberIds().size();
  facts.groupNumber = m_chat.GroupFields().number;
  m_caption = MakeChatCaption(facts);
  setWindowTitle(m_caption.windowText);
  update(QRect(0, 5, width() - 5, 89));
}

void CChatDlg::DrawDialog(QPainter* dc) {
  const QSize client = size();
  if (m_background && !m_background->isNull()) {
    for (const ChatLayout::Slice& slice :
         ChatLayout::BackgroundSlices(client, m_background->size())) {
      dc->drawImage(slice.target, *m_background, slice.source);
    }
  } else {
    dc->fillRect(rect(), Qt::white);
  }
  const QColor frame = ColorFromRef(m_frameColour);
  auto drawFrame = [&](const QRect& outer) {
    dc->fillRect(outer, frame);
    dc->fillRect(outer.adjusted(1, 1, -1, -1), Qt::white);
  };
  drawFrame(m_placed.viewFrame);
  if (!m_placed.fontBand.isNull()) dc->fillRect(m_placed.fontBand, ColorFromRef(m_fontBandColour));
  drawFrame(m_placed.inputFrame);
  if (m_chat.State().rightPanelShown && !m_placed.panelFrame.isNull()) {
    drawFrame(m_placed.panelFrame);
    dc->setPen(ColorFromRef(m_panelTitleColour));
    dc->drawText(
        m_placed.panelTitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        m_chat.Kind() == ChatKind::Visitor ? QStringLiteral("用户资料") : QStringLiteral("参与人"));
  }
  QFont titleFont = font();
  titleFont.setFamilies({QStringLiteral("宋体")});
  titleFont.setPixelSize(14);
  titleFont.setWeight(QFont::DemiBold);
  dc->setFont(titleFont);
  dc->setPen(Qt::white);
  const QString title =
      QFontMetrics(titleFont).elidedText(m_caption.title, Qt::ElideRight, m_placed.title.width());
  dc->drawText(m_placed.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
  dc->setFont(font());
  dc->setPen(ColorFromRef(m_statusColour));
  dc->drawText(ChatLayout::StatusRect(client, titleWidth),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption.status);
  DrawControls(dc);
}

bool CChatDlg::OnControlClick(int id) {
  switch (id) {
    case kMinimise:
      showMinimized();
      break;
    case kMaximise:
      isMaximized() ? showNormal() : showMaximized();
      break;
    case kCaptionClose:
    case kClose:
      OnCancel();
      break;
    default:
      RecordLater(QStringLiteral("answer the element %1 of a conversation window").arg(id));
      break;
  }
  return true;
}

void CChatDlg::ShowAndActivate() {
  if (!m_chat.State().created) {
    Create();
  } else if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
  if (m_input) m_input->setFocus();
}

void CChatDlg::FocusInputSoon() {
  QTimer::singleShot(kFocusInputMs, this, [this] {
    if (m_input) m_input->setFocus();
  });
}

void CChatDlg::QueueOfflineMessage(const PendingChatItem& item) {
  m_chat.QueueOfflineMessage(item);
  if (m_chat.State().created) ReplayPendingItems();
}

void CChatDlg::ReplayPendingItems() {
  for (const PendingChatItem& item : m_chat.ItemsToReplay()) {
    if (item.kind == PendingChatItem::kHeaderNotice ||
        item.kind == PendingChatItem::kColouredNotice) {
      const NoticeLook look = PendingNoticeLook(item);
      AppendHistoryLine(item.text, look.colour, look.height);
    } else {
      RecordLater(QStringLiteral("show a kept item of kind %1").arg(item.kind));
    }
  }
}

void CChatDlg::AppendHistoryLine(const QString& text, COLORREF colour, int height) {
  if (!m_history) return;
  const bool atEnd = m_history->IsScrolledToBottom();
  QTextCursor cursor(m_history->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(ColorFromRef(colour));
  format.setFontPointSize(height / 20.0);
  format.setFontFamilies({QStringLiteral("宋体")});
  QString line = NormalizeNoticeText(text);
  line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!cursor.atStart()) cursor.insertBlock();
  if (line.endsWith(QChar(u'\n'))) line.chop(1);
  cursor.insertText(line, format);
  if (atEnd) m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
}

void CChatDlg::OnCancel() {
  m_closing = true;
  hide();
  deleteLater();
}
