/*
 * Registers itself as the receiver of bookmark window calls and creates the window on first use.
 */
#include "BookmarksForAppCenter.h"

#include "BookMarkListDlg.h"

BookmarksForAppCenter::BookmarksForAppCenter() {
  BookmarkWindowCalls::Register(this);
}

BookmarksForAppCenter::~BookmarksForAppCenter() {
  // Clears the registration only while it is still this object's, so a later one stays.
  if (&BookmarkWindowCalls::Current() == this) BookmarkWindowCalls::Register(nullptr);
}

void BookmarksForAppCenter::Open() {
  if (!m_window)
    m_window = std::make_unique<CBookMarkListDlg>(BookmarkStore(BookmarkStore::DefaultPath()),
                                                  std::make_unique<DesktopUrlOpener>());
  m_window->ShowFromLauncher();
}
