/*
 * Keeps the bookmark list and an embedded page in one area of the window and shows one of them at
 * a time. Each list row stands for the record of the same index in m_records, so additions and
 * deletions change both together once the store has accepted them. Opening a bookmark goes through
 * the address check and then either to the external opener or to the embedded browser. m_listMode
 * and m_pageLoaded decide what is visible, and code that changes them calls LayoutControls
 * afterwards.
 */
#include "BookMarkListDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <utility>

#include "BrowserModule.h"
#include "EditBookMarkDlg.h"
#include "SharedFonts.h"
#include "UserSetup.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 400;
constexpr int kTop = 81;
const QString kDefaultMark = QStringLiteral("\n(默认)");

}  // namespace

CBookMarkListDlg::CBookMarkListDlg(BookmarkStore store, std::unique_ptr<IUrlOpener> opener)
    : CTenSileDialog(nullptr), m_store(std::move(store)), m_opener(std::move(opener)) {
  setWindowTitle(QStringLiteral("网络书签"));
  setMinimumSize(kWidth, kHeight);
  resize(kWidth, kHeight);
  m_title = new QLabel(QStringLiteral("网络书签"), this);
  m_title->setFont(MakeSkinFont(12, 400, false, QStringLiteral("宋体")));
  m_notice = new QLabel(this);
  m_notice->setStyleSheet(QStringLiteral("color: rgb(190, 40, 30)"));
  // The text doubles as the tooltip. The three caption buttons get symbols as their text further
  // down but keep the words as tooltips.
  const auto button = [this](const QString& text, auto action) {
    auto* b = new QPushButton(text, this);
    b->setToolTip(text);
    QObject::connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  m_add = button(QStringLiteral("添加书签"), [this] { AddBookmark(); });
  m_toList = button(QStringLiteral("书签列表"), [this] { ToggleList(); });
  m_forward = button(QStringLiteral("前进"), [this] {
    if (m_browser) m_browser->GoStep(IBrowserControl::Step::Forward);
  });
  m_back = button(QStringLiteral("后退"), [this] {
    if (m_browser) m_browser->GoStep(IBrowserControl::Step::Back);
  });
  m_refresh = button(QStringLiteral("刷新"), [this] {
    if (m_browser) m_browser->GoStep(IBrowserControl::Step::Reload);
  });
  m_minimise = button(QStringLiteral("最小化"), [this] { showMinimized(); });
  m_maximise = button(QStringLiteral("最大化"), [this] {
    if (isMaximized())
      showNormal();
    else
      showMaximized();
  });
  m_close = button(QStringLiteral("关闭"), [this] { OnCancel(); });
  for (QPushButton* b : {m_minimise, m_maximise, m_close})
    b->setFlat(true);
  m_minimise->setText(QStringLiteral("–"));
  m_maximise->setText(QStringLiteral("□"));
  m_close->setText(QStringLiteral("×"));
  m_list = new QListWidget(this);
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(15);
  m_list->setFont(arial);
  m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: none; }"));
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(m_list, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* item) { OpenBookmark(m_list->row(item)); });
  QObject::connect(m_list, &QListWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) {
                     // Without a current row there is no menu. exec blocks until an entry is
                     // picked or the menu is dismissed, and the picked entry's data carries the
                     // command number.
                     if (const std::unique_ptr<QMenu> menu = CreateRowMenu()) {
                       if (QAction* chosen = menu->exec(m_list->viewport()->mapToGlobal(at)))
                         RunCommand(chosen->data().toInt());
                     }
                   });
  BrowserHooks hooks;
  // The page view stays out of sight until this hook runs. The bool is ignored, and in list mode
  // the list stays in front.
  hooks.loaded = [this](bool) {
    m_pageLoaded = true;
    LayoutControls();
  };
  m_browser = BrowserModule::CreateControl(this, std::move(hooks), {});
  LoadBookmarks();
  LayoutControls();
}

CBookMarkListDlg::~CBookMarkListDlg() = default;

QString CBookMarkListDlg::Label(const BookmarkRecord& record) const {
  return record.isdefault == 1 ? record.name + kDefaultMark : record.name;
}

// Needs exactly one list item per record. A default row is 44 pixels high instead of 26 because
// its label has a second line.
void CBookMarkListDlg::Relabel() {
  for (size_t row = 0; row < m_records.size(); ++row) {
    QListWidgetItem* item = m_list->item(static_cast<int>(row));
    item->setText(Label(m_records[row]));
    item->setSizeHint(QSize(0, m_records[row].isdefault == 1 ? 44 : 26));
  }
}

