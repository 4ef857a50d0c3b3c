/*
 * Shows one public group and edits it in place, working on its own copy in m_group. SetGroup fills
 * that copy, OnInitDialog moves it into the elements and edits, and ShowMode switches the same
 * window between its view and modify faces. In view mode DrawDialog paints the synopsis straight
 * from m_group; in modify mode the child edits hold the name and synopsis until SaveChanges copies
 * them back and passes them to the public-group list. SetGroup and SetMemberOnly belong before the
 * dialog is created, since OnInitDialog reads what they set.
 */
#include "contactviews/dialogs/EditGroupDlg.h"

#include <QPainter>

#include "AvatarCache.h"
#include "BuiltInAvatars.h"
#include "Colorref.h"
#include "ContactListFunctions.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "DialogForm.h"
#include "ExEdit.h"
#include "FormFaces.h"
#include "PictureHelpers.h"
#include "GroupDialogForms.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinScrollWnd.h"
#include "TextLists.h"
#include "contactviews/dialogs/GroupDialogParts.h"
#include "contactviews/dialogs/PanePrompts.h"
#include "contactviews/panes/ContactPaneHost.h"
#include "contactviews/panes/PublicGroupList.h"
#include "contactviews/trees/UserRowLayout.h"

namespace {

constexpr COLORREF kValueColor = RGB(51, 51, 51);
constexpr COLORREF kPeopleLabelColor = RGB(68, 68, 68);
// ShowMasterAndAdmins stacks the administrators 35 pixels apart, so a size above 35 would make
// their pictures overlap.
constexpr int kAvatarSize = 30;

GroupDialogFace FaceOf(bool modify) {
  return modify ? GroupDialogFace::GroupDataModify : GroupDialogFace::GroupDataView;
}

QFont ValueFont() {
  return MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

}  // namespace

CEditGroupDlg::CEditGroupDlg(CContactStore& store, CPublicGroupList* groups, ContactPaneHost* host)
    : CExDialog(nullptr),
      m_store(store),
      m_groups(groups),
      m_host(host),
      m_pName(MakeGroupLineEdit(this, kGroupNameLimit)),
      m_pSynopsis(new GroupTextEdit(this, kGroupSynopsisLimit)) {
  // Closing the widget with close() deletes it, so the dialog must be created with new and not
  // used by its opener after that.
  setAttribute(Qt::WA_DeleteOnClose);
}

CEditGroupDlg::~CEditGroupDlg() = default;

CExControl& CEditGroupDlg::ElementAt(int id) {
  // The name range is tested first because its ids also pass the avatar test: 203 gives
  // m_slots[1][2], 103 gives m_slots[0][2]. The id must be an existing element, as the index is
  // not checked.
  if (id >= kFirstName) return m_slots[1][id - kFirstName];
  if (id >= kFirstAvatar) return m_slots[0][id - kFirstAvatar];
  return m_elements[id];
}

void CEditGroupDlg::SetGroup(std::int32_t localId, std::uint32_t sid, std::uint32_t master,
                             const QString& name, const QString& synopsis) {
  // When the lookup succeeds, its record is used whole and the other arguments are ignored.
  if (GetPublicGroupById(localId, m_group)) return;
  // Starting from an empty record keeps fields of an earlier group, such as its administrators,
  // out of this one.
  m_group = PublicGroupInfo{};
  m_group.id = localId;
  m_group.sid = sid;
  m_group.master = master;
  m_group.name = name;
  m_group.synopsis = synopsis;
}

std::vector<ContactInfo> CEditGroupDlg::PeopleSlots(CContactStore& store,
                                                    const PublicGroupInfo& group) {
  // Slot 0 exists from the start and stays the master's even if the store finds no record, because
  // the result of GetContactInfo is not looked at. The people vector is therefore never empty.
  std::vector<ContactInfo> people(1);
  store.GetContactInfo(static_cast<std::int32_t>(group.master), people[0], true);
  std::vector<std::int32_t> ids;
  SplitIdList(ids, group.admin);
  std::vector<ContactInfo> admins;
  for (std::int32_t id : ids)
    if (const ContactInfo* known = store.FindCached(id)) admins.push_back(*known);
  // Sorting comes before the cut, so that with more than five known administrators it is the last
  // in presence order who are dropped. With eight known, five are added and the vector ends at
  // kSlots = 6.
  SortContactsByPresence(admins);
  for (std::size_t i = 0; i < admins.size() && people.size() < kSlots; ++i)
    people.push_back(admins[i]);
  return people;
}

bool CEditGroupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  // Both modes use the size of the view form; ShowMode changes the elements but never the window
  // size.
  const GroupDialogForm& form = GroupDialogFormOf(GroupDialogFace::GroupDataView);
  setFixedSize(form.size);
  setWindowTitle(QString::fromUtf16(form.windowTitle));
  for (int id = kTitle; id <= kPictureFrame; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    // Ids 11 to 13 become buttons, 14 to 16 radios, 17 and 18 pictures and the rest labels, so a
    // new element must be numbered inside the range of its kind.
    element.m_nKind = (id >= kClose && id <= kSave)      ? CExControl::kPushButton
                      : (id >= kAnyone && id <= kNobody) ? CExControl::kRadioButton
                      : id >= kPicture                   ? CExControl::kPicture
                                                         : CExControl::kLabel;
    AddControl(id, &element);
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int kind = 0; kind < 2; ++kind) {
      CExControl& element = m_slots[kind][slot];
      element.m_nID = (kind == 0 ? kFirstAvatar : kFirstName) + slot;
      element.m_nKind = kind == 0 ? CExControl::kPicture : CExControl::kLink;
      element.m_bHandCursor = true;
      AddControl(element.m_nID, &element);
    }
  }
  // The copy itself is changed, not just the display, so this value is also what SaveChanges
  // passes on when the user picks no other radio.
  m_group.validate_type = ShownValidationType(m_group.validate_type);
  m_elements[kTitle].SetText(m_group.name);
  m_elements[kTitle].SetFont(16, 400, false, QStringLiteral("宋体"));
  m_elements[kIdValue].SetText(QString::number(m_group.sid));
  m_elements[kNameValue].SetText(m_group.name);
  for (int i = 0; i < 3; ++i)
    m_elements[kAnyone + i].SetText(QString::fromUtf16(kValidationNames[i]));
  m_pName->setText(m_group.name);
  m_pSynopsis->setPlainText(m_group.synopsis);

  AddTabStopControl(&m_elements[kModify]);
  AddTabStopWindow(m_pName);
  for (int id : {kAnyone, kVerify, kNobody})
    AddTabStopControl(&m_elements[id]);
  AddTabStopWindow(m_pSynopsis);
  AddTabStopControl(&m_elements[kSave]);
  BuildTabOrder();

  LoadSkin();
  const int w = width();
  const int h = height();
  m_elements[kPicture].MoveTo(QRect(22, 15, 75, 75));
  m_elements[kPictureFrame].MoveTo(QRect(20, 12, 110, 110));
  m_elements[kTitle].MoveTo(QRect(108, 30, 450, 25));
  m_elements[kClose].MoveTo(QRect(w - 40, 0, 0, 0));
  m_elements[kModify].MoveTo(QRect(w - 80, 68, 60, 22));
  m_elements[kIdLabel].MoveTo(QRect(20, 117, 60, 15));
  m_elements[kIdValue].MoveTo(QRect(83, 117, 200, 15));
  m_elements[kNameLabel].MoveTo(QRect(20, 147, 60, 15));
  m_elements[kNameValue].MoveTo(QRect(83, 147, 300, 18));
  m_elements[kValidationLabel].MoveTo(QRect(20, 177, 66, 15));
  for (int i = 0; i < 3; ++i)
    m_elements[kAnyone + i].MoveTo(QRect(83 + 95 * i, 177, 90, 16));
  m_elements[kSave].MoveTo(QRect(313, h - 42, 74, 27));
  m_elements[kMasterLabel].MoveTo(QRect(w - 170, 109, 100, 15));
  m_elements[kAdminLabel].MoveTo(QRect(w - 170, 167, 100, 15));
  m_pName->setGeometry(83, 149, 296, 18);
  m_pSynopsis->setGeometry(83, 210, 296, 98);

  // Must run before ShowMode, which decides from m_people whether the administrators' heading is
  // visible.
  ShowMasterAndAdmins();
  // Read only here for the button's look, so a later SetMemberOnly would not change it;
  // OnControlClick tests the flag again on each click.
  if (m_bMemberOnly) m_elements[kModify].m_bEnabled = false;
  ShowMode();
  m_bInit = true;
  return true;
}

