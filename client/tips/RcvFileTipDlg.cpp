/*
 * Shows one offer at a time and passes the clicked link to the answer function together with that
 * offer. ShowOffer stores the offer in m_offer, chooses its picture, arranges the links and starts
 * the hide timer; PlaceAtWorkArea then makes it visible, so it has to come second. PlaceLinks and
 * DrawDialog both go by the stored kind, and a new kind needs a branch in each of them and in
 * OfferLine. The window is hidden rather than destroyed, so its state carries over to the next
 * offer.
 */
#include "RcvFileTipDlg.h"

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QPainter>

#include "AppPaths.h"
#include "AppTipDlg.h"
#include "Colorref.h"
#include "DialogForm.h"
#include "PopupCorner.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGeometry.h"
#include "WndTimerHost.h"

namespace {

constexpr int kGap = 2;

QFont TipFont(int weight) {
  return MakeSkinFont(12, weight, false, QStringLiteral("宋体"));
}

void DrawLine(QPainter* dc, const QRect& rect, const QString& text) {
  dc->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               dc->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

QString OfferLine(const IncomingTipOffer& offer) {
  switch (offer.kind) {
    case 0:
      return offer.file.folder ? QStringLiteral("向您发送文件夹") : QStringLiteral("向您发送文件");
    case 1:
      return QStringLiteral("给您发起了语音会话邀请");
    case 2:
      return QStringLiteral("邀请您加入语音会议");
    case 5:
      return QStringLiteral("请求控制您的电脑");
    default:
      return QStringLiteral("邀请您控制其电脑");
  }
}

}  // namespace

// m_timers refers either to the caller's host or to the one made just before it. This depends on
// m_ownTimers being declared first in the class.
CRcvFileTipDlg::CRcvFileTipDlg(Answer answer, TimerHost* timers)
    : CExDialog(nullptr),
      m_answer(std::move(answer)),
      m_ownTimers(timers ? nullptr : std::make_unique<WndTimerHost>(*this)),
      m_timers(timers ? *timers : *m_ownTimers) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_bCaptionDrag = false;
}

CRcvFileTipDlg::~CRcvFileTipDlg() {
  // The host may belong to the caller and outlive the pop-up, so a running countdown is stopped
  // here.
  m_timers.KillTimer(kHideTimer);
}

void CRcvFileTipDlg::Create() {
  OnInitDialog();
}

bool CRcvFileTipDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setGeometry(CornerPlace(PopupWorkArea(), size(), kGap));
  // Indexed by element id: place 0 is unused and place 1 is the close button, which has no text.
  // The order has to follow the Element enum.
  const char* texts[] = {"", "", "接收", "另存为", "拒绝"};
  for (int id = kClose; id <= kRefuse; ++id) {
    CExControl& element = m_elements[id];
    element.m_nID = id;
    element.m_nKind = id == kClose ? CExControl::kPushButton : CExControl::kLink;
    element.m_strText = QString::fromUtf8(texts[id]);
    element.m_bHandCursor = id != kClose;
    AddControl(id, &element);
  }
  LoadSkin();
  m_elements[kClose].MoveTo(QRect(kWidth - 40, 0, 40, 40));
  // m_offer still has its default kind 0 here, so the links start in the layout for files.
  PlaceLinks();
  return true;
}

void CRcvFileTipDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"), true);
  SetCaptionCloseImage(m_elements[kClose], LoadSkinImage(QStringLiteral("V4_4_Btn_1.png")));
  for (int id = kAccept; id <= kRefuse; ++id)
    m_elements[id].m_clrText = m_elements[id].m_clrHover = g_skinColors.qcolor[18];
  update();
}

// The accept link moves with the kind: at 124 beside save-as (172) and refuse (232) for files, at
// 184 beside refuse for kinds 1, 5 and 6. For kind 2 it takes refuse's place at 232, and refuse is
// hidden. Save-as is visible only for kind 0; elsewhere its rectangle would overlap the link at
// 184.
void CRcvFileTipDlg::PlaceLinks() {
  const int kind = m_offer.kind;
  int acceptX = 124;
  QString accept = QStringLiteral("接收");
  if (kind == 1 || kind == 5 || kind == 6) {
    acceptX = 184;
    accept = QStringLiteral("接受");
  } else if (kind == 2) {
    acceptX = 232;
    accept = QStringLiteral("加入");
  }
  m_elements[kAccept].m_strText = accept;
  m_elements[kAccept].MoveTo(QRect(acceptX, 110, 25, 15));
  m_elements[kSaveAs].MoveTo(QRect(172, 110, 40, 15));
  m_elements[kRefuse].MoveTo(QRect(232, 110, 25, 15));
  m_elements[kSaveAs].SetVisible(kind == 0);
  m_elements[kRefuse].SetVisible(kind != 2);
}

QString CRcvFileTipDlg::FileName() const {
  QString path = m_offer.file.path;
  path.replace(u'\\', u'/');
  // Trailing separators have to go first, or the last section would be empty: "C:\docs\a\" becomes
  // "C:/docs/a" and gives "a".
  while (path.endsWith(u'/'))
    path.chop(1);
  return path.section(u'/', -1);
}