void CBookMarkListDlg::LoadBookmarks() {
  m_list->clear();
  m_records.clear();
  const std::optional<std::vector<BookmarkRecord>> records = m_store.Load();
  // A store that cannot be read leaves the list empty.
  if (!records) return;
  m_records = *records;
  for (const BookmarkRecord& record : m_records) {
    // The constructor with a parent appends the item to the list, which then owns it. It stays
    // blank until Relabel gives it text and height.
    new QListWidgetItem(m_list);
    if (record.isdefault == 1) m_currentAddress = record.address;
  }
  Relabel();
}

void CBookMarkListDlg::OpenBookmark(int row) {
  if (row < 0 || row >= static_cast<int>(m_records.size())) return;
  const QString& stored = m_records[static_cast<size_t>(row)].address;
  const std::optional<QUrl> url = BookmarkWebAddress(stored);
  if (!url) {
    m_notice->setText(
        QStringLiteral("只能打开 http 或 https 网址，此书签地址已拒绝：%1").arg(stored));
    return;
  }
  m_notice->clear();
  // A setting other than 0 sends the address out of the program and leaves the window in the mode
  // it was in.
  if (UserSetup::Instance().openType != 0) {
    m_opener->Open(*url);
    return;
  }
  m_listMode = false;
  // Cleared before the layout, so that the loading text shows instead of the previous page until
  // the loaded hook runs.
  m_pageLoaded = false;
  LayoutControls();
  if (m_browser) m_browser->Navigate(url->toString());
}

void CBookMarkListDlg::OpenUrlInBrowser() {
  for (size_t row = 0; row < m_records.size(); ++row) {
    // The default is found again by its address, not its id, so the first row with that address
    // opens. An empty remembered address matches no row.
    if (!m_currentAddress.isEmpty() && m_records[row].address == m_currentAddress) {
      OpenBookmark(static_cast<int>(row));
      return;
    }
  }
}

void CBookMarkListDlg::ToggleList() {
  if (m_listMode) {
    m_listMode = false;
    m_pageLoaded = false;
    // The view starts blank, so a page opened earlier does not come back when the user leaves the
    // list.
    if (m_browser) m_browser->Navigate(QStringLiteral("about:blank"));
  } else {
    m_listMode = true;
  }
  LayoutControls();
}

void CBookMarkListDlg::ShowFromLauncher() {
  if (m_firstOpen) {
    show();
    m_firstOpen = false;
    OpenUrlInBrowser();
  } else if (!isVisible()) {
    // A window hidden by closing returns at its starting size, in the middle of the primary
    // screen's available area and in list mode. One that is still visible keeps its size, place
    // and mode.
    resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
    show();
    if (!m_listMode) ToggleList();
  }
  raise();
  activateWindow();
}

std::unique_ptr<QMenu> CBookMarkListDlg::CreateRowMenu() {
  const int row = m_list->currentRow();
  if (row < 0 || row >= static_cast<int>(m_records.size())) return nullptr;
  const bool isDefault = m_records[static_cast<size_t>(row)].isdefault == 1;
  // The window is the menu's Qt parent, but the caller owns the menu. Deleting it through the
  // pointer also takes it out of the parent's children, so it is not deleted twice.
  auto menu = std::make_unique<QMenu>(this);
  const auto add = [&](const QString& text, int command) {
    menu->addAction(text)->setData(command);
  };
  add(QStringLiteral("打开"), kOpen);
  if (!isDefault) add(QStringLiteral("设置为默认书签"), kSetDefault);
  if (isDefault) add(QStringLiteral("取消默认书签"), kCancelDefault);
  add(QStringLiteral("修改"), kModify);
  add(QStringLiteral("删除"), kDelete);
  return menu;
}

// Changes only the records in memory and their labels; the database rows are the store's work. The
// mark of the given row stays as the caller left it.
void CBookMarkListDlg::UnmarkOthers(int row) {
  for (size_t i = 0; i < m_records.size(); ++i)
    if (static_cast<int>(i) != row) m_records[i].isdefault = 0;
  Relabel();
}

bool CBookMarkListDlg::RunModalEditor(CEditBookMarkDlg& editor) {
  if (runEditor) return runEditor(editor);
  return editor.DoModal() == IDOK;
}

