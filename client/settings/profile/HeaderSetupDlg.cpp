/*
 * Lets the user choose a built-in avatar from a grid or a picture file of their own, and returns
 * the choice only when it is confirmed. OnInitDialog creates the elements and the grid, fills the
 * grid and opens the tab that matches the current avatar. Clicks and Browse change m_choice and
 * m_picture, and m_mode decides which of the two Confirm uses. The grid is a child widget, whereas
 * the custom tab's pictures are painted by DrawDialog, so changes to them need update().
 */
#include "HeaderSetupDlg.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPainter>
#include <QSettings>

#include <tuple>

#include "AppPaths.h"
#include "BuiltInAvatars.h"
#include "Colorref.h"
#include "InputMessage.h"
#include "SetupPrompts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "StatementSupport.h"

namespace {

const QRect kShownPicture(22, 90, AvatarPicture::kShown, AvatarPicture::kShown);
// The three previews share the centre line x = 316: 266 + 50, 286 + 30 and 306 + 10.
const QRect kPreviewBig(266, 93, 100, 100);
const QRect kPreviewSmall(286, 215, 60, 60);
const QRect kPreviewTiny(306, 297, 20, 20);
constexpr int kDefaultCount = 68;

// For contact 7 this gives avatar_7_big or avatar_7 in the avatar folder, while Confirm writes to
// the screenpicture folder.
QString OwnPicturePath(int contactId, bool big) {
  return UserFolderPath() + QStringLiteral("/avatar/avatar_%1%2")
                                .arg(contactId)
                                .arg(big ? QStringLiteral("_big") : QString());
}

}  // namespace

CHeaderSetupDlg::CHeaderSetupDlg(QWidget* parent, int contactId, int avatar)
    : CExDialog(parent), m_contactId(contactId), m_pickFile([](QWidget* owner) {
        return QFileDialog::getOpenFileName(
            owner, QString(), QString(),
            QStringLiteral("图片文件 (*.jpeg *.png *.jpg *.gif *.bmp);;jpeg文件(*.jpeg);;"
                           "jpg文件(*.jpg);;png文件(*.png);;gif文件(*.gif);;bmp文件(*.bmp)"));
      }) {
  m_choice.avatar = avatar;
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

std::optional<AvatarChoice> CHeaderSetupDlg::Choose(QWidget* parent, int contactId, int avatar) {
  CHeaderSetupDlg dialog(parent, contactId, avatar);
  // The result must be checked first, because a grid click changes m_choice even if the dialog is
  // then cancelled. A failed save also ends with 2 and returns nothing.
  if (dialog.DoModal() != 1) return std::nullopt;
  return dialog.Choice();
}

bool CHeaderSetupDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("头像设置"));
  // The order matters: LoadSkin and ShowTab look elements up with at(), which throws for a missing
  // id, and the avatar loading and ShowTab need the grid.
  CreateElements();
  m_grid = new QListWidget(this);
  m_grid->setViewMode(QListView::IconMode);
  m_grid->setIconSize(QSize(60, 60));
  m_grid->setGridSize(QSize(66, 66));
  m_grid->setMovement(QListView::Static);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setGeometry(20, 73, kWidth - 22, kHeight - 129);
  connect(m_grid, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { m_choice.avatar = item->data(Qt::UserRole).toInt(); });
  LoadSkin();
  LoadSystemAvatars();
  if (m_choice.avatar == kOwnPicture) {
    LoadOwnPicture();
    ShowTab(2);
  } else {
    // Row and avatar number are the same, since LoadSystemAvatars fills the rows from 0 without
    // gaps. With 68 rows, avatar 70 falls back to row 0; the number is then read back so that
    // m_choice matches the selection, or is -1 when the grid is empty.
    m_grid->setCurrentRow(m_choice.avatar < m_grid->count() ? m_choice.avatar : 0);
    m_choice.avatar = m_grid->currentRow();
    ShowTab(1);
  }
  return true;
}

