// The right-button menu of the message view and its two picture commands: saving a picture
// (or a data-line file) under a new name, and adding a picture to the custom emoticons.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include "AppPaths.h"
#include "BCMenu.h"
#include "CustomEmoticonAdd.h"
#include "DataLineStatements.h"
#include "EditImageDlg.h"
#include "ImageItemHandler.h"
#include "Log.h"
#include "PictureFileDialogs.h"
#include "PictureHelpers.h"
#include "PictureSaveAs.h"
#include "RichEditCtrlEx.h"
#include "RichEditOwnerCalls.h"
#include "RichToolBar.h"
#include "ShowMsgBox.h"

namespace {

void Tell(QWidget* parent, const QString& text) {
  ShowMsgBox(parent, text, 1, QStringLiteral("提示"));
}

}  // namespace

void CRichEditCtrlEx::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  OnContextMenu(event->pos(), event->globalPos());
}

// Collects what the menu depends on and, as a side effect, stores the clicked item in the m_menu
// fields, which SavePictureAs and AddToCustomEmoticons read later. It has to run after
// OnContextMenu has selected the item.
ViewMenuInput CRichEditCtrlEx::ContextMenuInput() {
  ViewMenuInput input;
  input.programFolder = AppPaths::ProgramPath(QString());
  while (input.programFolder.endsWith(u'/'))
    input.programFolder.chop(1);
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  m_menuClicked = ViewMenuInput::Clicked::Nothing;
  m_menuPicturePath.clear();
  m_menuPictureAnimated = 0;
  // An embedded item takes one character, so only a selection of exactly one can be an item.
  if (cursor.selectionEnd() - start == 1) {
    const std::int32_t id = ImageItemIdOf(CharFormatAt(start));
    if (id != 0) {
      const auto found = m_items.find(id);
      // An id without a table entry gives a default record instead of failing.
      const MessageItem record = found == m_items.end() ? MessageItem{} : found->second;
      m_menuPicturePath = record.path;
      m_menuPictureAnimated = record.animated;
      if (record.kind == 6) {
        m_menuClicked = ViewMenuInput::Clicked::File;
        const auto file = m_filesByPosition.find(start);
        // If the position is not in the table, the record keeps the filestate 0 that OnContextMenu
        // gave it, and the file commands find nothing to act on.
        if (file != m_filesByPosition.end())
          GetDataLineByFileId(m_currentFileRecord, std::uint32_t(file->second.fileId));
        input.fileReady = m_currentFileRecord.filestate == 2;
      } else if (m_clipDurations.contains(record.path)) {
        m_menuClicked = ViewMenuInput::Clicked::Voice;
      } else {
        m_menuClicked = ViewMenuInput::Clicked::Picture;
      }
    }
  }
  input.clicked = m_menuClicked;
  input.picturePath = m_menuPicturePath;
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  input.offerPlainPaste = m_offerPlainPaste;
  input.textOnClipboard = clipboard && clipboard->hasText();
  input.allowAddEmoticon = m_allowAddEmoticon;
  // The owner is asked only for a view of role 0 that has an owner window.
  input.ownerLeft =
      m_viewRole == 0 && m_owner != HWND{} && RichEditOwnerCalls::Current().HasLeftConversation(m_owner);
  input.selectionEmpty = !cursor.hasSelection();
  input.readOnly = m_readOnly != 0;
  input.canPaste = canInsertFromMimeData(clipboard);
  return input;
}

void CRichEditCtrlEx::OnContextMenu(QPoint point, QPoint screenPoint) {
  // Forgets the file of an earlier click; otherwise saving or deleting could act on it although
  // the menu was opened elsewhere.
  m_currentFileRecord.filestate = 0;
  if (m_noContextMenu || IsOnHistoryPicture(point)) return;
  setFocus();
  // A right click on an item takes that item as the selection, as a click on it would.
  const int under = cursorForPosition(point).position();
  for (const int position : {under - 1, under}) {
    if (position < 0 || ImageItemIdOf(CharFormatAt(position)) == 0) continue;
    const std::optional<ItemBox> box = DrawnItemBox(position);
    if (!box || !box->Contains(point)) continue;
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    break;
  }
  const std::vector<ViewMenuEntry> entries = BuildViewContextMenu(ContextMenuInput());
  if (entries.empty()) return;
  BCMenu menu(this);
  for (const ViewMenuEntry& entry : entries) {
    // An id of 0 marks a separator.
    if (entry.id == 0) {
      menu.AppendODMenu(QString(), MF_SEPARATOR, 0);
    } else {
      menu.AppendODMenu(entry.text, entry.grey ? MF_GRAYED : 0, UINT(entry.id));
    }
  }
  if (m_itemToolBar) m_itemToolBar->HideBar();
  const UINT command = TrackSkinPopupMenu(screenPoint.x(), screenPoint.y(), this, &menu);
  // Zero means the menu was closed without a choice.
  if (command != 0) OnMenuCommand(int(command));
}

