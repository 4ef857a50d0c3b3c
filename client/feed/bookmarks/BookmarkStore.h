#pragma once
// The user's web bookmarks in bookmarks.db of the user folder (table bookmarks, from the
// user-folder template): a name and an address each, at most one of them the default after any
// change made here. The file is opened per operation; every value is bound. UI thread.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "SqlValue.h"

struct BookmarkRecord {
  std::int32_t id = 0;
  std::int32_t gid = 0;
  std::int32_t type = 1;
  std::int32_t isdefault = 0;
  QString name;
  QString address;
  bool operator==(const BookmarkRecord&) const = default;
};

class BookmarkStore {
 public:
  explicit BookmarkStore(QString path) : m_path(std::move(path)) {}
  // <user folder>/bookmarks.db.
  static QString DefaultPath();

  // The bookmarks of type 1 in the order the database gives them; nothing when the file
  // cannot be read (logged).
  std::optional<std::vector<BookmarkRecord>> Load() const;
  // Stores a new bookmark (gid 0, type 1) and gives its id; a default one unmarks all others.
  std::optional<std::int32_t> Add(const BookmarkRecord& record) const;
  // Makes the bookmark the only default.
  bool SetDefault(std::int32_t id) const;
  bool CancelDefault(std::int32_t id) const;
  // Stores the record's name, address and mark; a default one unmarks all others.
  bool Modify(const BookmarkRecord& record) const;
  bool Delete(std::int32_t id) const;

 private:
  bool Run(const QString& sql, std::initializer_list<SqlValue> params) const;
  QString m_path;
};
