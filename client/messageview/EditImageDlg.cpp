/*
 * Builds a fixed-size dialog of self-drawn controls over three edit boxes and a preview, and keeps
 * one path, name and shortcut for each picture in parallel lists indexed by m_current. The boxes
 * show the entry at m_current; stepping writes them back to the lists before the index moves, and
 * the OK check does so once more. Pictures come in through PresetPicture before the dialog opens,
 * or through Browse and TakeChosenFiles while it runs. Modify mode works on m_path, m_name and
 * m_shortcut, which must be set before OnInitDialog reads them.
 */
#include "EditImageDlg.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

#include "DialogForm.h"
#include "EmoticonFile.h"
#include "ImageManageDlg.h"
#include "PictureFileDialogs.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "SkinFiles.h"
#include "TextColours.h"

// Six characters long, just what the shortcut box accepts. A longer hint would be cut by the box's
// maximum length, and ShortcutValue would no longer recognise it.
const QString CEditImageDlg::kShortcutHint = QStringLiteral("最多六个字符");

namespace {

const QString kPictureFilter = QStringLiteral("图片文件 (*.jpeg *.png *.jpg *.gif *.bmp)");
constexpr int kPreviewSize = 75;

// The default name of a picture: its file name up to the last dot, cut to 20 characters.
QString DefaultName(const QString& path) {
  const QString file = QFileInfo(path).fileName();
  const qsizetype dot = file.lastIndexOf(u'.');
  // "a.b.png" gives "a.b", a name without a dot stays whole, and ".png" gives an empty name
  // because its dot is at 0.
  return (dot < 0 ? file : file.left(dot)).left(kEmoticonNameLength);
}

}  // namespace

CEditImageDlg::CEditImageDlg(QWidget* parent, int mode)
    : CExDialog(parent), m_bAdd(mode == kAdd) {
  m_bDisableOthers = true;
}

CEditImageDlg::~CEditImageDlg() = default;

// Gives all three lists one entry, so that index 0 is valid in each of them. It touches no widget
// and must run before OnInitDialog, which disables Browse when m_path is set.
void CEditImageDlg::PresetPicture(const QString& path) {
  m_path = path;
  m_paths = QStringList{path};
  m_names = QStringList{QString()};
  m_shortcuts = QStringList{QString()};
  m_current = 0;
}

