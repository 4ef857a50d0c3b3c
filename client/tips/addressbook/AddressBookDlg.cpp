/*
 * Shows the address book as a two-level tree, groups on top and contacts below, each item carrying
 * its row's id. Buttons, menu, double click and drop lead to methods that take ids from the
 * selection or the current item, ask the host where input is needed, call m_book, and change the
 * tree only on kDone. Create has to run before Open, since it makes and fills the tree. Closing
 * only hides the window, so book and tree stay loaded for the next opening.
 */
#include "AddressBookDlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "AddressBookHost.h"
#include "AddressBookTree.h"
#include "SkinDraw.h"
#include "SkinFiles.h"

namespace {

constexpr int kIdRole = Qt::UserRole;

QString CommandText(int command) {
  switch (command) {
    case CAddressBookDlg::kEditContact:
      return QStringLiteral("查看/修改联系人资料");
    case CAddressBookDlg::kDeleteContacts:
      return QStringLiteral("删除联系人");
    case CAddressBookDlg::kAddContactCommand:
      return QStringLiteral("添加联系人");
    case CAddressBookDlg::kRenameGroup:
      return QStringLiteral("重命名通讯录分组");
    default:
      return QStringLiteral("删除通讯录分组");
  }
}

}  // namespace

// The host is kept by reference and has to outlive the window.
CAddressBookDlg::CAddressBookDlg(AddressBookHost& host, QString databasePath)
    : CTenSileDialog(nullptr), m_host(host), m_book(std::move(databasePath)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

CAddressBookDlg::~CAddressBookDlg() = default;

void CAddressBookDlg::Create() {
  OnInitDialog();
}

// The order matters: LoadTree comes last because filling the tree changes the selection, and
// UpdateAddContact then needs both the tree and the button's element.
bool CAddressBookDlg::OnInitDialog() {
  CTenSileDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("通讯录"));
  resize(kWidth, kHeight);
  setMinimumSize(kWidth, kHeight);
  m_tree = new CAddressBookTree(this);
  m_tree->m_onDrop = [this](QTreeWidgetItem* target) { DropOn(target); };
  m_tree->m_onMenu = [this](QTreeWidgetItem* clicked) { ShowMenu(clicked); };
  QObject::connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
                   [this] { UpdateAddContact(); });
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // A contact's item has a parent, a group's has none; a double click on a group is left to the
    // tree, which expands or folds it.
    if (item->parent() != nullptr) EditContact();
  });
  CreateElements();
  LoadSkin();
  Layout();
  LoadTree();
  return true;
}

void CAddressBookDlg::CreateElements() {
  struct Plan {
    int id;
    int kind;
    const char* text;
  };
  const Plan plans[] = {
      {kAddGroup, CExControl::kPushButton, "添加分组"},
      {kMinimize, CExControl::kPushButton, ""},
      {kMaximize, CExControl::kPushButton, ""},
      {kClose, CExControl::kPushButton, ""},
      {kTitle, CExControl::kLabel, "通讯录"},
      {kAddContact, CExControl::kPushButton, "添加联系人"},
  };
  // Element ids double as indexes into m_elements, which therefore has kAddContact + 1 = 8 places.
  // A new element with a higher id needs a larger array.
  for (const Plan& plan : plans) {
    CExControl& element = ElementAt(plan.id);
    element.m_nID = plan.id;
    element.m_nKind = plan.kind;
    element.m_strText = QString::fromUtf8(plan.text);
    element.m_strTip =
        plan.id == kAddGroup || plan.id == kAddContact ? element.m_strText : QString();
    element.m_bAlignCenter = plan.id == kAddGroup || plan.id == kAddContact;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    AddControl(plan.id, &element);
  }
}

void CAddressBookDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  for (int id : {kMinimize, kMaximize, kClose}) {
    CExControl& button = ElementAt(id);
    button.m_pImage = caption;
    button.m_nFrameWidth = button.m_nFrameHeight = 40;
    button.m_nFrameCount = 3;
    // The row in the picture follows from the id: kMinimize gives 0, kMaximize 40 and kClose 80,
    // so these three have to stay consecutive in the enum.
    button.m_nSrcY = (id - kMinimize) * 40;
  }
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kAddGroup, kAddContact}) {
    ElementAt(id).SetImage(button, 4);
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = RGB(33, 37, 40);
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  update();
}

// The window buttons are placed from the right edge: at the least width of 360 they start at 240,
// 280 and 320. At 360 by 400 the tree measures 358 by 318, which leaves one pixel free at the
// left, right and bottom. The tree is null until OnInitDialog makes it, after its resize, hence
// the check.
void CAddressBookDlg::Layout() {
  const int w = width(), h = height();
  ElementAt(kAddGroup).MoveTo(QRect(20, 47, 80, 25));
  ElementAt(kAddContact).MoveTo(QRect(110, 47, 95, 25));
  ElementAt(kMinimize).MoveTo(QRect(w - 120, 0, 40, 40));
  ElementAt(kMaximize).MoveTo(QRect(w - 80, 0, 40, 40));
  ElementAt(kClose).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kTitle).MoveTo(QRect(20, 15, w - 100, 15));
  if (m_tree != nullptr) m_tree->setGeometry(1, 81, w - 2, h - 82);
}

void CAddressBookDlg::OnResized() {
  Layout();
  update();
}

void CAddressBookDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_form) ::DrawSkinStrip(this, dc, m_form, 490, 310, 55, 160, 10, 50);
  dc->fillRect(QRect(1, 79, width() - 2, 1), QColor(196, 201, 205));
  DrawControls(dc);
}

std::int32_t CAddressBookDlg::IdOf(const QTreeWidgetItem* item) {
  // A missing item becomes 0, the value the book takes for a failed insert and so never gives to a
  // row it adds.
  return item == nullptr ? 0 : item->data(0, kIdRole).toInt();
}

QTreeWidgetItem* CAddressBookDlg::ItemOf(std::int32_t id) const {
  for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = m_tree->topLevelItem(g);
    if (IdOf(group) == id) return group;
    for (int c = 0; c < group->childCount(); ++c)
      if (IdOf(group->child(c)) == id) return group->child(c);
  }
  return nullptr;
}

QTreeWidgetItem* CAddressBookDlg::AddItem(const AddressBookEntry& entry) {
  auto* item = new QTreeWidgetItem(QStringList{AddressBook::Label(entry)});
  item->setData(0, kIdRole, entry.id);
  // The higher row makes room for the second line that Label adds when there is a mobile number.
  item->setSizeHint(0, QSize(0, entry.IsGroup() || entry.mobilephone.isEmpty() ? 26 : 36));
  // Groups refuse dragging and contacts refuse drops, which leaves moving contacts onto groups. A
  // contact finds its place through its group's item, so the group has to be added first.
  if (entry.IsGroup()) {
    item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    m_tree->addTopLevelItem(item);
  } else if (QTreeWidgetItem* group = ItemOf(entry.pid)) {
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    group->addChild(item);
  }
  return item;
}

void CAddressBookDlg::LoadTree() {
  m_tree->clear();
  m_book.Load();
  for (const AddressBookEntry& group : m_book.Groups()) {
    AddItem(group);
    for (const AddressBookEntry& contact : m_book.Contacts(group.id))
      AddItem(contact);
  }
  if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
  UpdateAddContact();
}

void CAddressBookDlg::Open() {
  // Only a hidden window starts afresh; a visible or minimised one keeps its selection.
  if (isHidden()) {
    m_tree->clearSelection();
    if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
  }
  showNormal();
  raise();
  activateWindow();
}

void CAddressBookDlg::UpdateAddContact() {
  const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
  // Selection and current item are separate in Qt: a group can be current while nothing is
  // selected. AddContact works on the current item, so both are tested.
  const bool one = selected.size() == 1 && m_tree->currentItem() != nullptr &&
                   m_tree->currentItem()->parent() == nullptr;
  if (ElementAt(kAddContact).m_bEnabled == one) return;
  ElementAt(kAddContact).m_bEnabled = one;
  ElementAt(kAddContact).Invalidate();
}

