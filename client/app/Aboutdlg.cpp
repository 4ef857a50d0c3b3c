/*
 * Builds the about box from texts in the program folder: OnInitDialog reads them, describes the
 * elements in one table and registers them, LoadSkin gives them images and colours, and then they
 * are placed. The element ids serve as indexes into both the table and m_elements. A click or a
 * dialog key ends the box with a result code.
 */
#include "Aboutdlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "DialogKeys.h"
#include "FileCook.h"
#include "Log.h"
#include "ProfileIni.h"
#include "SignInValues.h"
#include "SkinFiles.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 245;
constexpr int kProfileBuffer = 512;

}  // namespace

QString ReadInstalledVersion() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("version.txt"));
  CFileCook file(QStringLiteral("磁盘空间不足，无法完成操作！"));
  if (!file.Open(path, CFileCook::modeRead)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, GetLastErrorText());
    return {};
  }
  char bytes[256] = {};
  const UINT count = file.Read(bytes, 255);
  // The count bounds the text, so no closing zero is needed and an empty file gives an empty
  // string.
  return QString::fromLocal8Bit(bytes, static_cast<qsizetype>(count));
}

CAboutdlg::CAboutdlg(QWidget* parent) : CExDialog(parent) {}

CAboutdlg::~CAboutdlg() = default;

bool CAboutdlg::OnInitDialog() {
  m_bDisableOthers = true;
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  const QString title = SignInValues::ProductDisplayName();
  setWindowTitle(QStringLiteral("关于%1").arg(title));

  const QString mailbox = ProfileIni::GetString(
      AppPaths::ProgramPath(QStringLiteral("SysConfig.ini")), QStringLiteral("FEEDBACKMAILBOX"),
      QStringLiteral("mailbox"), QString::fromUtf16(kDefaultSupportMailbox), kProfileBuffer);
  const QString copyright = ProfileIni::GetString(
      AppPaths::ProgramPath(QStringLiteral("OEMSet")), QStringLiteral("OEM"),
      QStringLiteral("CopyRight"), QString::fromUtf16(kDefaultCopyright), kProfileBuffer);
  // The label shows one line: a line break after the number ends what is seen.
  const QString version = ReadInstalledVersion();

  const int w = width();
  struct Plan {
    int kind;
    QString text;
    QRect rect;  // width 0: from the image
  };
  // Rows stand in the order of Element, with an empty one for the unused 0; a new element needs
  // its row at its id. With w at 400 the close button sits at x 360. A version text of
  // "5.1\r\n2203" shows as 5.1: the first line is taken and its carriage return dropped.
  const Plan plans[] = {
      {},
      {CExControl::kPushButton, {}, QRect(w - 40, 0, 0, 0)},
      {CExControl::kLabel, QStringLiteral("关于%1").arg(title), QRect(20, 15, w - 40, 15)},
      {CExControl::kLabel,
       QStringLiteral("版本") + version.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')),
       QRect(20, 138, w - 40, 16)},
      {CExControl::kLabel, QStringLiteral("支持邮箱：") + mailbox, QRect(20, 160, w - 40, 16)},
      {CExControl::kLabel, copyright, QRect(20, 182, w - 40, 16)},
      {CExControl::kLabel, QString(QChar(0x00A9)), QRect(68, 183, w - 40, 16)},
  };
  for (int id = kClose; id <= kSign; ++id) {
    CExControl& element = m_elements[id];
    element.m_nKind = plans[id].kind;
    element.m_nID = id;
    element.m_strText = plans[id].text;
    AddControl(id, &element);
  }
  m_elements[kTitle].SetFont(12, 400, false, QStringLiteral("宋体"));
  m_elements[kSign].SetFont(20, 400, false, QStringLiteral("宋体"));

  // Has to come before MoveTo: the close button's rectangle has width 0 and takes its size from
  // the image loaded here.
  LoadSkin();
  for (int id = kClose; id <= kSign; ++id)
    m_elements[id].MoveTo(plans[id].rect);
  return true;
}

void CAboutdlg::LoadSkin() {
  m_pBkBitmap = LoadSkinImage(QStringLiteral("version.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  m_elements[kTitle].m_clrText = m_elements[kTitle].m_clrHover = g_skinColors.qcolor[5];
  // Hover and text colours are equal, so the labels do not change under the pointer. These four
  // stay black whatever the skin, while the title follows the skin's colours.
  for (int id : {kVersion, kMailbox, kCopyright, kSign}) {
    m_elements[id].m_clrText = m_elements[id].m_clrHover = RGB(0, 0, 0);
  }
  update();
}

void CAboutdlg::DrawDialog(QPainter* dc) {
  // The background goes first, or it would cover the controls; without the image only the controls
  // are drawn.
  if (m_pBkBitmap != nullptr) dc->drawImage(QPoint(0, 0), *m_pBkBitmap);
  DrawControls(dc);
}

// The id is not looked at: whichever element reports a click, the box closes with 1.
bool CAboutdlg::OnControlClick(int /*id*/) {
  EndDialogEx(1);
  return true;
}

bool CAboutdlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the input first; only what they leave can act as Escape (2) or Enter (1), and
  // the base class gets the rest.
  if (RouteInputToControls(msg)) return true;
  if (TakeDialogKey(msg, {[this] { EndDialogEx(2); }, [this] { EndDialogEx(1); }})) return true;
  return CExDialog::PreTranslateMessage(msg);
}