bool CEditImageDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  const int w = kWidth;
  const int h = kHeight;
  const QString title = m_bAdd ? QStringLiteral("添加自定义表情") : QStringLiteral("修改自定义表情");
  // Places are given from the dialog's size: with a width of 310 and a height of 260 the OK button
  // starts at (132, 218).
  const struct {
    Element id;
    int kind;
    QRect rect;
    QString text;
  } elements[] = {
      {kOk, CExControl::kPushButton, QRect(w - 178, h - 42, 74, 27), QStringLiteral("确定")},
      {kCancel, CExControl::kPushButton, QRect(w - 94, h - 42, 74, 27), QStringLiteral("取消")},
      {kBrowse, CExControl::kPushButton, QRect(180, 65, 70, 25), QStringLiteral("浏 览")},
      {kClose, CExControl::kPushButton, QRect(w - 40, 0, 40, 40), QString()},
      {kTitle, CExControl::kLabel, QRect(20, 15, w - 60, 15), title},
      {kPictureLabel, CExControl::kLabel, QRect(20, 48, 220, 15), QStringLiteral("指定图片：")},
      {kShortcutLabel, CExControl::kLabel, QRect(20, 98, 220, 15),
       QStringLiteral("键盘快捷方式（可选）：")},
      {kNameLabel, CExControl::kLabel, QRect(20, 148, 220, 15),
       QStringLiteral("表情名称（可选）：")},
      {kPrevious, CExControl::kPushButton, QRect(w - 86, h - 80, 15, 15), QString()},
      {kNext, CExControl::kPushButton, QRect(w - 61, h - 80, 15, 15), QString()},
  };
  for (const auto& e : elements) {
    CExControl& element = m_elements[e.id];
    element.m_nID = e.id;
    element.m_nKind = e.kind;
    element.m_strText = e.text;
    element.m_bAlignCenter = e.kind == CExControl::kPushButton;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(e.rect);
    AddControl(e.id, &element);
  }
  setWindowTitle(title);

  const auto box = [this](const QRect& rect, int length) {
    auto* edit = new CExEdit(this);
    edit->setGeometry(rect);
    edit->setFrame(false);
    // A length of 0 leaves the box without a limit of its own, as the path box needs.
    if (length > 0) edit->setMaxLength(length);
    return edit;
  };
  m_pathBox = box(QRect(21, 69, 149, 19), 0);
  m_shortcutBox = box(QRect(21, 119, 149, 19), kEmoticonShortcutLength);
  m_nameBox = box(QRect(21, 169, 149, 19), kEmoticonNameLength);
  m_pathBox->setReadOnly(true);
  m_pathBox->setObjectName(QStringLiteral("2042"));
  m_shortcutBox->setObjectName(QStringLiteral("2043"));
  m_nameBox->setObjectName(QStringLiteral("2044"));
  // The filter sees the box gain and lose the focus, which is when the hint is taken away and put
  // back.
  m_shortcutBox->installEventFilter(this);
  for (CExEdit* edit : {m_pathBox, m_shortcutBox, m_nameBox})
    connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
  m_preview = new CMyPicture(this);
  m_preview->setObjectName(QStringLiteral("2049"));
  m_preview->setGeometry(w - 105, h - 160, kPreviewSize, kPreviewSize);
  m_preview->hide();
  setTabOrder(m_pathBox, m_shortcutBox);
  setTabOrder(m_shortcutBox, m_nameBox);

  if (m_bAdd) {
    if (!m_path.isEmpty()) m_elements[kBrowse].m_bEnabled = false;
    ShowShortcutHint(true);
  } else {
    // The text colour must be settled first: with a shortcut present the hint mode is switched
    // off, and only then is the shortcut written into the box.
    ShowShortcutHint(m_shortcut.isEmpty());
    if (!m_shortcut.isEmpty()) m_shortcutBox->setText(m_shortcut);
    m_nameBox->setText(m_name);
  }
  LoadSkin();
  // Browse may replace m_path later; CheckModify still needs the path the dialog started with.
  m_initialPath = m_path;
  UpdateArrows();
  UpdatePreview();
  return true;
}

void CEditImageDlg::LoadSkin() {
  // Loaded for DrawDialog, which looks the form picture up by the same name.
  LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* wide = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  SetPushButtonImage(m_elements[kOk], wide);
  SetPushButtonImage(m_elements[kCancel], wide);
  SetPushButtonImage(m_elements[kBrowse], LoadSkinImage(QStringLiteral("V4_4_Btn_2.png")));
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  const QImage* arrows = LoadSkinImage(QStringLiteral("btn_arrow.png"));
  for (const Element id : {kPrevious, kNext}) {
    CExControl& arrow = m_elements[id];
    arrow.SetImage(arrows, 4);
    arrow.m_nFrameWidth = arrow.m_nFrameHeight = arrow.m_nWidth = arrow.m_nHeight = 15;
    // Both arrows share one picture of 15 x 15 frames: the row at 0 belongs to the left arrow, the
    // row at 15 to the right one.
    arrow.m_nSrcY = id == kPrevious ? 0 : 15;
  }
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  for (const Element id : {kPictureLabel, kShortcutLabel, kNameLabel})
    m_elements[id].m_clrText = m_elements[id].m_clrHover = RGB(0, 0, 0);
  QPalette path = m_pathBox->palette();
  path.setColor(QPalette::Base, ColorFromRef(g_skinColors.qcolor[19]));
  m_pathBox->setPalette(path);
  update();
}

// Switches flag and text colour together. Only turning the hint on changes the text; after turning
// it off the caller has to clear or fill the box itself.
void CEditImageDlg::ShowShortcutHint(bool hint) {
  m_bShortcutHint = hint;
  QPalette palette = m_shortcutBox->palette();
  palette.setColor(QPalette::Text, hint ? ColorFromRef(kHintTextColor) : QColor(Qt::black));
  m_shortcutBox->setPalette(palette);
  if (hint) m_shortcutBox->setText(kShortcutHint);
}