void CAddressBookDlg::AddGroup() {
  const std::optional<QString> name =
      m_host.AskGroupName(this, QStringLiteral("添加新组"), QStringLiteral("分组名称："), {});
  if (!name) return;
  std::int32_t id = 0;
  const AddressBook::Result result = m_book.AddGroup(*name, &id);
  if (result == AddressBook::Result::kExists) m_host.Tell(this, QStringLiteral("该组名已经存在！"));
  // The book stored the trimmed name, so the item is made from its row and not from the typed
  // text.
  if (result == AddressBook::Result::kDone) AddItem(*m_book.Find(id));
}

void CAddressBookDlg::RenameGroup() {
  QTreeWidgetItem* item = m_tree->currentItem();
  const AddressBookEntry* group = m_book.Find(IdOf(item));
  if (group == nullptr || !group->IsGroup()) return;
  const std::optional<QString> name = m_host.AskGroupName(
      this, QStringLiteral("重命名联系人组"), QStringLiteral("编辑分组名："), group->name);
  if (!name) return;
  const AddressBook::Result result = m_book.RenameGroup(group->id, *name);
  if (result == AddressBook::Result::kExists) m_host.Tell(this, QStringLiteral("该组名已经存在！"));
  if (result == AddressBook::Result::kDone) item->setText(0, *name);
}

// Serves both the button and the menu, so it checks for itself that the current item is a group.
void CAddressBookDlg::AddContact() {
  QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr || item->parent() != nullptr) return;
  AddressBookEntry contact;
  if (!m_host.EditContact(this, contact, true)) return;
  std::int32_t id = 0;
  const AddressBook::Result result = m_book.AddContact(IdOf(item), contact, &id);
  if (result == AddressBook::Result::kEmpty) m_host.Tell(this, QStringLiteral("姓名不能为空！"));
  if (result != AddressBook::Result::kDone) return;
  AddItem(*m_book.Find(id));
  item->setExpanded(true);
}

void CAddressBookDlg::EditContact() {
  QTreeWidgetItem* item = m_tree->currentItem();
  const AddressBookEntry* stored = m_book.Find(IdOf(item));
  if (stored == nullptr || stored->IsGroup()) return;
  // The host edits a copy, so a cancelled dialog or a refused update leaves the stored entry as it
  // was.
  AddressBookEntry contact = *stored;
  if (!m_host.EditContact(this, contact, false)) return;
  const AddressBook::Result result = m_book.UpdateContact(contact);
  if (result == AddressBook::Result::kEmpty) m_host.Tell(this, QStringLiteral("姓名不能为空！"));
  if (result == AddressBook::Result::kDone) item->setText(0, AddressBook::Label(contact));
}

std::vector<std::int32_t> CAddressBookDlg::SelectedIds(bool groups) const {
  std::vector<std::int32_t> ids;
  for (const QTreeWidgetItem* item : m_tree->selectedItems())
    if ((item->parent() == nullptr) == groups) ids.push_back(IdOf(item));
  return ids;
}

void CAddressBookDlg::DeleteSelected(bool groups) {
  const std::vector<std::int32_t> ids = SelectedIds(groups);
  const AddressBook::Result result = groups ? m_book.DeleteGroups(ids) : m_book.DeleteContacts(ids);
  if (result != AddressBook::Result::kDone) return;
  // Deleting a group's item deletes the items of its contacts too. Clearing the current item
  // afterwards keeps later commands from acting on a neighbour that Qt made current.
  for (const std::int32_t id : ids)
    delete ItemOf(id);
  m_tree->clearSelection();
  m_tree->setCurrentItem(nullptr);
}

