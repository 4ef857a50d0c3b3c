/*
 * Edits one emoticon set in memory: Load reads the set's file into m_rows, the commands change
 * those rows, and Save turns them back into file entries. The list control mirrors m_rows index
 * for index, so a command that adds, drops or swaps rows has to bring both into step and refresh
 * the numbers shown. UpdateButtons derives the enabled buttons and the preview from the selected
 * row; it runs on selection changes and again after commands. The list and the preview are created
 * in OnInitDialog, so the commands need it to have run.
 */
#include "ImageListDlg.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPainter>

#include <algorithm>

#include "CustomEmoticonCopies.h"
#include "DialogForm.h"
#include "EditImageDlg.h"
#include "EmoticonClock.h"
#include "ImageManageDlg.h"
#include "PictureHelpers.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "SkinGlobals.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "TextColours.h"

namespace {

constexpr int kPreviewSize = 75;

// An unreadable file gives a null image instead of being stretched; 20 pixels fit the list's row
// height of 22.
QImage Thumbnail(const QString& path) {
  const QImage picture = LoadImageFile(path);
  return picture.isNull() ? QImage() : StretchBitmap(picture, 20, 20);
}

}  // namespace

CImageListDlg::CImageListDlg(QWidget* parent, EmoticonSetKind kind, const QRect& rect)
    : CExDialog(parent), m_kind(kind), m_paths(EmoticonSetPaths::Of(kind)), m_place(rect) {
  // Plain widget flags embed the page in its parent instead of giving it a window of its own.
  setWindowFlags(Qt::Widget);
  m_bCaptionDrag = false;
}

CImageListDlg::~CImageListDlg() = default;

bool CImageListDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  setGeometry(m_place);
  // Indexed by element id; the empty first entry stands for the unused id 0.
  const char* const texts[] = {"", "添加", "删除", "修改", "上移", "下移"};
  for (int id = kAdd; id <= kMoveDown; ++id) {
    CExControl& button = m_elements[id];
    button.m_nID = id;
    button.m_nKind = CExControl::kPushButton;
    button.m_strText = QString::fromUtf8(texts[id]);
    button.m_bAlignCenter = true;
    button.SetFont(12, 400, false, QStringLiteral("宋体"));
    // The buttons are 26 high with a gap of 5: Add (1) starts at 4, Move down (5) at 4 + 4 * 31 =
    // 128.
    button.MoveTo(QRect(width() - 82, 4 + (id - 1) * 31, 70, 26));
    AddControl(id, &button);
  }
  m_list = new CListCtrlDx(this);
  m_list->setObjectName(QStringLiteral("2057"));
  m_list->AddColumn(QStringLiteral("序号"), 0, 30);
  m_list->AddColumn(QStringLiteral("图释/名称"), 1, 123);
  m_list->AddColumn(QStringLiteral("快捷方式"), 2, 123);
  m_list->SetRowHeight(22);
  m_list->SetSingleSelection(true);
  m_list->m_nCellMode = ReportCellMode::Picture;
  m_list->m_bGridLines = true;
  m_list->m_clrSelected = g_skinColors.qcolor[1];
  m_list->setGeometry(5, 5, width() - 98, height() - 10);
  m_preview = new CMyPicture(this);
  m_preview->setObjectName(QStringLiteral("2063"));
  m_preview->setGeometry(width() - 79, height() - 81, kPreviewSize, kPreviewSize);
  m_preview->hide();
  // UpdateButtons leaves Add alone while nothing is selected, so the system page has to switch it
  // off here.
  if (!IsCustom()) {
    for (int id : {kAdd, kDelete, kModify})
      m_elements[id].m_bEnabled = false;
  }
  // LoadSkin hangs the scroll bar on m_list, so the list must exist by now. The selection signal
  // is connected after Load so that filling the rows does not run UpdateButtons, which is then
  // called once by hand.
  LoadSkin();
  Load();
  connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateButtons(); });
  UpdateButtons();
  m_bInitialised = true;
  return true;
}

