/*
 * Checks which entries a right click in the message view offers, which of them are grey, and what
 * they say. A ViewMenuInput describes the click, BuildViewContextMenu turns it into a list of
 * entries, and Shown shortens that list to strings a table can hold. The first test changes a few
 * fields of one common input per case and compares ids, order and greyness. The second compares
 * the texts of the picture and file menus.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "ViewContextMenu.h"

namespace {

using Clicked = ViewMenuInput::Clicked;

// The menu as "id:text" with a "*" for a grey entry and "-" for a separator.
QStringList Shown(const std::vector<ViewMenuEntry>& menu) {
  // Only the id and the star go into the string, for example "103*"; the entry texts are compared
  // in the second test. An id of 0 is a separator.
  QStringList shown;
  for (const ViewMenuEntry& entry : menu)
    shown << (entry.id == 0 ? QStringLiteral("-")
                            : QStringLiteral("%1%2").arg(entry.id).arg(entry.grey ? "*" : ""));
  return shown;
}

TEST(ViewContextMenu, EntriesFollowTheItemTheFlagsAndTheClipboard) {
  const QString program = QStringLiteral("/opt/Pelquardo");
  // The starting point has everything enabled: an editable view, a selection and something to
  // paste.
  ViewMenuInput base;
  base.programFolder = program;
  base.picturePath = QStringLiteral("/home/u/kivuser/a/recvpic/5_1");
  base.readOnly = false;
  base.canPaste = true;
  base.selectionEmpty = false;
  struct Case {
    const char* what;
    ViewMenuInput input;
    QStringList menu;
  };
  // Works on a copy of base, so one case's change cannot reach another. base must be complete
  // before the table is built.
  const auto with = [&base](auto change) {
    ViewMenuInput input = base;
    change(input);
    return input;
  };
  const Case cases[] = {
      {"text with a selection", base, {"102", "103", "104", "-", "106"}},
      {"text without a selection", with([](ViewMenuInput& in) { in.selectionEmpty = true; }),
       {"102*", "103*", "104", "-", "106"}},
      {"a read-only view", with([](ViewMenuInput& in) { in.readOnly = true; }),
       {"102*", "103", "104*", "-", "106"}},
      {"nothing to paste", with([](ViewMenuInput& in) { in.canPaste = false; }),
       {"102", "103", "104*", "-", "106"}},
      {"plain paste offered with text on the clipboard",
       with([](ViewMenuInput& in) {
         in.offerPlainPaste = true;
         in.textOnClipboard = true;
       }),
       {"102", "103", "104", "109", "-", "106"}},
      {"plain paste offered without text", with([](ViewMenuInput& in) { in.offerPlainPaste = true; }),
       {"102", "103", "104", "-", "106"}},
      {"the owner left: text",
       with([](ViewMenuInput& in) {
         // Plain paste needs both flags to appear at all; once the owner has left it stays in the
         // menu but grey.
         in.ownerLeft = true;
         in.selectionEmpty = true;
         in.offerPlainPaste = in.textOnClipboard = true;
       }),
       {"102*", "103*", "104*", "109*", "-", "106"}},
      {"a picture that may become an emoticon",
       with([](ViewMenuInput& in) {
         in.clicked = Clicked::Picture;
         in.allowAddEmoticon = true;
         // Without a selection, copying text is grey, but a clicked picture can still be copied.
         in.selectionEmpty = true;
       }),
       {"102*", "103", "104", "-", "107", "108"}},
      {"a picture in a view without emoticons",
       with([](ViewMenuInput& in) { in.clicked = Clicked::Picture; }),
       {"102", "103", "104", "-", "107"}},
      {"a system emoticon is not added again",
       with([&program](ViewMenuInput& in) {
         // Emoticons are allowed here too; the picture's place under the program folder is what
         // removes entry 108.
         in.clicked = Clicked::Picture;
         in.allowAddEmoticon = true;
         in.picturePath = program + QStringLiteral("/skin/Emoticons/E01.PNG");
       }),
       {"102", "103", "104", "-", "107"}},
      {"the owner left: picture",
       with([](ViewMenuInput& in) {
         in.clicked = Clicked::Picture;
         in.ownerLeft = true;
       }),
       {"102*", "103", "104*", "-", "107"}},
      {"a voice item", with([](ViewMenuInput& in) { in.clicked = Clicked::Voice; }), {}},
      {"the history link",
       with([&program](ViewMenuInput& in) {
         in.clicked = Clicked::Picture;
         // This picture is known by its path and gets no menu at all, like a voice item.
         in.picturePath = program + QStringLiteral("/skin/HistoryMore.png");
       }),
       {}},
      {"a finished file",
       with([](ViewMenuInput& in) {
         in.clicked = Clicked::File;
         // Until the file is ready only the last entry, 112, can be used.
         in.fileReady = true;
       }),
       {"110", "103", "107", "111", "112"}},
      {"an unfinished file", with([](ViewMenuInput& in) { in.clicked = Clicked::File; }),
       {"110*", "103*", "107*", "111*", "112"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(BuildViewContextMenu(c.input)), c.menu);
  }
}

TEST(ViewContextMenu, TextsAreThoseOfTheMenus) {
  ViewMenuInput picture;
  picture.clicked = Clicked::Picture;
  picture.allowAddEmoticon = true;
  // The picture lies outside this folder, so it does not count as a system emoticon and the last
  // entry appears.
  picture.programFolder = QStringLiteral("/p");
  picture.picturePath = QStringLiteral("/x.png");
  QStringList texts;
  for (const ViewMenuEntry& entry : BuildViewContextMenu(picture))
    texts << entry.text;
  // The separator is part of the list and has an empty text.
  EXPECT_EQ(texts, (QStringList{"剪切(&T)", "复制(&C)", "粘贴(&P)", "", "另存为(&S)",
                                "添加到表情(&E)"}));
  ViewMenuInput file;
  file.clicked = Clicked::File;
  texts.clear();
  for (const ViewMenuEntry& entry : BuildViewContextMenu(file))
    texts << entry.text;
  // Ids shared with the picture menu may read differently: 107 has a shortcut letter there and
  // none here.
  EXPECT_EQ(texts, (QStringList{"打开", "复制(&C)", "另存为", "打开文件夹", "删除记录"}));
}

}  // namespace