// Relies on the tree having made the clicked item part of the selection, so a single selected item
// is the clicked one. Two contacts give {kDeleteContacts}; a group together with a contact, or
// several groups with the built-in one among them, give no commands.
std::vector<int> CAddressBookDlg::MenuCommands(QTreeWidgetItem* clicked) const {
  const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
  if (clicked == nullptr || selected.isEmpty()) return {};
  const auto deletable = [this](const QTreeWidgetItem* item) {
    const AddressBookEntry* entry = m_book.Find(IdOf(item));
    return entry != nullptr && entry->candel;
  };
  if (selected.size() == 1) {
    if (clicked->parent() != nullptr) return {kEditContact, kDeleteContacts};
    std::vector<int> commands{kAddContactCommand, kRenameGroup};
    if (deletable(clicked)) commands.push_back(kDeleteGroups);
    return commands;
  }
  const bool contacts = std::all_of(selected.begin(), selected.end(), [](const QTreeWidgetItem* i) {
    return i->parent() != nullptr;
  });
  if (contacts) return {kDeleteContacts};
  const bool groups = std::all_of(selected.begin(), selected.end(), [&](const QTreeWidgetItem* i) {
    return i->parent() == nullptr && deletable(i);
  });
  if (groups) return {kDeleteGroups};
  return {};
}

void CAddressBookDlg::ShowMenu(QTreeWidgetItem* clicked) {
  const std::vector<int> commands = MenuCommands(clicked);
  if (commands.empty()) return;
  QStringList texts;
  for (const int command : commands)
    texts << CommandText(command);
  const std::optional<int> chosen = m_host.ChooseFromMenu(this, texts);
  // The answer is an index into texts, which runs parallel to commands: for the built-in group 0
  // is kAddContactCommand and 1 is kRenameGroup. An index out of range is ignored.
  if (chosen && *chosen >= 0 && *chosen < static_cast<int>(commands.size()))
    RunCommand(commands[static_cast<std::size_t>(*chosen)]);
}

void CAddressBookDlg::RunCommand(int command) {
  switch (command) {
    case kDeleteContacts:
      DeleteSelected(false);
      break;
    case kEditContact:
      EditContact();
      break;
    case kDeleteGroups:
      DeleteSelected(true);
      break;
    case kRenameGroup:
      RenameGroup();
      break;
    case kAddContactCommand:
      AddContact();
      break;
    default:
      break;
  }
}

void CAddressBookDlg::DropOn(QTreeWidgetItem* target) {
  if (target == nullptr || target->parent() != nullptr) return;
  std::vector<std::int32_t> moving;
  // Ids are collected first because the loop below deletes the items. With no contact from another
  // group the list is empty, MoveContacts answers kUnchanged and the tree stays as it is.
  for (const QTreeWidgetItem* item : m_tree->selectedItems())
    if (item->parent() != nullptr && item->parent() != target) moving.push_back(IdOf(item));
  if (m_book.MoveContacts(moving, IdOf(target)) != AddressBook::Result::kDone) return;
  for (const std::int32_t id : moving) {
    // MoveContacts has already set the new pid, so AddItem hangs the fresh item under the target.
    delete ItemOf(id);
    AddItem(*m_book.Find(id));
  }
  m_tree->clearSelection();
}

bool CAddressBookDlg::OnControlClick(int id) {
  switch (id) {
    case kAddGroup:
      AddGroup();
      break;
    case kAddContact:
      AddContact();
      break;
    case kMinimize:
      showMinimized();
      break;
    case kMaximize:
      if (isMaximized())
        showNormal();
      else
        MaximizeToWorkArea();
      break;
    case kClose:
      hide();
      break;
    default:
      break;
  }
  return true;
}

bool CAddressBookDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls get the input first, then Escape hides the window as its close button does, and
  // the base class gets the rest.
  if (RouteInputToControls(msg) != 0) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    hide();
    return true;
  }
  return CTenSileDialog::PreTranslateMessage(msg);
}

void CAddressBookDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window, so the same object can be shown again.
  event->ignore();
  hide();
}