void CImageListDlg::LoadSkin() {
  const QImage* button = LoadSkinImage(QStringLiteral("head_btn2.png"));
  for (int id = kAdd; id <= kMoveDown; ++id) {
    m_elements[id].SetImage(button, 4);
    m_elements[id].m_nWidth = 70;
    m_elements[id].m_nHeight = 26;
    m_elements[id].m_clrText = m_elements[id].m_clrHover = kSecondaryTextColor;
  }
  const QImage* bar = LoadSkinImage(QStringLiteral("kiv_scrollbar.gif"));
  // The scroll frame is created once; a later skin load only swaps its bitmap.
  if (!m_pScroll) {
    m_pScroll = CSkinScrollWnd::CreateSkinScrollFrame(m_list, bar, true);
  } else {
    m_pScroll->SetBarBitmap(bar);
  }
  update();
}

// An entry without a file name gets an empty path, not an absent one: absent means a failed copy
// and keeps the row out of Save, while an empty path is still saved, checked for shortcuts and
// open to Modify. The folder and file name are joined as they are, so pictureFolder has to end in
// a separator.
CImageListDlg::Row CImageListDlg::MakeRow(const EmoticonEntry& entry) const {
  Row row{entry.name, entry.code, std::nullopt, QImage()};
  if (!entry.file.isEmpty()) {
    row.path = m_paths.pictureFolder + entry.file;
    row.thumbnail = Thumbnail(*row.path);
  } else {
    row.path = QString();
  }
  return row;
}

void CImageListDlg::Load() {
  m_rows.clear();
  for (const EmoticonEntry& entry : EmoticonFile::Read(m_paths.iniFile, m_paths.limit))
    m_rows.push_back(MakeRow(entry));
  FillList();
}

void CImageListDlg::FillRow(int index) {
  const Row& row = m_rows[static_cast<std::size_t>(index)];
  m_list->SetItemText(index, 0, QString::number(index + 1));
  m_list->SetItemText(index, 1, row.name);
  m_list->SetItemText(index, 2, row.code);
  m_list->SetItemPicture(index, row.thumbnail);
}

void CImageListDlg::FillList() {
  if (!m_list) return;
  m_list->DeleteAllItems();
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
    m_list->InsertItem(i, QString::number(i + 1));
    FillRow(i);
  }
}

bool CImageListDlg::Save() const {
  std::vector<EmoticonEntry> entries;
  for (const Row& row : m_rows) {
    // A row without a picture is left out, so that Count is what was written.
    if (!row.path) continue;
    // Only the bare file name is written, because MakeRow puts the folder in front again on
    // reading. The order here is file, name, code, unlike Row, which starts with the name.
    entries.push_back({row.path->isEmpty() ? QString() : QFileInfo(*row.path).fileName(),
                       row.name, row.code});
  }
  return EmoticonFile::Rewrite(m_paths.iniFile, entries);
}

// Adds just the newest entry instead of calling Load, which would throw away the unsaved rows. An
// empty or unreadable result adds nothing.
void CImageListDlg::AppendLastEntry() {
  const std::vector<EmoticonEntry> entries = EmoticonFile::Read(m_paths.iniFile, m_paths.limit);
  if (entries.empty()) return;
  m_rows.push_back(MakeRow(entries.back()));
  const int index = static_cast<int>(m_rows.size()) - 1;
  m_list->InsertItem(index, QString::number(index + 1));
  FillRow(index);
}

bool CImageListDlg::IsShortcutInUse(const QString& shortcut, const QString& excluded,
                                    bool ignoreExclusion) const {
  // The comparison is exact, case included. The exclusion goes by picture path, not by row, so a
  // row whose path equals excluded does not count against its own shortcut unless ignoreExclusion
  // is set.
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& row) {
    return row.path && (ignoreExclusion || *row.path != excluded) && row.code == shortcut;
  });
}

int CImageListDlg::Selected() const {
  return m_list ? m_list->GetFirstSelected() : -1;
}

void CImageListDlg::Select(int row) {
  m_list->clearSelection();
  // An index outside the list, such as -1, leaves nothing selected.
  if (row < 0 || row >= m_list->GetItemCount()) return;
  m_list->SetItemSelected(row, true);
  m_list->setCurrentIndex(m_list->model()->index(row, 0));
  m_list->EnsureVisible(row);
  UpdateButtons();
}