void CHeaderSetupDlg::CreateElements() {
  const auto add = [this](int id, int kind, const QString& text, const QRect& place) {
    auto element = std::make_unique<CExControl>();
    element->m_nID = id;
    element->m_nKind = kind;
    element->SetFont(12, 400, false, QStringLiteral("宋体"));
    element->m_strText = text;
    element->m_bAlignCenter = kind == CExControl::kPushButton;
    element->MoveTo(place);
    // The raw pointer is taken before the move; the object stays at the same address when
    // AddControl receives ownership, so the map entry remains usable.
    m_elements[id] = element.get();
    AddControl(id, std::move(element));
  };
  add(kClose, CExControl::kPushButton, QString(), QRect(kWidth - 40, 0, 40, 40));
  add(kSystemTab, CExControl::kPushButton, QStringLiteral("系统头像"), QRect(1, 40, 90, 28));
  add(kCustomTab, CExControl::kPushButton, QStringLiteral("自定义头像"), QRect(91, 40, 90, 28));
  add(kOk, CExControl::kPushButton, QStringLiteral("确定"),
      QRect(kWidth - 178, kHeight - 42, 74, 27));
  add(kCancel, CExControl::kPushButton, QStringLiteral("取消"),
      QRect(kWidth - 94, kHeight - 42, 74, 27));
  add(kBrowse, CExControl::kPushButton, QStringLiteral("浏览"), QRect(99, 308, 60, 26));
  add(kTitle, CExControl::kLabel, QStringLiteral("头像设置"), QRect(20, 15, kWidth - 60, 15));
}

void CHeaderSetupDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  // Each picture is loaded once: a second load of a name replaces the first.
  const QImage* tab = LoadSkinImage(QStringLiteral("kiv_btn_tab.png"));
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  const QImage* browse = LoadSkinImage(QStringLiteral("head_btn2.png"));
  CExControl& close = ElementAt(kClose);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;  // the row of the close glyph
  for (const auto& [id, image, frames] :
       {std::tuple{kSystemTab, tab, 3}, std::tuple{kCustomTab, tab, 3}, std::tuple{kOk, button, 4},
        std::tuple{kCancel, button, 4}, std::tuple{kBrowse, browse, 4}})
    if (image) ElementAt(id).SetImage(image, frames);
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  update();
}

void CHeaderSetupDlg::LoadSystemAvatars() {
  const QSettings ini(AppPaths::ProgramPath(QStringLiteral("skin/header/headset.ini")),
                      QSettings::IniFormat);
  const int count = ini.value(QStringLiteral("COUNT/head"), kDefaultCount).toInt();
  for (int i = 0; i < count; ++i) {
    const QImage picture = BuiltInAvatarPicture(i);
    // Stopping at the first missing picture, and not skipping it, keeps each row number equal to
    // its avatar number, which OnInitDialog relies on.
    if (picture.isNull()) break;  // only what is loaded is offered
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture.scaled(
                                         60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))),
                                     QString());
    item->setData(Qt::UserRole, i);
    item->setToolTip(QString::number(i));
    m_grid->addItem(item);
  }
}

// Tries the big file first for the sharper picture, then the small one. The refusal text is
// dropped, so with neither file the custom tab simply opens empty.
void CHeaderSetupDlg::LoadOwnPicture() {
  for (bool big : {true, false}) {
    QString refusal;
    if (auto picture = AvatarPicture::FromFile(OwnPicturePath(m_contactId, big), &refusal)) {
      m_picture = std::move(picture);
      return;
    }
  }
}

// Switching tabs keeps both the grid selection and the loaded picture, so the user can go back and
// forth without losing either.
void CHeaderSetupDlg::ShowTab(int mode) {
  m_mode = mode;
  ElementAt(kSystemTab).m_bSelected = mode == 1;
  ElementAt(kCustomTab).m_bSelected = mode == 2;
  ElementAt(kBrowse).SetVisible(mode == 2);
  m_grid->setVisible(mode == 1);
  update();
}

void CHeaderSetupDlg::Browse() {
  const QString path = m_pickFile(this);
  if (path.isEmpty()) return;
  QString refusal;
  auto picture = AvatarPicture::FromFile(path, &refusal);
  // m_picture is replaced only after a successful load, so a refused file leaves the earlier
  // picture in place.
  if (!picture) {
    SetupPrompts::Program().Tell(this, refusal, 0, 1);
    return;
  }
  m_picture = std::move(picture);
  update();
}

