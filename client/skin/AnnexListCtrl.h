#pragma once
// The attachment list: file attachments as large icons with their names and sizes, and the
// running total of the sizes the owner has added.
//
// Icons come from the desktop's MIME database and icon theme, looked up by the file's name
// (or its full path). A name the theme has no icon for is retried in a shorter form; a file
// that still has none shows the style's plain file icon.

#include <QIcon>
#include <QListWidget>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CAnnexListCtrl : public QWidget {
 public:
  // The icon for a file name or path; a null icon when there is none.
  using IconLookup = std::function<QIcon(const QString& file)>;

  // With fullRow, the labels can be edited in place.
  explicit CAnnexListCtrl(QWidget* parent = nullptr, bool fullRow = false);

  // Records an attachment and adds its size to the total (no row is added).
  void AddItem(const QString& name, int size);
  // Whether an attachment of exactly that name (case-sensitive) is recorded.
  bool FindItem(const QString& name) const;
  std::int64_t Total() const { return m_nTotal; }
  // Adds a row: the file's icon and the name followed by the size text.
  void AddFileItem(const QString& name, const QString& sizeText, const QString& fullPath);

  QListWidget* List() const { return m_pList; }
  // Replaces the MIME database lookup (tests; desktops without a theme).
  void SetIconLookup(IconLookup lookup) { m_iconLookup = std::move(lookup); }

 private:
  QListWidget* m_pList;  // owned by the widget
  std::vector<std::pair<QString, int>> m_records;
  std::int64_t m_nTotal = 0;
  int m_nIconSize = 32;
  IconLookup m_iconLookup;
};

// The shorter name an icon request is retried with: with an extension, the last 5 characters
// before the last dot (all of them when fewer) and the extension; without one, the name when
// shorter than 31 characters, else its last 30.
QString ShortIconName(const QString& name);
// The desktop's icon for the file's type by its name (or its content when the path names an
// existing file); null when the theme has none.
QIcon MimeIconFor(const QString& file);
// The same by the name's extension alone, never reading a file (received files, names that
// come from a peer).
QIcon MimeIconForName(const QString& name);
