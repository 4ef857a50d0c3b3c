/*
 * Shows the card of a conversation partner in one of two layouts, person or visitor, fixed at
 * construction. Fill creates the controls on first use, stores the texts and runs Layout, which
 * places the controls and records in m_values what each one stands for. Painting takes the label
 * positions from the placed controls, and a right click looks up the text to copy in m_values, so
 * both depend on an earlier Layout. A resize or a changed remark runs Layout again.
 */
#include "UserInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "AppPaths.h"
#include "BCMenu.h"
#include "ContactDirectory.h"
#include "ContactViewWindowCalls.h"
#include "SkinFiles.h"
#include "TextWrap.h"
#include "TimeTexts.h"
#include "UserInfoLayout.h"
#include "contactviews/dialogs/PanePrompts.h"

namespace {

constexpr COLORREF kNameColour = RGB(16, 16, 16);
constexpr COLORREF kValueColour = RGB(102, 104, 108);
constexpr COLORREF kBandLine = RGB(230, 233, 236);
constexpr COLORREF kBodyColour = RGB(240, 244, 247);
constexpr int kRemarkEntryMode = 5;
constexpr int kRowHeight = 25;
// The follow time stands beside its label from here, or on the next line when it would not end
// inside the card there.
constexpr int kFollowTimeLeft = 70;

// Each picture is read from disk once. A failed load is kept as a null image and gives nullptr
// from then on without another try. The map is static and never erases, so the returned pointers
// stay good while the program runs.
const QImage* OtherPicture(const char* name) {
  static std::map<QString, QImage> pictures;
  const QString key = QLatin1String(name);
  auto found = pictures.find(key);
  if (found == pictures.end())
    found = pictures.emplace(key, QImage(AppPaths::ProgramPath(QStringLiteral("skin/other/") + key))).first;
  return found->second.isNull() ? nullptr : &found->second;
}

}  // namespace

CUserInfoDlg::CUserInfoDlg(QWidget* parent, bool visitor) : CExDialog(parent), m_visitor(visitor) {
  // The card is embedded in its parent instead of being a window of its own, so dragging by the
  // caption is switched off too.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
  hide();
}

// Safe to repeat: the controls are built on the first call only.
void CUserInfoDlg::Create() {
  if (!m_created) OnInitDialog();
}

bool CUserInfoDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Must be set before the Layout call at the end, which returns at once while it is false.
  m_created = true;
  // AddControl gets the address of the element inside m_elements, so entries must stay in the map
  // as long as the dialog uses them.
  auto add = [this](int id, int kind) -> CExControl& {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.m_nKind = kind;
    AddControl(id, &element);
    return element;
  };
  CExControl& avatar = add(kAvatar, CExControl::kPicture);
  avatar.m_bRound = true;
  avatar.m_bHandCursor = true;
  avatar.SetTipText(QStringLiteral("查看联系人资料"));
  CExControl& name = add(kName, CExControl::kLink);
  name.SetFont(16, 600, false, QStringLiteral("Arial"));
  name.SetAltFont(16, 600, true, QStringLiteral("Arial"));
  name.m_clrText = name.m_clrHover = name.m_clrPressed = kNameColour;
  name.m_bAlignCenter = true;
  name.m_bAutoWidth = false;
  // The value ids are walked as one unbroken run here, in Layout and when painting, so their order
  // must not change.
  for (int id = kNickname; id <= kAddress; ++id) {
    CExControl& value = add(id, CExControl::kLabel);
    value.m_clrText = kValueColour;
    value.m_bAutoWidth = false;
    value.SetTipText(QStringLiteral("右键复制"));
  }
  m_elements[kDescription].m_bMultiLine = true;
  m_elements[kDescription].m_nLineHeight = kRowHeight;
  m_elements[kAddress].m_bMultiLine = true;
  m_elements[kAddress].m_nLineHeight = UserInfoLayout::kAddressLineHeight;
  CExControl& edit = add(kEditRemark, CExControl::kPushButton);
  edit.SetTipText(QStringLiteral("修改备注"));
  for (int id : {kBoy, kGirl, kUnknownSex, kLocation})
    add(id, CExControl::kPicture);
  LoadSkin();
  // Only LayoutVisitor shows these again; on a person's card they stay hidden.
  for (int id = kEditRemark; id <= kLocation; ++id)
    m_elements[id].SetVisible(false);
  Layout();
  return true;
}

