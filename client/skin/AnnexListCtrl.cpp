/*
 * Shows files as large icons with captions and, apart from the rows, keeps a list of names and
 * sizes with their sum. The two halves are not tied together: AddItem and FindItem work on the
 * records, AddFileItem on the visible rows. An icon request goes through the lookup function
 * first, then through it again with the short name, then to the style. The default lookup asks the
 * MIME database for a type and the icon theme for its picture.
 */
#include "AnnexListCtrl.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

// For example "holiday-pictures.jpeg" becomes "tures.jpeg".
QString ShortIconName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0) return name.left(dot).right(5) + name.mid(dot);
  return name.size() < 31 ? name : name.right(30);
}

namespace {

// The desktop's icon theme gives each file type its picture. Where the current theme has no
// file-type icons (a bare window manager, the offscreen platform, which looks in no icon
// folder at all), the desktop's icon folders are searched and the freedesktop theme the
// program's packages install stands in.
void UseThemeWithFileTypeIcons() {
  // The static makes the search run once, at the first lookup of a valid type; the value itself
  // carries nothing.
  static const bool checked = [] {
    const QString probe = QStringLiteral("text-x-generic");
    if (QIcon::hasThemeIcon(probe)) return true;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory)) {
      if (!paths.contains(folder)) paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    if (!QIcon::hasThemeIcon(probe)) QIcon::setThemeName(QStringLiteral("Adwaita"));
    return true;
  }();
  (void)checked;
}

QIcon ThemeIconOf(const QMimeType& type) {
  if (!type.isValid()) return QIcon();
  UseThemeWithFileTypeIcons();
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

}  // namespace

QIcon MimeIconFor(const QString& file) {
  return ThemeIconOf(QMimeDatabase().mimeTypeForFile(file));
}

QIcon MimeIconForName(const QString& name) {
  return ThemeIconOf(QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension));
}

CAnnexListCtrl::CAnnexListCtrl(QWidget* parent, bool fullRow)
    : QWidget(parent), m_pList(new QListWidget(this)), m_iconLookup(MimeIconFor) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pList);
  m_pList->setViewMode(QListView::IconMode);
  m_pList->setIconSize(QSize(m_nIconSize, m_nIconSize));
  m_pList->setResizeMode(QListView::Adjust);
  m_pList->setMovement(QListView::Static);
  // A cell a little wider than two lines of name and size.
  m_pList->setGridSize(QSize(120, m_nIconSize + 40));
  m_pList->setWordWrap(true);
  m_pList->setTextElideMode(Qt::ElideMiddle);
  m_pList->setEditTriggers(fullRow ? QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::EditKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

void CAnnexListCtrl::AddItem(const QString& name, int size) {
  // Names are not checked for duplicates: a file added twice is recorded twice and counts twice in
  // the total.
  m_records.emplace_back(name, size);
  m_nTotal += size;
}

bool CAnnexListCtrl::FindItem(const QString& name) const {
  for (const auto& record : m_records) {
    if (record.first == name) return true;
  }
  return false;
}

void CAnnexListCtrl::AddFileItem(const QString& name, const QString& sizeText,
                                 const QString& fullPath) {
  // A path counts only when it is more than four characters longer than the name. For "a.txt" (5),
  // "C:/a.txt" (8) is passed over for the name, while "/home/a.txt" (11) is used.
  const QString source = fullPath.isEmpty() || fullPath.size() <= name.size() + 4 ? name : fullPath;
  QIcon icon = m_iconLookup(source);
  if (icon.isNull()) icon = m_iconLookup(ShortIconName(name));
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_FileIcon);
  auto* item = new QListWidgetItem(icon, name + sizeText);
  // In-place editing needs this flag on the row as well as the triggers set in the constructor.
  if (m_pList->editTriggers() != QAbstractItemView::NoEditTriggers)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  m_pList->addItem(item);
}