void CBookMarkListDlg::RunCommand(int command) {
  const int row = m_list->currentRow();
  if (row < 0 || row >= static_cast<int>(m_records.size())) return;
  // This reference points into m_records, so it must not be used after the erase under kDelete.
  BookmarkRecord& record = m_records[static_cast<size_t>(row)];
  switch (command) {
    case kOpen:
      OpenBookmark(row);
      break;
    case kSetDefault:
      if (m_store.SetDefault(record.id)) record.isdefault = 1;
      UnmarkOthers(row);
      break;
    case kCancelDefault:
      if (m_store.CancelDefault(record.id)) {
        record.isdefault = 0;
        Relabel();
      }
      break;
    case kModify: {
      CEditBookMarkDlg editor(this, 0);
      editor.name = record.name;
      editor.address = record.address;
      editor.isdefault = record.isdefault;
      // Fill copies the editor's fields into its controls, so it has to come after the three
      // assignments.
      editor.Fill();
      if (!RunModalEditor(editor)) break;
      // The edits go into a copy, so a failed write leaves the record and its row as they were.
      BookmarkRecord changed = record;
      changed.name = editor.name;
      changed.address = editor.address;
      changed.isdefault = editor.isdefault;
      if (!m_store.Modify(changed)) break;
      record = changed;
      if (record.isdefault == 1) UnmarkOthers(row);
      Relabel();
      break;
    }
    case kDelete:
      if (m_store.Delete(record.id)) {
        // Record and item are removed together, or the later rows would point at the wrong
        // records. takeItem ends the list's ownership, so the item has to be deleted here.
        m_records.erase(m_records.begin() + row);
        delete m_list->takeItem(row);
      }
      break;
    default:
      break;
  }
}

void CBookMarkListDlg::AddBookmark() {
  setFocus();
  CEditBookMarkDlg editor(this, 1);
  editor.Fill();
  if (!RunModalEditor(editor)) return;
  BookmarkRecord record;
  record.isdefault = editor.isdefault;
  record.name = editor.name;
  record.address = editor.address;
  // Later changes find the bookmark by the id given here, so a record that got none is not listed.
  const std::optional<std::int32_t> id = m_store.Add(record);
  if (!id) return;
  record.id = *id;
  m_records.push_back(record);
  new QListWidgetItem(m_list);
  // UnmarkOthers ends in Relabel, so the new blank item gets its label in both branches. The new
  // record is the last one: with five records its row is 4.
  if (record.isdefault == 1)
    UnmarkOthers(static_cast<int>(m_records.size()) - 1);
  else
    Relabel();
}

void CBookMarkListDlg::LayoutControls() {
  const int w = width();
  const int h = height();
  m_title->setGeometry(20, 15, w - 100, 15);
  m_minimise->setGeometry(w - 120, 0, 40, 30);
  m_maximise->setGeometry(w - 80, 0, 40, 30);
  m_close->setGeometry(w - 40, 0, 40, 30);
  m_notice->setGeometry(130, 47, w - 140, 24);
  m_add->setGeometry(20, 47, 80, 24);
  // Takes the same place as the add button, which works because the two are never visible
  // together.
  m_toList->setGeometry(20, 47, 70, 24);
  m_forward->setGeometry(95, 47, 50, 24);
  m_back->setGeometry(150, 47, 50, 24);
  m_refresh->setGeometry(205, 47, 50, 24);
  m_add->setVisible(m_listMode);
  for (QPushButton* b : {m_toList, m_forward, m_back, m_refresh})
    b->setVisible(!m_listMode);
  // At the starting size of 360 by 400 this is 358 by 318 pixels from (1, 81). Its last row is
  // 398, which leaves the outermost pixel for the border drawn in DrawDialog.
  const QRect area(1, kTop, w - 2, h - kTop - 1);
  // The widget not in use is moved far to the right instead of being hidden. While a page loads
  // both are out there, which leaves the area free for the loading text.
  m_list->setGeometry(m_listMode ? area : area.translated(10000, 0));
  if (m_browser)
    m_browser->Widget()->setGeometry(!m_listMode && m_pageLoaded ? area
                                                                 : area.translated(10002, 0));
  // The loading text depends on the same two flags, so the background must be painted again even
  // when the size is unchanged.
  update();
}

void CBookMarkListDlg::resizeEvent(QResizeEvent* event) {
  CTenSileDialog::resizeEvent(event);
  LayoutControls();
}

void CBookMarkListDlg::OnCancel() {
  hide();
  // Closing only hides the window and the browser lives on, so a blank page takes the place of the
  // one that would stay loaded unseen.
  if (!m_listMode && m_browser) m_browser->Navigate(QStringLiteral("about:blank"));
}

void CBookMarkListDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), QColor(240, 244, 248));
  dc->setPen(QColor(196, 201, 205));
  dc->drawRect(rect().adjusted(0, 0, -1, -1));
  dc->drawLine(1, 79, width() - 1, 80);
  if (!m_listMode && !m_pageLoaded) {
    dc->setPen(QColor(46, 42, 41));
    const int w = width();
    const int h = height();
    // Painted on the window itself, so it can be seen only while the list and the page view are
    // both moved away. With a width of 360 the box runs from x 112 to 248.
    dc->drawText(QRect(w / 2 - 68, h / 2 + 5, 136, 20), Qt::AlignCenter,
                 QStringLiteral("正在加载，请稍候！"));
  }
}
