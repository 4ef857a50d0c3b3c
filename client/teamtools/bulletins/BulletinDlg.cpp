/*
 * Builds a fixed-size window from a table of elements and a skin, and answers the clicks on its
 * buttons. Open creates the window once; OnInitDialog makes the content view, fills the elements
 * through CreateControls and then dresses them through LoadSkin. Clicks reach OnControlClick by
 * element id and lead to minimizing, hiding, the editor or ExportHtml, which writes the bytes
 * OnInitDialog stored. Choosing the path and telling the user about a full disk go through the
 * host.
 */
#include "BulletinDlg.h"

#include <QCloseEvent>
#include <QFile>
#include <QPainter>
#include <QTextEdit>

#include "BulletinEditDlg.h"
#include "BulletinHost.h"
#include "Log.h"
#include "SkinFiles.h"

namespace {

constexpr char kExportText[] = "Hello world";
const QString kDiskFull = QStringLiteral("磁盘空间不足，无法完成操作！");

struct ElementLook {
  int id;
  CExControl::Kind kind;
  const char16_t* text;
  QRect place;  // x below 0: from the right edge; y below 0: from the bottom edge
};
// Places count from these constants, which holds because OnInitDialog fixes the size: with a width
// of 802 the close button starts at 768 and its 34 pixels end at the right edge.
constexpr int kW = CBulletinDlg::kSize.width();
constexpr int kH = CBulletinDlg::kSize.height();
const ElementLook kLooks[] = {
    {CBulletinDlg::kTitle, CExControl::kLabel, u"电子公告", {26, 11, 200, 15}},
    {CBulletinDlg::kMinimize, CExControl::kPushButton, u"", {kW - 68, 0, 34, 34}},
    {CBulletinDlg::kClose, CExControl::kPushButton, u"", {kW - 34, 0, 34, 34}},
    {CBulletinDlg::kNew, CExControl::kPushButton, u"", {23, 42, 200, 50}},
    {CBulletinDlg::kRecent, CExControl::kPushButton, u"最近", {1, 102, 81, 26}},
    {CBulletinDlg::kAll, CExControl::kPushButton, u"所有", {83, 102, 81, 26}},
    {CBulletinDlg::kMine, CExControl::kPushButton, u"我发布的", {165, 102, 81, 26}},
    {CBulletinDlg::kPrevious, CExControl::kPushButton, u"上一条", {kW - 100, kH - 15, 50, 15}},
    {CBulletinDlg::kNext, CExControl::kPushButton, u"下一条", {kW - 50, kH - 15, 50, 15}},
    {CBulletinDlg::kIcon1, CExControl::kPushButton, u"", {526, 44, 63, 24}},
    {CBulletinDlg::kIcon2, CExControl::kPushButton, u"", {594, 44, 63, 24}},
    {CBulletinDlg::kExport, CExControl::kPushButton, u"", {662, 44, 63, 24}},
    {CBulletinDlg::kHeading, CExControl::kLabel, u"Korvanta", {269, 44, 150, 15}},
    {CBulletinDlg::kPublisherLabel, CExControl::kLabel, u"发布人", {269, 70, 50, 15}},
    {CBulletinDlg::kPublisher, CExControl::kLabel, u"", {319, 70, 50, 15}},
    {CBulletinDlg::kTimeLabel, CExControl::kLabel, u"发布时间", {469, 70, 50, 15}},
    {CBulletinDlg::kTime, CExControl::kLabel, u"2013-10-08 15:18", {519, 70, 100, 15}},
    {CBulletinDlg::kReceiptLabel, CExControl::kLabel, u"本公告需要您", {619, 70, 100, 15}},
    {CBulletinDlg::kReceipt, CExControl::kPushButton, u"发送回执", {719, 70, 50, 15}},
};

}  // namespace

CBulletinDlg::CBulletinDlg(BulletinHost& host) : CExDialog(nullptr), m_host(host) {
  setWindowFlag(Qt::Window);
}

// Defined here, where CBulletinEditDlg is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the editor.
CBulletinDlg::~CBulletinDlg() = default;

void CBulletinDlg::Open() {
  if (!m_bCreated) {
    // Set before Create, so an Open that comes in while the window is being built does not create
    // it a second time.
    m_bCreated = true;
    Create();
  } else if (isMinimized()) {
    // A plain show would leave a minimized window minimized.
    showNormal();
  }
  show();
  raise();
  activateWindow();
}

bool CBulletinDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  resize(kSize);
  setFixedSize(kSize);
  setWindowTitle(QStringLiteral("电子公告"));
  m_pContent = new QTextEdit(this);
  m_pContent->setReadOnly(true);
  m_pContent->setFrameShape(QFrame::NoFrame);
  m_pContent->setGeometry(269, 84, 500, 500);
  CreateControls();
  LoadSkin();
  m_exportText = kExportText;
  return true;
}

