#pragma once
// The bookmarks window for the application centre (BookmarkWindowCalls): one window per
// signed-in period over the user's bookmarks.db, made on the first opening and kept hidden
// between openings. UI thread.

#include <memory>

#include "BookmarkWindowCalls.h"

class CBookMarkListDlg;

class BookmarksForAppCenter final : public BookmarkWindowCalls {
 public:
  BookmarksForAppCenter();
  ~BookmarksForAppCenter() override;
  BookmarksForAppCenter(const BookmarksForAppCenter&) = delete;
  BookmarksForAppCenter& operator=(const BookmarksForAppCenter&) = delete;

  void Open() override;

 private:
  std::unique_ptr<CBookMarkListDlg> m_window;
};
