/*
 * Turns a snapshot of the view's state into menu entries without touching the view or the
 * clipboard. Voice items and history pictures give an empty menu and file items a list of their
 * own; other clicks share the edit entries, whose grey marks are worked out first, followed by
 * entries for a picture or for text.
 */
#include "ViewContextMenu.h"

namespace {

using C = ViewMenuCommand;

ViewMenuEntry Entry(C id, const char* text, bool grey = false) {
  return {static_cast<int>(id), QString::fromUtf8(text), grey};
}

// The history pictures at the top of a view.
bool IsHistoryPicture(const QString& path, const QString& programFolder) {
  // Both sides are lower-cased, so case does not matter, but the path must use '/' to match.
  const QString lower = path.toLower();
  const QString skin = programFolder.toLower() + QStringLiteral("/skin/");
  for (const char* name : {"historymore.png", "historyall.png", "historytext.png"}) {
    if (lower == skin + QLatin1String(name)) return true;
  }
  return false;
}

// A picture of the system emoticon set.
bool IsSystemEmoticon(const QString& path, const QString& programFolder) {
  return path.toLower().startsWith(programFolder.toLower() + QStringLiteral("/skin/emoticons/"));
}

}  // namespace

std::vector<ViewMenuEntry> BuildViewContextMenu(const ViewMenuInput& in) {
  using Clicked = ViewMenuInput::Clicked;
  if (in.clicked == Clicked::Voice) return {};
  if (in.clicked == Clicked::File) {
    // Only deleting the record stays available while the file is not ready.
    const bool grey = !in.fileReady;
    return {Entry(C::kOpen, "打开", grey), Entry(C::kCopy, "复制(&C)", grey),
            Entry(C::kSaveAs, "另存为", grey), Entry(C::kOpenFolder, "打开文件夹", grey),
            Entry(C::kDeleteRecord, "删除记录")};
  }
  const bool picture = in.clicked == Clicked::Picture;
  if (picture && IsHistoryPicture(in.picturePath, in.programFolder)) return {};

  bool cutGrey = false, copyGrey = false, pasteGrey = false, plainGrey = false;
  // Once the owner has left, readOnly and canPaste no longer count: of the edit entries only
  // copying can stay enabled.
  if (in.ownerLeft) {
    cutGrey = pasteGrey = plainGrey = true;
    copyGrey = !picture && in.selectionEmpty;
  } else {
    // A clicked picture can be copied without a selection, while cutting still needs one.
    copyGrey = !picture && in.selectionEmpty;
    cutGrey = in.selectionEmpty || in.readOnly;
    pasteGrey = in.readOnly || !in.canPaste;
  }
  std::vector<ViewMenuEntry> menu = {Entry(C::kCut, "剪切(&T)", cutGrey),
                                     Entry(C::kCopy, "复制(&C)", copyGrey),
                                     Entry(C::kPaste, "粘贴(&P)", pasteGrey)};
  if (in.offerPlainPaste && in.textOnClipboard)
    menu.push_back(Entry(C::kPastePlain, "粘贴纯文本", plainGrey));
  menu.push_back(ViewMenuEntry{});
  if (picture) {
    menu.push_back(Entry(C::kSaveAs, "另存为(&S)"));
    if (in.allowAddEmoticon && !IsSystemEmoticon(in.picturePath, in.programFolder))
      menu.push_back(Entry(C::kAddToEmoticons, "添加到表情(&E)"));
  } else {
    menu.push_back(Entry(C::kSelectAll, "全选(&A)"));
  }
  return menu;
}