void CBulletinDlg::CreateControls() {
  for (const ElementLook& look : kLooks) {
    CExControl& element = ElementAt(look.id);
    element.m_nID = look.id;
    element.m_nKind = look.kind;
    element.m_strText = QString::fromUtf16(look.text);
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(look.place);
    AddControl(look.id, &element);
  }
  // Relies on the ids from kNew to kNext being consecutive; LoadSkin walks the same range for the
  // text colours.
  for (int id = kNew; id <= kNext; ++id)
    ElementAt(id).m_bAlignCenter = true;
}

void CBulletinDlg::LoadSkin() {
  m_background = LoadSkinImage(QStringLiteral("V4_3_2_08.png"), true);
  const QImage* titleButtons = LoadSkinImage(QStringLiteral("V4_3_2_16.png"));
  for (int id : {kMinimize, kClose}) {
    CExControl& element = ElementAt(id);
    element.m_pImage = titleButtons;
    element.m_nFrameWidth = element.m_nFrameHeight = 34;
    element.m_nFrameCount = 3;
    // Both title buttons share one sheet: minimize takes the row at 0, close the one a frame
    // height of 34 below.
    element.m_nSrcY = id == kClose ? 34 : 0;
  }
  CExControl& create = ElementAt(kNew);
  create.m_pImage = LoadSkinImage(QStringLiteral("V4_3_2_03.png"));
  create.m_nFrameWidth = 200;
  create.m_nFrameHeight = 50;
  create.m_nFrameCount = 2;
  create.m_nSrcY = 50;
  const QImage* tabs = LoadSkinImage(QStringLiteral("V4_3_2_10.png"));
  for (int id : {kRecent, kAll, kMine}) {
    ElementAt(id).SetImage(tabs, 4);
    ElementAt(id).m_nFrameWidth = 81;
  }
  const QImage* icons = LoadSkinImage(QStringLiteral("V4_3_2_06.png"));
  // Rows of the sheet by button, not in ascending order: kIcon1 takes 24, kIcon2 0 and kExport 48.
  // The index is id - kIcon1, so the three ids must stay consecutive and in this order.
  const int rows[] = {24, 0, 48};
  for (int id = kIcon1; id <= kExport; ++id) {
    CExControl& element = ElementAt(id);
    element.m_pImage = icons;
    element.m_nFrameWidth = 63;
    element.m_nFrameHeight = 24;
    element.m_nFrameCount = 2;
    element.m_nSrcY = rows[id - kIcon1];
  }
  ElementAt(kTitle).m_clrText = ElementAt(kTitle).m_clrHover = g_skinColors.qcolor[5];
  for (int id = kNew; id <= kNext; ++id)
    ElementAt(id).m_clrText = ElementAt(id).m_clrHover = g_skinColors.qcolor[10];
  update();
}

bool CBulletinDlg::OnControlClick(int id) {
  switch (id) {
    case kMinimize:
      showMinimized();
      break;
    case kClose:
      hide();
      break;
    case kNew:
      OpenEditor();
      break;
    case kExport:
      ExportHtml();
      break;
    default:
      break;
  }
  return true;
}

void CBulletinDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window, so the window and its editor live on and
  // the next Open finds them as they were left.
  event->ignore();
  hide();
}

void CBulletinDlg::OpenEditor() {
  if (!m_editor) m_editor = std::make_unique<CBulletinEditDlg>(m_host);
  m_editor->Open();
}

void CBulletinDlg::ExportHtml() {
  const std::optional<BulletinHost::SaveChoice> choice =
      m_host.ChooseExportPath(this, QStringLiteral("Test"));
  if (!choice || choice->path.isEmpty()) return;
  QString path = choice->path;
  if (choice->htmlFilter && !path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)) {
    // Keeps the path within 260 characters by cutting its end before the extension goes on: 258
    // characters would become 263, so they are cut to 255 and end at 260, while 255 characters fit
    // uncut.
    if (path.size() + 5 > 260) path.truncate(255);
    path += QStringLiteral(".html");
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, file.errorString());
    return;
  }
  // QFile buffers its writes, so a full disk may show only at the flush; a complete count from
  // write alone proves nothing.
  if (file.write(m_exportText) != m_exportText.size() || !file.flush()) {
    LogError(__FILE__, __LINE__, u"file write: %s %s\r\n", path, file.errorString());
    // The other write errors are only logged.
    if (file.error() == QFileDevice::ResourceError) m_host.Tell(this, kDiskFull, 2);
  }
}

void CBulletinDlg::DrawDialog(QPainter* dc) {
  // The white fill comes first, so the window has a ground even when the background image is
  // missing; the elements go on top.
  dc->fillRect(rect(), Qt::white);
  if (m_background) dc->drawImage(QPoint(0, 0), *m_background);
  DrawControls(dc);
}