void CUserInfoDlg::LoadSkin() {
  m_ring = LoadSkinImage(QStringLiteral("V4_4_CircleBack_3.png"));
  m_background = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr3"),
                                   QStringLiteral("237,248,254"));
  CExControl& edit = m_elements[kEditRemark];
  edit.SetImage(OtherPicture("edit.png"), 2);
  const std::pair<int, const char*> pictures[] = {{kBoy, "boy.png"},
                                                  {kGirl, "girl.png"},
                                                  {kUnknownSex, "unknow.png"},
                                                  {kLocation, "visitor_location.png"}};
  for (const auto& [id, file] : pictures)
    m_elements[id].SetImage(OtherPicture(file), 1);
}

void CUserInfoDlg::Fill(std::int32_t peerId, const ContactInfo& peer, const QImage& picture) {
  // The lines below need the controls, so a caller may use Fill without calling Create first.
  Create();
  m_peerId = peerId;
  m_texts.account = peer.m_strAccount;
  m_texts.fullName = peer.m_strRealName;
  m_texts.displayName = peer.m_strName;
  m_texts.mobile = peer.m_strMobile;
  // Without a telephone number the mobile number stands in, and a person's card then shows it in
  // both rows.
  m_texts.telephone = peer.m_strTel.isEmpty() ? peer.m_strMobile : peer.m_strTel;
  m_texts.description = peer.m_strDescription;
  m_texts.address = peer.Details().m_strAddress;
  m_picture = picture;
  m_elements[kAvatar].SetGdiObject(picture);
  Layout();
  update();
}

void CUserInfoDlg::SetValue(int id, const QString& text, const QRect& place) {
  CExControl& value = m_elements[id];
  // An earlier layout may have left wrapped lines here, which would otherwise remain beside the
  // new text.
  value.m_items.clear();
  value.SetText(text);
  value.MoveTo(place);
  value.SetVisible(true);
  // Keeps the whole text for copying, even where the control shows it wrapped or cut short.
  m_values[id] = text;
}

void CUserInfoDlg::Layout() {
  // A resize can arrive before the controls exist; there is nothing to place then.
  if (!m_created) return;
  // All values are hidden and forgotten first, so one that the layout below does not set can
  // neither be seen nor copied.
  for (int id = kNickname; id <= kAddress; ++id) {
    m_elements[id].SetVisible(false);
    m_values.erase(id);
  }
  const int width = this->width();
  m_elements[kAvatar].MoveTo(UserInfoLayout::AvatarRect(width));
  m_elements[kName].MoveTo(UserInfoLayout::NameRect(width, m_visitor));
  const QFontMetrics metrics(font());
  if (m_visitor)
    LayoutVisitor(metrics);
  else
    LayoutPerson(metrics);
}

void CUserInfoDlg::LayoutPerson(const QFontMetrics& metrics) {
  const int width = this->width();
  m_elements[kName].SetText(m_texts.account);
  const int left = UserInfoLayout::ValueLeft(width);
  const int valueWidth = UserInfoLayout::ValueWidth(width);
  const QString values[] = {m_texts.displayName, m_texts.fullName, m_texts.telephone,
                            m_texts.mobile};
  for (int row = 0; row < 4; ++row) {
    SetValue(kNickname + row, values[row],
             QRect(left, UserInfoLayout::kPersonRows[row].valueTop, valueWidth, 20));
  }
  QStringList lines;
  // Each paragraph is wrapped by itself, so the line breaks of the description survive.
  for (const QString& paragraph : m_texts.description.split(u'\n'))
    WrapTextToWidth(paragraph, lines, UserInfoLayout::kDescriptionWrap, metrics);
  // The number of lines kept depends on the card's height, which is why a resize must lay out
  // again.
  m_shownDescription = UserInfoLayout::FitDescription(lines, height());
  // The full description goes in for copying. The height follows the shown lines but is at least
  // one row: 25 pixels for none, 75 for three.
  SetValue(kDescription, m_texts.description,
           QRect(left, UserInfoLayout::kPersonRows[4].valueTop, valueWidth,
                 kRowHeight * std::max<int>(1, m_shownDescription.size())));
  CExControl& description = m_elements[kDescription];
  // The control now shows the prepared lines instead of the text. This must follow SetValue, which
  // sets the text and clears the lines.
  description.m_strText.clear();
  for (const QString& line : m_shownDescription)
    description.m_items.push_back({line, kValueColour, 1});
}