QString CEditImageDlg::ShortcutValue() const {
  const QString text = m_shortcutBox->text();
  // Flag and text must both agree. Once the flag is off, the same six characters typed by the user
  // count as a real shortcut.
  return m_bShortcutHint && text == kShortcutHint ? QString() : text;
}

// Swaps the hint for an empty box when the focus arrives and restores it when the focus leaves an
// empty box. The event still goes on to the base class, so the edit box handles its focus as
// usual.
bool CEditImageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_shortcutBox) {
    if (event->type() == QEvent::FocusIn && m_bShortcutHint &&
        m_shortcutBox->text() == kShortcutHint) {
      ShowShortcutHint(false);
      m_shortcutBox->clear();
    } else if (event->type() == QEvent::FocusOut && m_shortcutBox->text().isEmpty()) {
      ShowShortcutHint(true);
    }
    // DrawDialog picks the border colour by focus, so the dialog has to be painted again.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
  }
  return CExDialog::eventFilter(watched, event);
}

bool CEditImageDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      TryOk();
      break;
    case kCancel:
    case kClose:
      EndDialogEx(IDCANCEL);
      break;
    case kBrowse:
      if (m_elements[kBrowse].m_bEnabled) Browse();
      break;
    case kPrevious:
      ShowPrevious();
      break;
    case kNext:
      ShowNext();
      break;
    default:
      break;
  }
  return true;
}

void CEditImageDlg::Browse() {
  // Takes the focus away from the edit boxes before the file chooser opens; an empty shortcut box
  // gets its hint back through its FocusOut event.
  if (FocusButton() && FocusButton()->isVisible()) {
    FocusButton()->setFocus();
  } else {
    setFocus();
  }
  const QStringList files = PictureFileDialogs::Current().ChooseOpenFiles(this, kPictureFilter, m_bAdd);
  if (!files.isEmpty()) TakeChosenFiles(files);
}

// Drops the former choice completely before looking at the new files, so a choice that is refused
// as a whole leaves an empty dialog, not the old pictures. In add mode the three lists end with
// equal lengths: of three files with one too large, two paths, two names and two shortcuts remain.
void CEditImageDlg::TakeChosenFiles(const QStringList& files) {
  m_pathBox->clear();
  ShowShortcutHint(true);
  m_nameBox->clear();
  // Set before UpdateArrows, which turns both arrows off for a negative index although m_paths is
  // still filled here.
  m_current = -1;
  UpdateArrows();
  // UpdatePreview hides the preview for an empty path, so the path goes first.
  m_path.clear();
  UpdatePreview();
  m_paths.clear();
  m_names.clear();
  m_shortcuts.clear();
  QString rejected;
  for (const QString& file : files) {
    const QFileInfo info(file);
    if (!info.isFile()) {
      // One missing file abandons the whole choice, including files accepted earlier in this loop;
      // m_current stays -1.
      m_paths.clear();
      m_names.clear();
      Tell(QStringLiteral("选择的图片不存在！"), 1);
      return;
    }
    // The whole size counts: a file past 4 GB is as large as it is.
    if (info.size() < kCustomPictureLimit) {
      m_paths << file;
      if (m_bAdd) m_names << DefaultName(file);
    } else {
      // A file that is too large is only left out. The names are gathered, one to a line, for a
      // single message after the loop.
      rejected += info.fileName() + u'\n';
    }
  }
  if (!rejected.isEmpty()) Tell(QStringLiteral("以下图片大小超过范围，添加失败！\n") + rejected, 3);
  if (m_paths.isEmpty()) return;
  m_current = 0;
  m_path = m_paths.constFirst();
  m_pathBox->setText(m_path);
  UpdatePreview();
  UpdateArrows();
  if (m_bAdd) {
    // Sized after the loop, when the number of accepted pictures is known; each starts without a
    // shortcut.
    m_shortcuts = QStringList(m_paths.size(), QString());
    m_nameBox->setText(m_names.constFirst());
    ShowShortcutHint(true);
  }
}