void CEditGroupDlg::LoadSkin() {
  m_pBackground = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  SetPrimaryButtonImage(m_elements[kSave], LoadSkinImage(QStringLiteral("V4_4_Btn_3.png")));
  CExControl& modify = m_elements[kModify];
  modify.SetImage(LoadSkinImage(QStringLiteral("groupmanager_btn.png")), 4);
  modify.m_clrText = modify.m_clrHover = modify.m_clrPressed = RGB(255, 255, 255);
  modify.m_bAlignCenter = true;
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (int id : {kAnyone, kVerify, kNobody})
    SetRadioImage(m_elements[id], radio);
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  // Covers ids 2 to 10; the two headings over the people get the lighter grey, 68 instead of 51.
  for (int id = kIdLabel; id <= kSynopsisValue; ++id)
    m_elements[id].m_clrText = m_elements[id].m_clrHover =
        id == kMasterLabel || id == kAdminLabel ? kPeopleLabelColor : kValueColor;
  for (CExControl& name : m_slots[1])
    name.m_clrText = name.m_clrHover = kValueColor;
  SetGroupPicture(*this, m_elements[kPicture], m_elements[kPictureFrame]);
  CSkinScrollWnd::SkinWindow(m_pScrollFrame, m_pSynopsis,
                             LoadSkinImage(QStringLiteral("kiv_scrollbar.gif")));
  update();
}

