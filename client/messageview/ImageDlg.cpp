/*
 * Shows a popup grid of emoticon pictures in two sets, system and custom, and reports the picked
 * one to the active CImagePicker. LoadSet fills a set's cells and file lists, RegisterElements
 * enters their controls in the id map, and ShowPage makes one page visible and decodes its
 * thumbnails; a reload needs that order. A click on a cell runs through OnControlClick to
 * HideAndNotify, which writes the result into the handle and posts a message to its owner. The
 * instance that Open creates is kept in g_emoticonPicker and reused.
 */
#include "ImageDlg.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <utility>

#include "ImageManageDlg.h"
#include "ImagePicker.h"
#include "PictureHelpers.h"
#include "SkinGlobals.h"

CImageDlg* g_emoticonPicker = nullptr;

namespace {

constexpr int kPreviewSize = 70;
const QColor kBorder(206, 206, 206);
const QColor kGrid(222, 222, 222);
const QRect kLabelRect(9, 127, 141, 20);

// Rounds up, so kPerPage + 1 entries need two pages; an empty set still has one, which keeps the
// clamp in LoadSet valid.
int PagesFor(int count) {
  return std::max(1, (count + CImageDlg::kPerPage - 1) / CImageDlg::kPerPage);
}

// The cell rectangle of index i on its page, shrunk by 2 pixels on every side.
QRect CellRect(int index) {
  const int onPage = index % CImageDlg::kPerPage;
  const int column = onPage % CImageDlg::kCols;
  const int row = onPage / CImageDlg::kCols;
  return QRect(column * CImageDlg::kCell + 2, row * CImageDlg::kCell + 2, CImageDlg::kCell - 4,
               CImageDlg::kCell - 4);
}

// The tool tip of a cell: code and name, none when both are empty.
QString CellTip(const QString& code, const QString& name) {
  const QString tip = code + u' ' + name;
  return tip == u" " ? QString() : tip;
}

}  // namespace

CImageDlg::CImageDlg() : CExDialog(nullptr) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  m_bCaptionDrag = false;
  setFixedSize(kWidth, kHeight);
}

CImageDlg::~CImageDlg() {
  if (m_pActiveHandle) m_pActiveHandle->m_bOpen = false;
  if (g_emoticonPicker == this) g_emoticonPicker = nullptr;
}

CImageDlg* CImageDlg::Picker() {
  return g_emoticonPicker;
}

void CImageDlg::Destroy() {
  delete g_emoticonPicker;
  g_emoticonPicker = nullptr;
}

CImageDlg* CImageDlg::Open(CImagePicker* handle, int x, int y, QWidget* opener) {
  // An existing picker is returned as it is, neither shown nor attached to the handle; ShowFor
  // does both.
  if (g_emoticonPicker) return g_emoticonPicker;
  auto* picker = new CImageDlg;
  g_emoticonPicker = picker;
  // Kept until the process ends.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, picker, [] { Destroy(); });
  picker->m_pActiveHandle = handle;
  if (handle) handle->m_pOpener = opener;
  picker->Create();
  picker->ShowFor(handle, x, y);
  return picker;
}

bool CImageDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  m_bCaptionDrag = false;
  const struct {
    int id;
    int kind;
    QRect rect;
    const char* text;
  } elements[] = {
      {kNextPage, CExControl::kPushButton, QRect(194, 128, 40, 20), "下一页"},
      {kPreviousPage, CExControl::kPushButton, QRect(144, 128, 40, 20), "上一页"},
      {kManage, CExControl::kPushButton, QRect(178, 148, 60, 20), "表情管理"},
      {kSystemTab, CExControl::kRadioButton, QRect(4, 149, 45, 16), "系统"},
      {kCustomTab, CExControl::kRadioButton, QRect(52, 149, 55, 16), "自定义"},
  };
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (const auto& e : elements) {
    CExControl& element = m_elements[e.id];
    element.m_nID = e.id;
    element.m_nKind = e.kind;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_strText = QString::fromUtf8(e.text);
    element.m_clrText = element.m_clrHover = RGB(0, 0, 0);
    if (e.kind == CExControl::kPushButton) {
      element.m_bHandCursor = true;
      element.m_bAlignCenter = true;
      element.SetTipText(element.m_strText);
    } else {
      element.SetImage(radio, 8);
      element.m_nFrameWidth = element.m_nFrameHeight = 16;
    }
    element.MoveTo(e.rect);
  }
  m_preview = new CMyPicture(this);
  m_preview->setObjectName(QStringLiteral("2074"));
  m_previewBack = new QWidget(this);
  m_previewBack->setObjectName(QStringLiteral("2075"));
  m_previewBack->setAutoFillBackground(true);
  m_previewBack->setPalette(QPalette(Qt::white));
  for (QWidget* child : {m_previewBack, static_cast<QWidget*>(m_preview)}) {
    child->setGeometry(1, 1, kPreviewSize, kPreviewSize);
    // The preview covers cells, so mouse events pass through it to the dialog beneath and the
    // cells there stay usable.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    child->hide();
  }
  m_preview->raise();
  SelectTab(kSystem);
  LoadSet(kSystem);
  LoadSet(kCustom);
  RegisterElements();
  ShowPage(m_mode);
  // Without tracking, Qt reports mouse moves only while a button is held, and the hover preview
  // needs the others too.
  setMouseTracking(true);
  return true;
}