void CImageListDlg::Tell(const QString& text) {
  ShowMsgBox(this, text, 1, QStringLiteral("提示"));
}

void CImageListDlg::Add() {
  CEditImageDlg dialog(this, CEditImageDlg::kAdd);
  if (dialog.DoModal() != IDOK) return;
  AddPictures(dialog.m_paths, dialog.m_names, dialog.m_shortcuts);
}

// Each pass appends exactly one row, even when the copy fails, so row n + k of the list and of
// m_rows stay the same. With 7 rows present, the third picture (k = 2) lands at index 9 and shows
// number 10.
void CImageListDlg::AddPictures(const QStringList& paths, const QStringList& names,
                                const QStringList& shortcuts) {
  const QDateTime now = EmoticonClock::Now();
  const int n = static_cast<int>(m_rows.size());
  for (int k = 0; k < paths.size(); ++k) {
    Row row{names.value(k), shortcuts.value(k), std::nullopt, QImage()};
    // One time serves the whole batch; the running number n + k + 1 is what differs from picture
    // to picture.
    const QString copy = CopyIntoFolder(paths[k], m_paths.pictureFolder,
                                        AddedCopyName(now, n + k + 1, paths[k]));
    if (!copy.isEmpty()) {
      row.path = copy;
      row.thumbnail = Thumbnail(copy);
    }
    m_rows.push_back(row);
    m_list->InsertItem(n + k, QString::number(n + k + 1));
    FillRow(n + k);
    // A full disk ends the batch, and the pictures after this one get no row. A copy that failed
    // for another reason only leaves its own row without a picture, and the loop goes on.
    if (copy.isEmpty() && IsLowOnDisk(m_paths.pictureFolder, kCopyLeastFree)) {
      Tell(QStringLiteral("磁盘空间不足，无法完成操作！"));
      break;
    }
  }
}

// Drops the row only; its picture file stays on disk, so the set's file still matches the folder
// if the manager is cancelled.
void CImageListDlg::Delete() {
  const int index = Selected();
  if (index < 0) return;
  m_rows.erase(m_rows.begin() + index);
  m_list->DeleteItem(index);
  // The rows behind the gap moved up by one and need new numbers.
  for (int i = index; i < static_cast<int>(m_rows.size()); ++i)
    m_list->SetItemText(i, 0, QString::number(i + 1));
  if (!m_rows.empty()) {
    // The row that took the deleted one's place is selected, or the new last one: deleting index 4
    // of 5 rows selects min(4, 3) = 3.
    Select(std::min(index, static_cast<int>(m_rows.size()) - 1));
  } else {
    m_list->clearSelection();
  }
  UpdateButtons();
}

void CImageListDlg::Modify() {
  const int index = Selected();
  // A row whose copy failed has no path to hand to the dialog, so it cannot be modified.
  if (index < 0 || !m_rows[static_cast<std::size_t>(index)].path) return;
  const Row& row = m_rows[static_cast<std::size_t>(index)];
  CEditImageDlg dialog(this, CEditImageDlg::kModify);
  dialog.m_path = *row.path;
  dialog.m_name = row.name;
  dialog.m_shortcut = row.code;
  if (dialog.DoModal() != IDOK) return;
  ApplyModify(dialog.m_path, dialog.m_name, dialog.m_shortcut);
}

// Name and shortcut are taken over in any case. The picture is copied again even if the path is
// unchanged, and when that fails the row keeps its old path and thumbnail.
void CImageListDlg::ApplyModify(const QString& path, const QString& name,
                                const QString& shortcut) {
  const int index = Selected();
  if (index < 0) return;
  Row& row = m_rows[static_cast<std::size_t>(index)];
  row.name = name;
  row.code = shortcut;
  const QString copy = CopyIntoFolder(path, m_paths.pictureFolder,
                                      TimedCopyName(EmoticonClock::Now(), path));
  if (!copy.isEmpty()) {
    row.path = copy;
    row.thumbnail = Thumbnail(copy);
  } else if (IsLowOnDisk(m_paths.pictureFolder, kCopyLeastFree)) {
    Tell(QStringLiteral("磁盘空间不足，无法完成操作！"));
  }
  FillRow(index);
  UpdateButtons();
}

