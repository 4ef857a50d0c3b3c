/*
 * Presents the new features as a slide show that advances on a timer. OnInitDialog builds the
 * controls, loads the first picture, shows the window and starts the timer; each tick goes through
 * ShowSlide, as do the arrow buttons by way of Step. SetSlideTimer switches between running slides
 * with hidden arrows and a stopped show with visible ones. Close records in systemswitch.ini that
 * the show is done with, then hides the window and tells the owner.
 */
#include "NewFeatureShowDlg.h"

#include <QPainter>

#include "AppPaths.h"
#include "Log.h"
#include "ProfileIni.h"

namespace {

constexpr int kFrameWidth = 33;
constexpr int kFrameHeight = 58;

QString SlidePath(int index) {
  // Slides are counted from 0 but the picture files from 1, so index 0 loads kiv_nfshow_bk1.jpg.
  return AppPaths::ProgramPath(QStringLiteral("skin/other/kiv_nfshow_bk%1.jpg").arg(index + 1));
}

}  // namespace

CNewFeatureShowDlg::CNewFeatureShowDlg(std::function<void()> closed)
    : CExDialog(nullptr), m_closed(std::move(closed)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

CNewFeatureShowDlg::~CNewFeatureShowDlg() = default;

void CNewFeatureShowDlg::Create() {
  OnInitDialog();
}

CExControl& CNewFeatureShowDlg::Element(int id) {
  // The try-it element is kept in slot 0 and the other ids are their own index. ElementAt must use
  // the same mapping.
  return m_elements[static_cast<std::size_t>(id == kTryIt ? 0 : id)];
}

const CExControl& CNewFeatureShowDlg::ElementAt(int id) const {
  return m_elements[static_cast<std::size_t>(id == kTryIt ? 0 : id)];
}

bool CNewFeatureShowDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("新功能介绍"));
  for (int id : {kClose, kPrevious, kNext, kTryIt}) {
    CExControl& element = Element(id);
    element.m_nID = id;
    element.m_nKind = CExControl::kPushButton;
    element.SetVisible(id == kClose);
    AddControl(id, &element);
  }
  LoadSkin();
  Element(kClose).MoveTo(QRect(kWidth - 30, 10, 20, 20));
  Element(kPrevious).MoveTo(QRect(10, 190, kFrameWidth, kFrameHeight));
  Element(kNext).MoveTo(QRect(kWidth - 43, 190, kFrameWidth, kFrameHeight));
  Element(kTryIt).MoveTo(QRect(260, 357, 180, 46));
  show();
  raise();
  activateWindow();
  SetTimer(kSlideTimer, kSlideMs);
  return true;
}

void CNewFeatureShowDlg::LoadSkin() {
  Element(kClose).SetImage(LoadSkinImage(QStringLiteral("kiv_nfshow_close.png")), 4);
  const QImage* arrows = LoadSkinImage(QStringLiteral("kiv_nfshow_prenext.png"));
  for (int id : {kPrevious, kNext}) {
    CExControl& button = Element(id);
    button.m_pImage = arrows;
    button.m_nFrameCount = 4;
    button.m_nFrameWidth = kFrameWidth;
    button.m_nFrameHeight = kFrameHeight;
    // Both arrows share one strip: the four frames of the previous arrow come first, so those of
    // the next arrow start at 4 * 33 = 132.
    button.m_nSrcX = id == kPrevious ? 0 : 4 * kFrameWidth;
    button.m_nSrcY = 0;
  }
  const QImage* tryIt = LoadSkinImage(
      AppPaths::ProgramPath(QStringLiteral("skin/other/kiv_nfshow_tiyan.png")), false, true);
  Element(kTryIt).SetImage(tryIt, 2);
  // Loads the current slide's picture again, so a skin change keeps the user's place in the show.
  ShowSlide(m_index);
}

void CNewFeatureShowDlg::ShowSlide(int index) {
  m_index = index;
  m_picture = LoadSkinImage(SlidePath(index), false, true);
  if (!m_picture) LogError(__FILE__, __LINE__, u"file open: %s\r\n", SlidePath(index));
  // The try-it button appears on the last slide alone and goes away again when the show moves on
  // or back.
  Element(kTryIt).SetVisible(m_index == kSlides - 1);
  update();
}

void CNewFeatureShowDlg::DrawDialog(QPainter* dc) {
  dc->fillRect(rect(), Qt::white);
  if (m_picture) dc->drawImage(rect(), *m_picture);
  DrawControls(dc);
}

void CNewFeatureShowDlg::OnTimer(UINT_PTR id) {
  // The modulo takes the show from the last slide back to the first, so it runs round until it is
  // stopped.
  if (id == kSlideTimer) ShowSlide((m_index + 1) % kSlides);
  CExDialog::OnTimer(id);
}

// m_running makes repeated calls with the same state harmless: they only repaint. The arrows'
// enabled state is set when the show stops, since the timer may have changed the slide while they
// were hidden.
void CNewFeatureShowDlg::SetSlideTimer(bool inside) {
  if (inside && m_running) {
    KillTimer(kSlideTimer);
    Element(kPrevious).SetVisible(true);
    Element(kNext).SetVisible(true);
    Element(kPrevious).m_bEnabled = m_index > 0;
    Element(kNext).m_bEnabled = m_index < kSlides - 1;
    m_running = false;
  } else if (!inside && !m_running) {
    SetTimer(kSlideTimer, kSlideMs);
    Element(kPrevious).SetVisible(false);
    Element(kNext).SetVisible(false);
    m_running = true;
  }
  update();
}

void CNewFeatureShowDlg::Step(int delta) {
  const int index = m_index + delta;
  // A step past either end keeps the slide as it is. Unlike the timer, the arrows do not wrap
  // around, and the one that would leave the range is disabled below.
  if (index >= 0 && index < kSlides) ShowSlide(index);
  Element(kPrevious).m_bEnabled = m_index > 0;
  Element(kNext).m_bEnabled = m_index < kSlides - 1;
  update();
}

bool CNewFeatureShowDlg::OnControlClick(int id) {
  if (id == kClose || id == kTryIt)
    Close();
  else if (id == kPrevious)
    Step(-1);
  else if (id == kNext)
    Step(1);
  return true;
}

bool CNewFeatureShowDlg::PreTranslateMessage(const InputMessage& msg) {
  // The controls see the key first, so Return closes the show only when none of them has taken it.
  if (RouteInputToControls(msg) != 0) return true;
  if (msg.message == WM_KEYDOWN &&
      (msg.key == Qt::Key_Escape || msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    Close();
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

void CNewFeatureShowDlg::Close() {
  const QString path = AppPaths::ProgramPath(QStringLiteral("systemswitch.ini"));
  // A failed write is logged and does not keep the window open.
  if (!ProfileIni::WriteString(path, QStringLiteral("systemswitch"),
                               QStringLiteral("ShowNewFeature"), QStringLiteral("0")))
    LogError(__FILE__, __LINE__, u"the new-feature switch was not written to %s\r\n", path);
  KillTimer(kSlideTimer);
  hide();
  deleteLater();
  // deleteLater only schedules the deletion, so m_closed is still valid here. The owner is told
  // last, when the timer is stopped and the window hidden.
  if (m_closed) m_closed();
}