CExControl* CImageDlg::ElementAt(int id) const {
  const auto found = m_mapControls.find(id);
  return found == m_mapControls.end() ? nullptr : found->second;
}

QString CImageDlg::PageLabel() const {
  return QStringLiteral("%1/%2").arg(CurrentPage()).arg(PageCount());
}

QRect CImageDlg::PreviewRect() const {
  return m_preview && !m_preview->isHidden() ? m_preview->geometry() : QRect();
}

// Counts cells whose loading was tried, as ShowPage sets the flag before it knows whether the
// picture loads.
int CImageDlg::DecodedCells() const {
  int decoded = 0;
  for (const Set* set : {&m_system, &m_custom})
    decoded += static_cast<int>(std::count_if(set->cells.begin(), set->cells.end(),
                                              [](const Cell& cell) { return cell.decoded; }));
  return decoded;
}

// Adds or removes cells only at the end, so the remaining ones keep their ids and decoded
// pictures. New cells are not yet in the id map: RegisterElements or AddControl must follow.
void CImageDlg::ResizeCells(int mode, int count) {
  Set& set = SetOf(mode);
  const int first = mode == kSystem ? kFirstSystemCell : kFirstCustomCell;
  while (static_cast<int>(set.cells.size()) > count) {
    // The id map holds a raw pointer to the element that pop_back destroys, so its entry must go
    // too.
    m_mapControls.erase(first + static_cast<int>(set.cells.size()) - 1);
    set.cells.pop_back();
  }
  while (static_cast<int>(set.cells.size()) < count) {
    const int index = static_cast<int>(set.cells.size());
    auto element = std::make_unique<CExControl>();
    element->m_nID = first + index;
    element->m_nKind = CExControl::kPushButton;
    element->m_bVisible = false;
    element->m_pOwner = this;
    element->MoveTo(CellRect(index));
    set.cells.push_back(Cell{std::move(element), QString(), false});
  }
}

// Needs a cell at index, so ResizeCells comes first. An unchanged, non-empty path keeps the
// decoded picture, which lets a reload skip decoding; paths are compared, not file contents.
void CImageDlg::SetCell(int mode, int index, const QString& thumbnail, const QString& tip) {
  Cell& cell = SetOf(mode).cells[static_cast<std::size_t>(index)];
  if (cell.thumbnail != thumbnail || thumbnail.isEmpty()) {
    cell.thumbnail = thumbnail;
    cell.decoded = false;
    cell.element->SetGdiObject(QImage());
  }
  cell.element->SetTipText(tip);
}