void CUserInfoDlg::LayoutVisitor(const QFontMetrics& metrics) {
  const int width = this->width();
  // Starting from an empty record keeps an earlier visitor's data out when the directory does not
  // know this one.
  m_visitorRecord = ContactInfo();
  if (m_peerId != -1) ContactDirectory::Current().GetContactInfo(m_peerId, m_visitorRecord, false);
  // An unknown visitor falls back on the name and remark that Fill stored.
  const bool known = m_visitorRecord.m_nId != -1;
  const QString name = known ? m_visitorRecord.m_strName : m_texts.displayName;
  const QString remark = known ? m_visitorRecord.m_strDescription : m_texts.description;
  // EditRemark passes this text to the prompt and compares the answer with it, so it must match
  // the remark on show.
  m_texts.description = remark;
  m_elements[kName].SetText(name);
  const bool weChat = known && m_visitorRecord.m_nVisitorType == 1;
  // The sex icon 10 pixels right of the centred name.
  const QRect nameRect = UserInfoLayout::NameRect(width, true);
  // Measured in the name's own font, which differs from the dialog's. A name centred at 120 and 60
  // wide ends at 150, so the icon starts at 160.
  const int nameRight =
      nameRect.center().x() + QFontMetrics(m_elements[kName].m_font.value_or(font())).horizontalAdvance(name) / 2;
  const int sexIcon = m_visitorRecord.m_nSex == 1   ? kBoy
                      : m_visitorRecord.m_nSex == 2 ? kGirl
                                                    : kUnknownSex;
  // All three icons are set each time, so the one from an earlier layout disappears when the sex
  // or the visitor type changes.
  for (int id : {kBoy, kGirl, kUnknownSex}) {
    m_elements[id].SetVisible(weChat && id == sexIcon);
    m_elements[id].MoveTo(QRect(nameRight + 10, 156, 20, 20));
  }
  // The measured width places both the remark and the edit button, so the two move together.
  const int remarkWidth = metrics.horizontalAdvance(remark);
  SetValue(kRemark, remark, UserInfoLayout::RemarkRect(remarkWidth, width));
  m_elements[kEditRemark].MoveTo(UserInfoLayout::EditRemarkRect(remarkWidth, width));
  m_elements[kEditRemark].SetVisible(true);
  const ContactDetails& details = m_visitorRecord.Details();
  SetValue(kRegion, details.m_strProvince + details.m_strCity, QRect(41, 238, 120, 25));
  m_shownDescription = {remark};
  if (weChat) {
    m_elements[kLocation].SetVisible(false);
    const QString followed = FormatMessageTime(0, m_visitorRecord.m_nFollowTime);
    // At a card width of 200 the limit is 196: a time 120 wide ends at 190 and stays beside the
    // label, one 130 wide would end at 200 and goes below, to x 41 and y 288.
    const bool beside = kFollowTimeLeft + metrics.horizontalAdvance(followed) <= width - 4;
    SetValue(kFollowTime, followed,
             beside ? QRect(kFollowTimeLeft, 263, width - kFollowTimeLeft - 4, kRowHeight)
                    : QRect(41, 263 + kRowHeight, width - 43, kRowHeight));
    // This visitor type has no address row; Layout has already hidden that value.
    return;
  }
  QStringList lines;
  WrapTextToWidth(details.m_strAddress, lines, width - 43, metrics);
  // The location picture appears only with an address to mark.
  m_elements[kLocation].SetVisible(!lines.isEmpty());
  m_elements[kLocation].MoveTo(QRect(15, 263, 15, 18));
  if (lines.isEmpty()) return;
  // Subtracting the line height puts the bottom of the first address line at 285, whatever that
  // height is; further lines grow downwards.
  SetValue(kAddress, details.m_strAddress,
           QRect(41, 285 - UserInfoLayout::kAddressLineHeight, width - 43,
                 UserInfoLayout::kAddressLineHeight * lines.size()));
  CExControl& address = m_elements[kAddress];
  address.m_strText.clear();
  for (const QString& line : lines)
    address.m_items.push_back({line, kValueColour, 1});
}