// Uses only the tab that is showing: a picture loaded on the custom tab is ignored while the
// system tab is open, and the other way round. With nothing chosen the user is told and the dialog
// stays open.
void CHeaderSetupDlg::Confirm() {
  if (m_mode == 1) {
    if (m_grid->currentRow() < 0) {
      SetupPrompts::Program().Tell(this, QStringLiteral("请选择一张头像！"), 0, 1);
      return;
    }
    // Read from the current item and not from the last click, so a selection moved with the
    // keyboard counts too.
    m_choice.avatar = m_grid->currentItem()->data(Qt::UserRole).toInt();
    m_choice.smallPath.clear();
    m_choice.bigPath.clear();
    EndDialogEx(1);
    return;
  }
  if (!m_picture) {
    SetupPrompts::Program().Tell(this, QStringLiteral("请选择一张图片！"), 0, 1);
    return;
  }
  const QString folder = UserFolderPath() + QStringLiteral("/screenpicture/");
  m_choice.avatar = kOwnPicture;
  // For contact 7 the files are avatar_7 and avatar_7_big, without an extension.
  m_choice.smallPath = folder + QStringLiteral("avatar_%1").arg(m_contactId);
  m_choice.bigPath = m_choice.smallPath + QStringLiteral("_big");
  if (!m_picture->Save(m_choice.smallPath, m_choice.bigPath)) {
    SetupPrompts::Program().Tell(this, QStringLiteral("磁盘空间不足，无法完成操作！"), 0, 1);
    // Ending with 2 makes Choose return nothing, although m_choice already holds the paths.
    EndDialogEx(2);
    return;
  }
  EndDialogEx(1);
}

bool CHeaderSetupDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
    case kCancel:
      EndDialogEx(2);
      break;
    case kSystemTab:
      if (m_mode != 1) ShowTab(1);
      break;
    case kCustomTab:
      if (m_mode != 2) ShowTab(2);
      break;
    case kOk:
      Confirm();
      break;
    case kBrowse:
      Browse();
      break;
    default:
      break;
  }
  return true;
}

bool CHeaderSetupDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

// Paints from back to front: white ground, skin strip, tab band, bottom band, then the custom
// tab's panel and pictures, and the controls last so that no fill covers them.
void CHeaderSetupDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  DrawSkinStrip(dc, m_form, 490, 310, 55, 160, 10, 50);
  dc->fillRect(QRect(1, 40, width() - 2, 28), ColorFromRef(g_skinColors.qcolor[1]));
  dc->fillRect(QRect(0, height() - 55, width(), 55), QColor(244, 244, 244));
  if (m_mode == 2) {
    // At 380 x 400 the panel covers x 253 to 378 and y 68 to 344, which leaves a one-pixel edge on
    // the right and meets the bottom band at 345.
    dc->fillRect(QRect(253, 68, width() - 254, height() - 123), QColor(244, 244, 244));
    dc->setPen(QColor(204, 204, 204));
    dc->drawLine(252, 68, 252, height() - 55);
    dc->setPen(QColor(187, 187, 187));
    // drawRect draws its right and bottom lines one pixel beyond the rectangle's size, so the
    // frame runs from x 20 to 230 around a picture at 22 to 228, with a gap of one pixel on each
    // side.
    dc->drawRect(kShownPicture.adjusted(-2, -2, 1, 1));
    if (m_picture) {
      dc->drawImage(kShownPicture.topLeft(), m_picture->Scaled(AvatarPicture::kShown));
      dc->drawImage(kPreviewBig.topLeft(), m_picture->Scaled(kPreviewBig.width()));
      dc->drawImage(kPreviewSmall.topLeft(), m_picture->Scaled(kPreviewSmall.width()));
      dc->drawImage(kPreviewTiny.topLeft(), m_picture->Scaled(kPreviewTiny.width()));
    }
    dc->setPen(QColor(137, 137, 137));
    dc->drawText(QPoint(266, 88), QStringLiteral("预览："));
    dc->drawText(QPoint(300, 210), QStringLiteral("100*100"));
    dc->drawText(QPoint(300, 292), QStringLiteral("60*60"));
    dc->drawText(QPoint(330, 312), QStringLiteral("20*20"));
  }
  DrawControls(dc);
}