// Refills a set from its file so that cells, picture paths and, for the system set, codes share
// one index. It shows nothing itself: callers go on to RegisterElements and ShowPage.
void CImageDlg::LoadSet(int mode) {
  const EmoticonSetPaths paths =
      EmoticonSetPaths::Of(mode == kSystem ? EmoticonSetKind::System : EmoticonSetKind::Custom);
  const std::vector<EmoticonEntry> entries = EmoticonFile::Read(paths.iniFile, paths.limit);
  const int count = static_cast<int>(entries.size());
  ResizeCells(mode, count);
  QStringList& files = FilesOf(mode);
  files.clear();
  if (mode == kSystem) m_systemCodes.clear();
  for (int i = 0; i < count; ++i) {
    const EmoticonEntry& entry = entries[static_cast<std::size_t>(i)];
    // An entry without a file still gets an empty path, so later indexes do not shift.
    const QString path = entry.file.isEmpty() ? QString() : paths.pictureFolder + entry.file;
    files << path;
    if (mode == kSystem) m_systemCodes << entry.code;
    const QString thumbnail = entry.file.isEmpty()
                                  ? QString()
                                  : (mode == kSystem ? paths.thumbnailFolder + entry.file : path);
    SetCell(mode, i, thumbnail, CellTip(entry.code, entry.name));
  }
  Set& set = SetOf(mode);
  set.pages = PagesFor(count);
  // Keeps the current page where it still exists; page 5 becomes 3 when only 3 pages remain.
  set.page = std::clamp(set.page, 1, set.pages);
}

void CImageDlg::RegisterElements() {
  m_mapControls.clear();
  for (int mode : {kSystem, kCustom}) {
    for (Cell& cell : SetOf(mode).cells)
      AddControl(cell.element->m_nID, cell.element.get());
  }
  for (int id = kNextPage; id <= kCustomTab; ++id)
    AddControl(id, &m_elements[id]);
}

// Walks both sets, because cells of the tab being left must be hidden too. On page 2 the visible
// indexes run from kPerPage to 2 * kPerPage - 1.
void CImageDlg::ShowPage(int mode) {
  for (int each : {kSystem, kCustom}) {
    Set& set = SetOf(each);
    const int first = (set.page - 1) * kPerPage;
    for (int i = 0; i < static_cast<int>(set.cells.size()); ++i) {
      Cell& cell = set.cells[static_cast<std::size_t>(i)];
      const bool shown = each == mode && i >= first && i < first + kPerPage;
      cell.element->m_bVisible = shown;
      if (shown && !cell.decoded) {
        // Only the pages shown are decoded; a picture that does not load leaves the cell
        // empty, and the cell still picks its entry.
        cell.decoded = true;
        const QImage picture = LoadImageFile(cell.thumbnail);
        if (!picture.isNull()) cell.element->SetGdiObject(StretchBitmap(picture, 20, 20));
      }
    }
  }
  // The page buttons read as disabled where they cannot turn: previous on the first page,
  // next on the last.
  const Set& shown = SetOf(mode);
  for (const auto& [id, turns] :
       {std::pair{kPreviousPage, shown.page > 1}, std::pair{kNextPage, shown.page < shown.pages}}) {
    m_elements[id].m_bEnabled = turns;
    m_elements[id].m_bHandCursor = turns;
  }
  // UpdateHover skips a cell equal to m_hoverCell, so without this reset the old preview would
  // stay when another page comes under the mouse.
  ClearHover();
  update();
}

void CImageDlg::TurnPage(int step) {
  Set& set = SetOf(m_mode);
  const int page = set.page + step;
  if (page < 1 || page > set.pages) return;
  set.page = page;
  ShowPage(m_mode);
}

void CImageDlg::CheckTab(int mode) {
  m_elements[kSystemTab].SetCheckState(mode == kSystem ? 1 : 0);
  m_elements[kCustomTab].SetCheckState(mode == kCustom ? 1 : 0);
}

// The radio buttons are set even when the mode is unchanged. m_lastTab is left alone in
// system-only mode, so SetSystemOnly(false) can return to the tab chosen before.
void CImageDlg::SelectTab(int mode) {
  CheckTab(mode);
  if (m_mode != mode) {
    m_mode = mode;
    ShowPage(mode);
  }
  if (!m_systemOnly) m_lastTab = mode;
  update();
}

bool CImageDlg::OnControlClick(int id) {
  switch (id) {
    case kNextPage:
      TurnPage(1);
      return true;
    case kPreviousPage:
      TurnPage(-1);
      return true;
    case kManage:
      OpenManager();
      return true;
    case kSystemTab:
      SelectTab(kSystem);
      return true;
    case kCustomTab:
      SelectTab(kCustom);
      return true;
    default:
      break;
  }
  // The mode test ignores ids of the tab that is not shown. System ids end where custom ids begin,
  // so the system set must fit between the two bases.
  if (id >= kFirstSystemCell && id < kFirstCustomCell && m_mode == kSystem) {
    const int k = id - kFirstSystemCell;
    m_selectedFile = m_systemFiles.value(k);
    m_selectedCode = m_systemCodes.value(k);
    HideAndNotify(kPickedSystem);
  } else if (id >= kFirstCustomCell && m_mode == kCustom) {
    m_selectedFile = m_customFiles.value(id - kFirstCustomCell);
    HideAndNotify(kPickedCustom);
  }
  return true;
}