void CRcvFileTipDlg::ShowOffer(const IncomingTipOffer& offer) {
  m_offer = offer;
  if (offer.kind == 0) {
    // The type's icon from the name alone; the file is never touched.
    // The desktop's icon theme, else the style's own folder and file icons.
    const QFileIconProvider style;
    const QMimeDatabase mimes;
    m_fileIcon =
        offer.file.folder
            ? QIcon::fromTheme(QStringLiteral("folder"), style.icon(QFileIconProvider::Folder))
            : QIcon::fromTheme(
                  mimes.mimeTypeForFile(FileName(), QMimeDatabase::MatchExtension).iconName(),
                  style.icon(QFileIconProvider::File));
  } else if (m_kindPictures.isNull()) {
    // Read at the first offer that is not a file and kept for the later ones.
    m_kindPictures = QImage(AppPaths::ProgramPath(QStringLiteral("skin/kiv_ico.png")));
  }
  PlaceLinks();
  // The ten seconds count from here, not from the moment the window appears.
  m_timers.SetTimer(kHideTimer, kHideMs);
  update();
}

void CRcvFileTipDlg::PlaceAtWorkArea() {
  if (!PopupsCanBePlaced()) {
    // The window stays hidden in this case. The notice carries text only, so the offer cannot be
    // answered from it; it gets the same ten seconds as the pop-up.
    SendDesktopNotification(
        m_offer.senderText,
        OfferLine(m_offer) + (m_offer.kind == 0 ? u' ' + FileName() : QString()), int(kHideMs));
    return;
  }
  ShowAtCorner(*this, size(), kGap);
  update();
}

void CRcvFileTipDlg::HideTip() {
  hide();
  for (int id = kAccept; id <= kRefuse; ++id) {
    // The window is reused, so a link left under the pointer would still be drawn as hovered for
    // the next offer.
    m_elements[id].m_bHover = false;
    m_elements[id].Invalidate();
  }
}

void CRcvFileTipDlg::OnTimer(UINT_PTR id) {
  if (id == kHideTimer) {
    // The timer repeats until it is killed; stopping it here makes it fire once per offer.
    m_timers.KillTimer(kHideTimer);
    HideTip();
    return;
  }
  CExDialog::OnTimer(id);
}

bool CRcvFileTipDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      HideTip();
      break;
    case kAccept:
    case kSaveAs:
      // The pop-up stays open after this unless the answer function hides it. The offer is passed
      // by reference to the member, so a ShowOffer from inside the call would change it; copy what
      // is needed later.
      if (m_answer) m_answer(id, m_offer);
      break;
    case kRefuse:
      if (m_answer) m_answer(id, m_offer);
      HideTip();
      break;
    default:
      break;
  }
  return true;
}

void CRcvFileTipDlg::OnCancel() {
  // Cancelling only hides the pop-up, as its close button does, and gives no answer to the offer.
  HideTip();
}

void CRcvFileTipDlg::DrawDialog(QPainter* dc) {
  DrawDialogForm(*this, dc, m_form, false);
  DrawControls(dc);
  dc->setFont(TipFont(600));
  dc->setPen(ColorFromRef(g_skinColors.qcolor[5]));
  DrawLine(dc, QRect(QPoint(20, 15), QPoint(kWidth - 81, 29)), m_offer.senderText);
  dc->setFont(TipFont(400));
  dc->setPen(m_offer.kind == 0 ? QColor(Qt::black) : QColor(29, 29, 29));
  // Files have their own layout: the offer line on top, the icon below it and the file name beside
  // the icon. The other kinds have one line beside a larger picture.
  if (m_offer.kind == 0) {
    DrawLine(dc, QRect(QPoint(20, 53), QPoint(109, 65)), OfferLine(m_offer));
    if (!m_fileIcon.isNull()) m_fileIcon.paint(dc, QRect(20, 68, 32, 32));
    DrawLine(dc, QRect(QPoint(60, 78), QPoint(kWidth - 11, 91)), FileName());
    return;
  }
  DrawLine(dc, QRect(QPoint(72, 78), QPoint(kWidth - 3, 91)), OfferLine(m_offer));
  // The strip has cells 48 pixels wide: kinds 1 and 2 use the first, at 0, the remaining ones the
  // third, at 96.
  const int source = m_offer.kind == 1 || m_offer.kind == 2 ? 0 : 96;
  if (!m_kindPictures.isNull())
    dc->drawImage(QRect(15, 60, 48, 48), m_kindPictures, QRect(source, 0, 48, 48));
}

bool CRcvFileTipDlg::PreTranslateMessage(const InputMessage& msg) {
  return RouteInputToControls(msg) != 0 || CExDialog::PreTranslateMessage(msg);
}

int CRcvFileTipDlg::OnNcHitTest(const QPoint& screenPt) {
  if (InNoticeCaptionStrip(*this, screenPt)) return HTCAPTION;
  return CExDialog::OnNcHitTest(screenPt);
}