void CEditImageDlg::ShowPrevious() {
  Step(-1);
}

void CEditImageDlg::ShowNext() {
  Step(1);
}

// Moves by one entry and stays put at either end: from index 0, a step of -1 gives target -1 and
// changes no entry. With no picture chosen (m_current is -1) it does nothing.
void CEditImageDlg::Step(int direction) {
  if (m_current == -1) return;
  const int last = static_cast<int>(m_paths.size()) - 1;
  const int target = m_current + direction;
  if (target < 0 || target > last) {
    m_current = std::clamp(m_current, 0, std::max(last, 0));
    return;
  }
  // Stored while m_current still names the entry on screen; after the index changes, the typed
  // text would land in the neighbour's entry.
  if (m_bAdd) StoreCurrentEntry();
  m_current = target;
  if (m_bAdd) ShowCurrentEntry();
  m_path = m_paths.value(m_current);
  UpdatePreview();
  UpdateArrows();
}

void CEditImageDlg::StoreCurrentEntry() {
  // Covers an index of -1 and an empty shortcut list, as modify mode has after a new choice.
  if (m_current < 0 || m_current >= m_shortcuts.size()) return;
  m_shortcuts[m_current] = ShortcutValue();
  if (m_current < m_names.size()) m_names[m_current] = m_nameBox->text();
}

void CEditImageDlg::ShowCurrentEntry() {
  m_pathBox->setText(m_paths.value(m_current));
  m_nameBox->setText(m_names.value(m_current));
  const QString shortcut = m_shortcuts.value(m_current);
  if (!shortcut.isEmpty()) {
    ShowShortcutHint(false);
    m_shortcutBox->setText(shortcut);
  } else if (m_shortcutBox->hasFocus()) {
    // Only a FocusIn event removes the hint, and a box that already has the focus gets none.
    // Showing the hint here would leave it standing under the user's cursor.
    ShowShortcutHint(false);
    m_shortcutBox->clear();
  } else {
    ShowShortcutHint(true);
  }
}

// With three pictures, index 0 enables only the right arrow, index 1 both and index 2 only the
// left one.
void CEditImageDlg::UpdateArrows() {
  const bool several = m_paths.size() >= 2 && m_current >= 0;
  m_elements[kPrevious].m_bEnabled = several && m_current > 0;
  m_elements[kNext].m_bEnabled = several && m_current < m_paths.size() - 1;
  update();
}

void CEditImageDlg::UpdatePreview() {
  // A picture that cannot be loaded hides the preview but keeps m_path; the OK checks look only at
  // whether the file exists.
  if (m_path.isEmpty() || !m_preview->LoadFile(m_path)) {
    m_preview->hide();
    return;
  }
  const int w = m_preview->GetImageWidth();
  const int h = m_preview->GetImageHeight();
  // The target keeps the picture's own size and centres each side shorter than 75: a width of 25
  // starts at 25, a width of 200 at 0.
  m_preview->SetTargetRect(QRect(w <= kPreviewSize - 1 ? (kPreviewSize - w) / 2 : 0,
                                 h <= kPreviewSize - 1 ? (kPreviewSize - h) / 2 : 0, w, h));
  m_preview->show();
}

void CEditImageDlg::Tell(const QString& text, int icon) {
  ShowMsgBox(this, text, icon, QStringLiteral("提示"));
}