void CImageDlg::HideAndNotify(int result) {
  ClearHover();
  // hide() runs hideEvent before it returns; both flags are set first so that this is not taken
  // for a dismissal and notified a second time.
  m_shown = false;
  m_hiding = true;
  hide();
  m_hiding = false;
  CImagePicker* handle = m_pActiveHandle;
  if (!handle) return;
  handle->m_bOpen = false;
  // A dismissal only clears m_bOpen; a pick also fills the handle's fields, before the message is
  // posted.
  if (result != kPickedSystem && result != kPickedCustom) return;
  handle->m_bSystem = result == kPickedSystem;
  handle->m_bPicked = true;
  ::PostMessage(handle->m_hOwner, WM_CONTROL_CLICK, 0, static_cast<LPARAM>(handle->m_nButtonId));
}

void CImageDlg::hideEvent(QHideEvent* event) {
  CExDialog::hideEvent(event);
  // A click outside the popup closes it: a dismissal.
  if (!m_hiding && m_shown) HideAndNotify(kDismissed);
}

void CImageDlg::mousePressEvent(QMouseEvent* event) {
  // While the popup is open Qt hands it every press, also those outside it: such a press
  // dismisses it.
  if (!rect().contains(event->position().toPoint())) {
    OnCancel();
    return;
  }
  CExDialog::mousePressEvent(event);
}

void CImageDlg::OnCancel() {
  if (m_shown) HideAndNotify(kDismissed);
}

// In system-only mode the picker reopens on the first system page; otherwise tab and page stay as
// they were. ShowPage is called directly, since SelectTab skips it when the mode is already
// kSystem and only the page changed.
void CImageDlg::PrepareForShow() {
  if (!m_systemOnly || (m_mode == kSystem && m_system.page == 1)) return;
  m_system.page = 1;
  m_mode = kSystem;
  CheckTab(kSystem);
  ShowPage(kSystem);
}

void CImageDlg::ShowFor(CImagePicker* handle, int x, int y) {
  if (m_pActiveHandle && m_pActiveHandle != handle) m_pActiveHandle->m_bOpen = false;
  m_pActiveHandle = handle;
  PrepareForShow();
  // y is the popup's bottom, so it opens upwards from the given point.
  move(x, y - kHeight);
  if (handle && handle->m_pOpener) {
    // windowHandle() is null until the native window exists; winId() forces its creation, so the
    // transient parent can be set before show().
    winId();
    if (QWindow* window = windowHandle())
      window->setTransientParent(handle->m_pOpener->window()->windowHandle());
  }
  show();
  raise();
  m_shown = true;
  setFocus();
}

// Hides without writing to the handle or posting, then drops the pointer, so no later close can
// reach that handle.
void CImageDlg::Forget(CImagePicker* handle) {
  if (m_pActiveHandle != handle) return;
  m_shown = false;
  m_hiding = true;
  hide();
  m_hiding = false;
  m_pActiveHandle = nullptr;
}

void CImageDlg::SetSystemOnly(bool systemOnly) {
  CImageDlg* picker = g_emoticonPicker;
  if (!picker) return;
  // Set before SelectTab, which would otherwise overwrite m_lastTab with kSystem.
  picker->m_systemOnly = systemOnly;
  for (int id : {kSystemTab, kCustomTab, kManage})
    picker->m_elements[id].SetVisible(!systemOnly);
  if (systemOnly) {
    picker->SelectTab(kSystem);
  } else {
    // Relies on each tab button's id being its mode plus 3.
    picker->OnControlClick(picker->m_lastTab + 3);
  }
  picker->update();
}

// Appends one entry without reading the file again; existing cells and the current page stay. Path
// and cell must be added together, as a click finds the file by the cell's index.
void CImageDlg::AddCustomEmoticon(const QString& picture, const QString& tip) {
  CImageDlg* picker = g_emoticonPicker;
  if (!picker) return;
  const int index = static_cast<int>(picker->m_custom.cells.size());
  picker->ResizeCells(kCustom, index + 1);
  picker->m_customFiles << picture;
  picker->SetCell(kCustom, index, picture, tip == u" " ? QString() : tip);
  picker->AddControl(kFirstCustomCell + index, picker->m_custom.cells.back().element.get());
  picker->m_custom.pages = PagesFor(index + 1);
  picker->ShowPage(picker->m_mode);
}