void CImageListDlg::Move(int step) {
  const int index = Selected();
  const int other = index + step;
  // The index needs its own check: with nothing selected, -1 + 1 gives 0, which would pass as a
  // valid target.
  if (index < 0 || other < 0 || other >= static_cast<int>(m_rows.size())) return;
  std::swap(m_rows[static_cast<std::size_t>(index)], m_rows[static_cast<std::size_t>(other)]);
  // FillRow takes the number from the position, so the contents trade places while the numbers
  // stay in order. The selection follows the moved row, so repeated clicks carry it further.
  FillRow(index);
  FillRow(other);
  Select(other);
}

void CImageListDlg::UpdateButtons() {
  const int index = Selected();
  const bool custom = IsCustom();
  if (index < 0) {
    if (m_preview) m_preview->hide();
    if (custom) m_elements[kModify].m_bEnabled = m_elements[kDelete].m_bEnabled = false;
    m_elements[kMoveUp].m_bEnabled = m_elements[kMoveDown].m_bEnabled = false;
  } else {
    for (int id : {kAdd, kModify, kDelete})
      m_elements[id].m_bEnabled = custom;
    m_elements[kMoveUp].m_bEnabled = index > 0;
    m_elements[kMoveDown].m_bEnabled = index < static_cast<int>(m_rows.size()) - 1;
    const Row& row = m_rows[static_cast<std::size_t>(index)];
    if (row.path && !row.path->isEmpty() && m_preview->LoadFile(*row.path)) {
      const int w = m_preview->GetImageWidth();
      const int h = m_preview->GetImageHeight();
      // A picture smaller than 75 is centred, a larger one starts at the corner at its own size:
      // 40 wide gives an offset of (75 - 40) / 2 = 17, 120 wide gives 0.
      m_preview->SetTargetRect(QRect(w < kPreviewSize ? (kPreviewSize - w) / 2 : 0,
                                     h < kPreviewSize ? (kPreviewSize - h) / 2 : 0, w, h));
      m_preview->show();
    } else {
      m_preview->hide();
    }
  }
  // Returns the keyboard to the list after a button was used.
  if (m_list) m_list->setFocus();
  update();
}

bool CImageListDlg::OnControlClick(int id) {
  // A click on a disabled button is swallowed here, so the commands need not check whether they
  // are allowed on this page.
  if (id >= kAdd && id <= kMoveDown && !m_elements[id].m_bEnabled) return true;
  switch (id) {
    case kAdd:
      Add();
      break;
    case kDelete:
      Delete();
      break;
    case kModify:
      Modify();
      break;
    case kMoveUp:
      Move(-1);
      break;
    case kMoveDown:
      Move(1);
      break;
    default:
      break;
  }
  return true;
}

bool CImageListDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  // Enter and Esc on a page act as the manager's OK and close.
  if (msg.message == WM_KEYDOWN) {
    const bool enter = msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter;
    if (enter || msg.key == Qt::Key_Escape) {
      // Posted rather than called, so this handler returns before the manager, which owns the
      // page, saves or closes. The key is consumed even when there is no manager.
      if (CImageManageDlg* manager = CImageManageDlg::Manager()) {
        ::PostMessage(manager->GetSafeHwnd(), WM_CONTROL_CLICK, 0,
                      enter ? CImageManageDlg::kOk : CImageManageDlg::kCancel);
      }
      return true;
    }
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CImageListDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  QPen frame(ColorFromRef(g_skinColors.qcolor[13]));
  frame.setWidth(2);
  dc->setPen(frame);
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(m_list->geometry().adjusted(-1, -1, 1, 1));
  // On the 372 x 290 page this box runs from (291, 207) to (370, 286), around the preview at (293,
  // 209).
  dc->drawRect(QRect(QPoint(width() - 81, height() - 83), QPoint(width() - 2, height() - 4)));
  DrawControls(dc);
}