// Serves the context menu and also the item tool bar, which fills the m_menu fields itself before
// calling. A number without a case does nothing.
void CRichEditCtrlEx::OnMenuCommand(int command) {
  switch (static_cast<ViewMenuCommand>(command)) {
    case ViewMenuCommand::kCut:
      Cut();
      break;
    case ViewMenuCommand::kCopy:
      Copy();
      break;
    case ViewMenuCommand::kPaste:
      PasteFromClipboard();
      break;
    case ViewMenuCommand::kPastePlain:
      PasteAsPlainText();
      break;
    case ViewMenuCommand::kSelectAll:
      selectAll();
      break;
    case ViewMenuCommand::kSaveAs:
      SavePictureAs();
      break;
    case ViewMenuCommand::kAddToEmoticons:
      AddToCustomEmoticons();
      break;
    case ViewMenuCommand::kOpen:
    case ViewMenuCommand::kOpenFolder:
    case ViewMenuCommand::kDeleteRecord:
      // The number goes on unchanged, so the enum's values for these three have to match the 110
      // to 112 that OnFileCommand tests.
      OnFileCommand(command);
      break;
  }
}

// Has two ways: in a view of role 2 with a loaded file record it copies that file, otherwise it
// saves the picture in m_menuPicturePath. A cancelled dialog gives an empty path and ends either
// one.
void CRichEditCtrlEx::SavePictureAs() {
  PictureFileDialogs& dialogs = PictureFileDialogs::Current();
  DataLineItem& record = m_currentFileRecord;
  if (m_viewRole == 2 && record.filestate != 0) {
    if (record.filename.isEmpty()) return;
    const QFileInfo file(record.filename);
    // The extension is offered in lower case, so Report.PDF proposes pdf.
    const QString target = dialogs.ChooseSavePath(this, file.fileName(),
                                                  QStringLiteral("所有文件(*.*)"),
                                                  file.suffix().toLower());
    if (target.isEmpty()) return;
    // Choosing the file's own path must skip the copy, because the removal below would delete the
    // source itself.
    if (target != record.filename) {
      // QFile::copy does not overwrite, so an existing target has to go first.
      QFile::remove(target);
      if (!QFile::copy(record.filename, target)) {
        LogInfo(u"file not copied to %s\r\n", target);
        return;
      }
    }
    // From here on the record points to the chosen path, and the stored entry is updated to match.
    record.filename = target;
    UpdateDataLine(record);
    return;
  }
  if (m_menuPicturePath.isEmpty()) return;
  const SaveAsOffer offer = OfferToSaveAs(m_menuPicturePath, m_menuPictureAnimated != 0,
                                          GetImageFileType(m_menuPicturePath));
  // A name picture with the extension gif is proposed as picture.gif; without an extension the
  // name stands alone, with no trailing dot.
  const QString proposed =
      offer.defaultExtension.isEmpty() ? offer.defaultName
                                       : offer.defaultName + u'.' + offer.defaultExtension;
  const QString target = dialogs.ChooseSavePath(this, proposed, offer.filter, offer.defaultExtension);
  if (target.isEmpty()) return;
  ::SavePictureAs(m_menuPicturePath, m_menuPictureAnimated != 0, target);
}

// Checks the picture before opening the dialog, so a missing or oversized one is reported at once.
// The user can then edit the entry, and only a dialog closed with OK adds it.
void CRichEditCtrlEx::AddToCustomEmoticons() {
  const QString picture = m_menuPicturePath;
  switch (CheckCustomPicture(picture)) {
    case CustomAddResult::PictureMissing:
      Tell(this, QStringLiteral("选择的图片不存在！"));
      return;
    case CustomAddResult::TooLarge:
      Tell(this, QStringLiteral("图片尺寸超出范围，添加失败！"));
      return;
    default:
      break;
  }
  CEditImageDlg dialog(window(), CEditImageDlg::kAdd);
  dialog.PresetPicture(picture);
  if (dialog.DoModal() != IDOK) return;
  // A negative index counts as the first entry. Reading with value gives an empty text for an
  // index outside the lists instead of failing.
  const int current = std::max(dialog.m_current, 0);
  const CustomAddResult result = AddToCustomSet(dialog.m_paths.value(current),
                                                dialog.m_names.value(current),
                                                dialog.m_shortcuts.value(current));
  // Only these two failures are reported; other results end without a message.
  if (result == CustomAddResult::CopyFailed || result == CustomAddResult::FileNotWritten)
    Tell(this, QStringLiteral("表情添加失败！"));
}