bool CEditImageDlg::CheckAdd() {
  if (m_paths.isEmpty()) {
    Tell(QStringLiteral("请至少选择一张图片！"), 1);
    return false;
  }
  // Text typed since the last step is only in the boxes so far, and the checks below read the
  // lists.
  StoreCurrentEntry();
  for (const QString& path : m_paths) {
    // Checked again because a file can vanish between the choice and OK.
    if (!QFileInfo(path).isFile()) {
      Tell(QStringLiteral("选择的图片不存在！"), 1);
      return false;
    }
  }
  for (qsizetype u = 0; u + 1 < m_shortcuts.size(); ++u) {
    if (m_shortcuts[u].isEmpty()) continue;
    // Compares each shortcut with the later ones only. For "a", "", "a" the search from index 1
    // finds index 2, which is a repeat; empty entries are skipped because several pictures may go
    // without a shortcut.
    if (m_shortcuts.indexOf(m_shortcuts[u], u + 1) > u) {
      Tell(QStringLiteral("新增表情快捷键重复！\n") + m_shortcuts[u] + u'\n', 1);
      return false;
    }
  }
  const QString userFolder = SessionPaths::UserFolder();
  QString taken;
  for (const QString& shortcut : m_shortcuts) {
    if (shortcut.isEmpty()) continue;
    // Asks the open manager when there is one and reads the two files otherwise. All shortcuts in
    // use are collected first, so one message names them together.
    const bool used =
        CImageManageDlg::Manager()
            ? CImageManageDlg::IsShortcutInUse(shortcut, QString())
            : EmoticonFile::IsShortcutInEmoticonFile(userFolder + u'/', shortcut) ||
                  EmoticonFile::IsShortcutInEmoticonFile(userFolder + QStringLiteral("/customemos/"),
                                                         shortcut);
    if (used) taken += shortcut + u'\n';
  }
  if (!taken.isEmpty()) {
    Tell(QStringLiteral("以下表情快捷键已经存在！\n") + taken, 1);
    return false;
  }
  return true;
}

bool CEditImageDlg::CheckModify() {
  if (!QFileInfo(m_path).isFile()) {
    Tell(QStringLiteral("选择的图片不存在！"), 1);
    return false;
  }
  // The members take the typed values before the shortcut check, so they hold the new text even
  // when the check refuses it.
  m_shortcut = ShortcutValue();
  m_name = m_nameBox->text();
  // The starting path goes along with the shortcut, since m_path may already name a newly chosen
  // picture.
  if (!m_shortcut.isEmpty() && CImageManageDlg::IsShortcutInUse(m_shortcut, m_initialPath)) {
    Tell(QStringLiteral("您已经有表情使用了快捷键“%1”，请重新输入！").arg(m_shortcut), 3);
    m_shortcutBox->setFocus();
    return false;
  }
  return true;
}

bool CEditImageDlg::TryOk() {
  if (!(m_bAdd ? CheckAdd() : CheckModify())) return false;
  EndDialogEx(IDOK);
  return true;
}

bool CEditImageDlg::PreTranslateMessage(const InputMessage& msg) {
  // The self-drawn controls get the first look at the input; true means the message is used up.
  if (RouteInputToControls(msg)) return true;
  if (msg.message == WM_KEYDOWN) {
    if (msg.key == Qt::Key_Escape) {
      EndDialogEx(IDCANCEL);
      return true;
    }
    // Enter is swallowed here, so it does not confirm the dialog by itself.
    if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) return true;
    if (msg.key == Qt::Key_Space) {
      QWidget* focus = focusWidget();
      // A space passes only to the two boxes that can be typed in; anywhere else it is used up.
      return focus != m_shortcutBox && focus != m_nameBox;
    }
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CEditImageDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, FindSkinImage(QStringLiteral("kiv_msgbox_form.gif")), true);
  for (CExEdit* edit : {m_pathBox, m_shortcutBox, m_nameBox}) {
    const COLORREF border = edit->hasFocus() ? g_skinColors.qcolor[21] : g_skinColors.qcolor[8];
    const COLORREF fill = edit == m_pathBox ? g_skinColors.qcolor[19] : RGB(255, 255, 255);
    DrawWindowBorder(edit, dc, 3, 3, 3, 3, border, fill);
  }
  const int w = width();
  const int h = height();
  QPen frame(ColorFromRef(g_skinColors.qcolor[8]));
  frame.setWidth(2);
  dc->setPen(frame);
  dc->setBrush(Qt::NoBrush);
  // The 2 pixel pen straddles the outline, so the rectangle is drawn in by 1 to stay within (203,
  // 98) to (282, 177), around the preview that starts at (205, 100).
  dc->drawRect(QRect(QPoint(w - 107, h - 162), QPoint(w - 28, h - 83)).adjusted(1, 1, -1, -1));
  DrawControls(dc);
}