void CEditGroupDlg::ShowMasterAndAdmins() {
  m_people = PeopleSlots(m_store, m_group);
  m_elements[kAdminLabel].SetVisible(m_people.size() > 1);
  const int w = width();
  for (int slot = 0; slot < kSlots; ++slot) {
    const bool filled = slot < static_cast<int>(m_people.size());
    // The master stands at y 127 under his own heading. Administrators start lower to leave room
    // for theirs: slot 1 at 149 + 35 = 184, slot 5 at 149 + 175 = 324.
    const int top = slot == 0 ? 127 : 149 + 35 * slot;
    CExControl& avatar = m_slots[0][slot];
    CExControl& name = m_slots[1][slot];
    avatar.SetVisible(filled);
    name.SetVisible(filled);
    // An unfilled slot is only hidden and keeps its old contents; drawing and clicks have to leave
    // it out by visibility or by the size of m_people.
    if (!filled) continue;
    const ContactInfo& person = m_people[static_cast<std::size_t>(slot)];
    // The person's own picture or built-in avatar, round, grey while offline.
    QImage picture;
    // The value 10000 marks a person's own picture. If the cache has none, the fallback below
    // treats 10000 as out of range and uses built-in avatar 0, as it does for a negative number.
    if (person.m_nAvatar == 10000) picture = AvatarCache::Instance().Picture(person.m_nId);
    if (picture.isNull())
      picture = BuiltInAvatarPicture(person.m_nAvatar >= 0 && person.m_nAvatar < 10000
                                         ? person.m_nAvatar
                                         : 0);
    picture = picture.scaled(kAvatarSize, kAvatarSize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    avatar.m_bRound = true;
    avatar.SetGdiObject(IsShownGrey(person) ? MakeBitmapGray(picture) : picture);
    avatar.MoveTo(QRect(w - 170, top, kAvatarSize, kAvatarSize));
    name.SetText(person.m_strName);
    name.MoveTo(QRect(w - 130, top + 7, 120, 15));
  }
}

void CEditGroupDlg::ShowMode() {
  const GroupDialogFace face = FaceOf(m_bModify);
  ApplyFace(face, m_elements, kTitle, kPictureFrame);
  // Set after ApplyFace, like the synopsis value below, so that these choices have the last word
  // over the face.
  m_elements[kAdminLabel].SetVisible(m_people.size() > 1);
  // In view mode the synopsis label takes the place of the validation label at (20, 177). Modify
  // mode needs that row for the radios, so the synopsis moves 30 pixels down.
  m_elements[kSynopsisLabel].MoveTo(QRect(20, m_bModify ? 207 : 177, 60, 15));
  m_elements[kSynopsisValue].MoveTo(QRect(83, m_bModify ? 213 : 182, 300, 165));
  m_elements[kSynopsisValue].SetVisible(false);  // drawn wrapped by DrawDialog in view mode
  m_pName->setVisible(m_bModify);
  m_pSynopsis->setVisible(m_bModify);
  CheckValidationRadio(m_elements, kAnyone, m_group.validate_type);
  update();
}

void CEditGroupDlg::DrawDialog(QPainter* dc) {
  const int w = width();
  const int h = height();
  DrawGroupDialogBackground(*this, dc, m_pBackground);
  // A one-pixel line and a grey panel for the people, from y 101 down to 57 pixels above the
  // bottom. The panel ends one pixel before the right edge: w - 180 + 179 = w - 1.
  dc->fillRect(QRect(w - 181, 101, 1, h - 101 - 57), QColor(218, 218, 218));
  dc->fillRect(QRect(w - 180, 101, 179, h - 101 - 57), QColor(244, 244, 244));
  DrawCardBand(*this, dc, m_pBackground);
  if (m_bModify) {
    DrawEditFrame(*this, dc, m_pName, m_pName->m_bHover);
    DrawEditFrame(*this, dc, m_pSynopsis, m_pSynopsis->m_bHover);
  } else {
    dc->setFont(ValueFont());
    dc->setPen(ColorFromRef(kValueColor));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The text box starts at the synopsis value's position in ShowMode (83, 182), so the two must
    // be moved together. It ends 61 pixels above the bottom edge.
    dc->drawText(QRectF(83, 182, 300, h - 57 - 182 - 4), m_group.synopsis, option);
  }
  // The elements; the picture frame last, over the picture; the people's round avatars.
  m_elements[kPictureFrame].m_bVisible = false;
  DrawControls(dc);
  m_elements[kPictureFrame].m_bVisible = true;
  DrawGroupPicture(dc, m_elements[kPicture], m_elements[kPictureFrame]);
  for (CExControl& avatar : m_slots[0])
    if (avatar.m_bVisible) avatar.Draw(dc);
}

bool CEditGroupDlg::OnControlClick(int id) {
  if (id >= kFirstAvatar) {
    // An avatar and the name beside it lead to the same person: 102 and 202 both give slot 1.
    // Without people in the slot or without a host the click does nothing but still counts as
    // handled.
    const int slot = (id >= kFirstName ? id - kFirstName : id - kFirstAvatar);
    if (slot < static_cast<int>(m_people.size()) && m_host != nullptr)
      m_host->ShowContactCard(m_people[static_cast<std::size_t>(slot)].m_nId);
    return true;
  }
  switch (id) {
    case kClose:
      hide();
      // Deletion waits for the event loop because this runs inside the dialog's own click
      // handling; hide() makes the window disappear at once.
      deleteLater();
      break;
    case kModify:
      if (!m_bMemberOnly) ToggleModify();
      break;
    case kSave:
      SaveChanges();
      break;
    case kAnyone:
    case kVerify:
    case kNobody:
      SelectValidation(static_cast<std::uint16_t>(id - kAnyone));
      break;
    default:
      break;
  }
  return true;
}

void CEditGroupDlg::ToggleModify() {
  m_bModify = !m_bModify;
  ShowMode();
}

void CEditGroupDlg::SelectValidation(std::uint16_t type) {
  // Written straight into the copy, unlike the texts. A choice made before leaving modify mode by
  // the button therefore remains selected and goes out with the next save.
  m_group.validate_type = type;
  CheckValidationRadio(m_elements, kAnyone, type);
  update();
}

void CEditGroupDlg::SaveChanges() {
  const std::optional<GroupTexts> texts =
      CheckGroupTexts(m_pName->text(), m_pSynopsis->toPlainText());
  // Returns before anything is copied, so the dialog stays in modify mode with the typed texts.
  if (!texts) {
    PanePrompts::Current().Ask(this, QString::fromUtf16(kEmptyGroupName), 0);
    return;
  }
  m_group.name = texts->name;
  m_group.synopsis = texts->synopsis;
  // Without a list the new texts still appear in this window, but nothing is passed on.
  if (m_groups != nullptr)
    m_groups->ModifyGroup(m_group.id, m_group.validate_type, m_group.name, m_group.synopsis);
  // Only the name needs copying into elements, as DrawDialog reads the synopsis from m_group.
  m_elements[kNameValue].SetText(m_group.name);
  m_elements[kTitle].SetText(m_group.name);
  // Cleared before ShowMode, which picks the face and the visibility of the edits from this flag.
  m_bModify = false;
  ShowMode();
}