void CUserInfoDlg::DrawDialog(QPainter* dc) {
  const int header = m_visitor ? UserInfoLayout::kVisitorHeaderHeight
                               : UserInfoLayout::kHeaderHeight;
  dc->fillRect(QRect(0, 0, width(), header), ColorFromRef(m_background));
  dc->fillRect(QRect(0, header, width(), 1), ColorFromRef(kBandLine));
  dc->fillRect(QRect(0, header + 1, width(), height() - header - 1), ColorFromRef(kBodyColour));
  dc->setFont(font());
  dc->setPen(ColorFromRef(kValueColour));
  const QFontMetrics metrics(font());
  // Each label stands on the line of its value's first row.
  auto label = [&](const QString& text, int left, int width, int valueId) {
    const QRect value = m_elements[valueId].ClientRect();
    // A value of several rows must not pull its label to its middle: for a description 75 pixels
    // high the label is centred in the first 25.
    const QRect place(left, value.top(), width, std::min(value.height(), kRowHeight));
    dc->drawText(place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 metrics.elidedText(text, Qt::ElideRight, place.width()));
  };
  if (!m_visitor) {
    const int left = UserInfoLayout::LabelLeft(width());
    for (int row = 0; row < 5; ++row)
      label(QString::fromUtf16(UserInfoLayout::kPersonRows[row].label), left, 40, kNickname + row);
  } else {
    label(QStringLiteral("备注："), 6, 40, kRemark);
    label(QStringLiteral("地区："), 6, 40, kRegion);
    // The follow time's label stays on its own line when the time went below it.
    const CExControl& followed = m_elements[kFollowTime];
    if (followed.m_bVisible) {
      // A left edge under 70 tells that the time was moved below its label. With the time at y 288
      // the label is drawn at 288 - 25 = 263.
      const int top = followed.m_nX < kFollowTimeLeft ? followed.m_nY - kRowHeight : followed.m_nY;
      dc->drawText(QRect(6, top, kFollowTimeLeft, kRowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("关注时间："));
    }
  }
  if (m_ring) dc->drawImage(UserInfoLayout::RingRect(width()), *m_ring);
  // Drawn after the ring, so that the ring does not cover the picture.
  m_elements[kAvatar].Draw(dc);
  DrawControls(dc);
}

bool CUserInfoDlg::OnControlClick(int id) {
  // Peer id -1 stands for nobody, so there is no card to open.
  if ((id == kAvatar || id == kName) && m_peerId != -1)
    ContactViewWindowCalls::Current().ShowContactCard(m_peerId);
  else if (id == kEditRemark)
    EditRemark();
  return true;
}

void CUserInfoDlg::EditRemark() {
  const std::optional<QString> entered =
      PanePrompts::Current().EnterName(this, kRemarkEntryMode, m_texts.description, false, m_peerId);
  // A cancelled prompt and an unchanged remark both end here. An empty entry is a real answer and
  // clears the remark.
  if (!entered || *entered == m_texts.description) return;
  ContactViewWindowCalls::Current().SetVisitorRemark(m_peerId, *entered);
  // For a visitor the directory knows, Layout takes the remark from there again; this copy serves
  // one it does not know.
  m_texts.description = *entered;
  Layout();
  update();
}

bool CUserInfoDlg::PreTranslateMessage(const InputMessage& msg) {
  // These keys stop here, before the controls and the base dialog, so neither can react to them
  // inside the embedded card.
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter || msg.key == Qt::Key_Escape))
    return true;
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

void CUserInfoDlg::resizeEvent(QResizeEvent* event) {
  CExDialog::resizeEvent(event);
  Layout();
  update();
}

QString CUserInfoDlg::CopyableTextAt(const QPoint& pt) const {
  // Hidden and empty values are passed over, so a right click on them opens no menu.
  for (const auto& [id, text] : m_values) {
    const auto element = m_elements.find(id);
    if (element != m_elements.end() && element->second.m_bVisible && !text.isEmpty() &&
        element->second.ContainsPoint(pt))
      return text;
  }
  return {};
}

void CUserInfoDlg::CopyBuffer() const {
  if (!m_copyBuffer.isEmpty()) QGuiApplication::clipboard()->setText(m_copyBuffer);
}

void CUserInfoDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    // The picture is no button: its click is taken here.
    if (event->button() == Qt::LeftButton &&
        m_elements[kAvatar].ContainsPoint(event->position().toPoint()))
      OnControlClick(kAvatar);
    CExDialog::mouseReleaseEvent(event);
    return;
  }
  const QString text = CopyableTextAt(event->position().toPoint());
  if (text.isEmpty()) return;
  // Taken before the menu opens, so a card refilled in the meantime does not change what is
  // copied.
  m_copyBuffer = text;
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("复制"), 0, kCopyCommand);
  const QPoint at = event->globalPosition().toPoint();
  if (TrackSkinPopupMenuAt(at.x(), at.y(), this, &menu) == kCopyCommand) CopyBuffer();
}