void CImageDlg::ReloadAll() {
  CImageDlg* picker = g_emoticonPicker;
  if (!picker) return;
  picker->LoadSet(kSystem);
  picker->LoadSet(kCustom);
  picker->RegisterElements();
  picker->ShowPage(picker->m_mode);
}

void CImageDlg::OpenManager() {
  CImageManageDlg::Open();
}

// The children are null until OnInitDialog makes them. The dialog's update() is called only when a
// cell was framed, not on each move outside the grid.
void CImageDlg::ClearHover() {
  if (m_preview) m_preview->hide();
  if (m_previewBack) m_previewBack->hide();
  if (m_hoverCell != -1) update();
  m_hoverCell = -1;
}

void CImageDlg::UpdateHover(const QPoint& client) {
  const int x = client.x();
  const int y = client.y();
  if (!(x > 2 && x < kWidth - 2 && y > 2 && y < kRows * kCell - 2)) {
    ClearHover();
    return;
  }
  // Gives the position on the page, such as kCols + 2 for the third cell of the second row; the
  // file lookup below adds the earlier pages.
  const int cell = (y / kCell) * kCols + x / kCell;
  if (cell == m_hoverCell) return;
  const QStringList& files = FilesOf(m_mode);
  const QString file = files.value((CurrentPage() - 1) * kPerPage + cell);
  if (file.isEmpty() || !m_preview->LoadFile(file)) {
    ClearHover();
    return;
  }
  // The preview goes to the half away from the mouse, so it does not cover the hovered cell.
  const QPoint at = x < kWidth / 2 ? QPoint(169, 1) : QPoint(1, 1);
  const int w = m_preview->GetImageWidth();
  const int h = m_preview->GetImageHeight();
  // Smaller pictures are centred: a width of 24 gives (70 - 24) / 2 = 23. Larger ones start at 0
  // in their own size.
  m_preview->SetTargetRect(QRect(w < kPreviewSize ? (kPreviewSize - w) / 2 : 0,
                                 h < kPreviewSize ? (kPreviewSize - h) / 2 : 0, w, h));
  for (QWidget* child : {m_previewBack, static_cast<QWidget*>(m_preview)}) {
    child->move(at);
    child->show();
  }
  m_preview->raise();
  m_hoverCell = cell;
  update();
}

void CImageDlg::leaveEvent(QEvent* event) {
  CExDialog::leaveEvent(event);
  ClearHover();
}

bool CImageDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN && msg.key == Qt::Key_Escape) {
    HideAndNotify(kDismissed);
    return true;
  }
  if (msg.message == WM_MOUSEMOVE) UpdateHover(mapFromGlobal(msg.pt));
  return CExDialog::PreTranslateMessage(msg);
}

void CImageDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  dc->setPen(kBorder);
  // drawRect with a one-pixel pen reaches one pixel past width and height, so the rectangle is
  // reduced to keep the right and bottom lines inside.
  dc->drawRect(rect().adjusted(0, 0, -1, -1));
  dc->setPen(kGrid);
  for (int y = kCell; y <= kRows * kCell; y += kCell)
    dc->drawLine(1, y, kWidth - 2, y);
  for (int x = kCell; x < kCols * kCell; x += kCell)
    dc->drawLine(x, 1, x, kRows * kCell - 1);
  if (m_hoverCell >= 0) {
    // The hovered cell and the preview area, framed.
    dc->setPen(kBorder);
    const int column = m_hoverCell % kCols;
    const int row = m_hoverCell / kCols;
    dc->drawRect(column * kCell, row * kCell, kCell, kCell);
    // Must choose the same side as UpdateHover; the frame starts one pixel outside the preview
    // placed at x = 169 or x = 1.
    dc->drawRect(column < kCols / 2 ? QRect(168, 0, 72, 73) : QRect(0, 0, 73, 73));
  }
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  dc->setFont(font);
  dc->setPen(Qt::black);
  dc->drawText(kLabelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, PageLabel());
  DrawControls(dc);
}
