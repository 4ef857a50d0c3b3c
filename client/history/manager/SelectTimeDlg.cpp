/*
 * Runs a fixed-size dialog with three radio options, a period list and two day pickers, and turns
 * the choice into a history range. OnInitDialog creates the child widgets first, because Layout
 * and ChooseOption use them without a null check. From then on ChooseOption keeps m_option, the
 * radio marks and the enabled inputs in step, whether it is called from a click or from outside.
 * OnOK reads the inputs once and stores the range before it ends the dialog; cancelling leaves the
 * range as it was.
 */
#include "SelectTimeDlg.h"

#include <QDateTime>
#include <QPainter>

#include "ComboxDlg.h"
#include "DatetimeEx.h"
#include "SkinDraw.h"
#include "SkinGlobals.h"

namespace {

constexpr QSize kSize{370, 225};

CDatetimeEx* MakePicker(QWidget* parent, QDate day) {
  auto* picker = new CDatetimeEx(parent);
  // The limits are in place before the picker is created and given its day. Both ends fit a signed
  // 32-bit count of seconds, which runs out in January 2038.
  picker->Model().m_limits = {QDateTime(QDate(1971, 1, 1), QTime(0, 0)),
                              QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59))};
  picker->Create();
  picker->SetDate(day);
  return picker;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelectTimeDlg, CExDialog)
ON_MESSAGE(WM_CLOSE_POPUPS, OnClosePopups)
END_MESSAGE_MAP()

CSelectTimeDlg::CSelectTimeDlg(int mode, std::int64_t now, const QTimeZone& zone, QWidget* parent)
    : CExDialog(parent), m_mode(mode), m_now(now), m_zone(zone) {}

CSelectTimeDlg::~CSelectTimeDlg() = default;

bool CSelectTimeDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  resize(kSize);
  setFixedSize(kSize);
  // Today is the day of the given clock in the given zone, not the machine's own. Both pickers
  // start on it, so an untouched span covers that one whole day.
  const QDate today = QDateTime::fromSecsSinceEpoch(m_now, m_zone).date();
  m_dateFrom = MakePicker(this, today);
  m_dateTo = MakePicker(this, today);
  m_periodList = new CComboxDlg(this, false, 20);
  m_periodList->m_bDropList = true;
  m_periodList->m_bPlaceholder = false;
  m_periodList->Create();
  m_periodList->EnableEdit(false);
  for (const QString& text : TimeRangeChoice::PeriodTexts())
    m_periodList->AddString(text);
  // Any mode other than kExportMode gets the delete wording.
  const bool exporting = m_mode == kExportMode;
  const QString title = exporting ? QStringLiteral("导出消息记录") : QStringLiteral("删除消息记录");
  const QString verb = exporting ? QStringLiteral("导出") : QStringLiteral("删除");
  setWindowTitle(title);
  // Indexed by element id, so the order must follow the Element enum: entry 0 belongs to no
  // element and entry 3, the close button, has no text. A new id needs its entry here, a place in
  // m_elements and a look at the loop's end.
  const QString texts[] = {{},
                           QStringLiteral("确定"),
                           QStringLiteral("取消"),
                           {},
                           (exporting ? QStringLiteral("全部导出") : QStringLiteral("全部删除")),
                           verb,
                           verb,
                           title,
                           QStringLiteral("请选择要%1的记录范围：").arg(verb),
                           QStringLiteral("之前的记录"),
                           QStringLiteral("至"),
                           QStringLiteral("的记录")};
  for (int id = kOk; id <= kSpanLabel; ++id) {
    CExControl& element = ElementAt(id);
    element.m_nID = id;
    // The kind follows from the id's range: 1 to 3 are push buttons, 4 to 6 radio buttons and 7 to
    // 11 labels. Renumbering the enum would change what an element is.
    element.m_nKind = id <= kCloseButton   ? CExControl::kPushButton
                      : id <= kOptionSpan ? CExControl::kRadioButton
                                          : CExControl::kLabel;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_strText = texts[id];
    if (id == kOk || id == kCancel) element.m_bAlignCenter = true;
    AddControl(id, &element);
  }
  LoadSkin();
  Layout();
  m_periodList->SetCurSel(0);
  // Comes last because it switches the list and pickers off, and they must exist by then.
  ChooseOption(TimeRangeChoice::kAll);
  return true;
}

void CSelectTimeDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  CExControl& close = ElementAt(kCloseButton);
  close.m_pImage = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  close.m_nFrameWidth = close.m_nFrameHeight = 40;
  close.m_nFrameCount = 3;
  close.m_nSrcY = 80;
  const QImage* button = LoadSkinImage(QStringLiteral("V4_4_Btn_3.png"));
  for (int id : {kOk, kCancel})
    ElementAt(id).SetImage(button, 4);
  const QImage* radio = LoadSkinImage(QStringLiteral("kiv_btn_radio.png"));
  for (int id : {kOptionAll, kOptionBefore, kOptionSpan}) {
    CExControl& option = ElementAt(id);
    option.m_pImage = radio;
    option.m_nFrameCount = 4;
    option.m_nFrameWidth = option.m_nFrameHeight = 16;
    option.m_nSrcX = option.m_nSrcY = 0;
  }
  update();
}

// Places the elements in rows, each measured from the one before. The option rows have their tops
// at 80, 111 and 142: a height of 15 plus a gap of 16. In the span row the first picker starts at
// 82, the label between at 184, the second picker at 202 and the last label at 304, ending at 349
// within the width of 370. Every neighbour must be moved before its edge is read.
void CSelectTimeDlg::Layout() {
  const int w = width(), h = height();
  ElementAt(kTitle).MoveTo(QRect(20, 15, 200, 16));
  ElementAt(kPrompt).MoveTo(QRect(20, 50, 300, 16));
  ElementAt(kCloseButton).MoveTo(QRect(w - 40, 0, 40, 40));
  ElementAt(kOk).MoveTo(QRect(w - 178, h - 42, 74, 27));
  ElementAt(kCancel).MoveTo(QRect(w - 94, h - 42, 74, 27));
  const QRect all(36, 70 + 10, 76, 15);
  ElementAt(kOptionAll).MoveTo(all);
  const QRect before(36, all.bottom() + 1 + 16, 45, 15);
  ElementAt(kOptionBefore).MoveTo(before);
  const QRect span(36, before.bottom() + 1 + 16, 45, 15);
  ElementAt(kOptionSpan).MoveTo(span);
  // A field 25 high raised by 5 shares its centre line with the option, which is 15 high.
  m_periodList->setGeometry(before.right() + 2, before.top() - 5, 80, 25);
  ElementAt(kBeforeLabel).MoveTo(QRect(m_periodList->geometry().right() + 4, before.top(), 75, 15));
  m_dateFrom->setGeometry(span.right() + 2, span.top() - 5, 98, 25);
  ElementAt(kToLabel).MoveTo(QRect(m_dateFrom->geometry().right() + 5, span.top(), 15, 15));
  m_dateTo->setGeometry(ElementAt(kToLabel).ClientRect().right() + 4, span.top() - 5, 98, 25);
  ElementAt(kSpanLabel).MoveTo(QRect(m_dateTo->geometry().right() + 5, span.top(), 45, 15));
}

void CSelectTimeDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  // Without a form picture the white ground stays. The footer band is painted after the picture
  // and stops one pixel short of the left, right and bottom edges, so the picture's border stays
  // visible there.
  if (m_form) ::DrawSkinStrip(this, dc, m_form, m_form->width(), m_form->height(), 40, 10, 10, 10);
  dc->fillRect(QRect(1, h - 55, w - 2, 54), QColor(0xEE, 0xF4, 0xFA));
  DrawControls(dc);
}

void CSelectTimeDlg::ChooseOption(TimeRangeChoice::Option option) {
  m_option = option;
  // A radio button draws its check state.
  ElementAt(kOptionAll).SetCheckState(option == TimeRangeChoice::kAll ? 1 : 0);
  ElementAt(kOptionBefore).SetCheckState(option == TimeRangeChoice::kBefore ? 1 : 0);
  ElementAt(kOptionSpan).SetCheckState(option == TimeRangeChoice::kSpan ? 1 : 0);
  // Only the chosen option's inputs are enabled; with kAll the list and both pickers are off.
  m_periodList->setEnabled(option == TimeRangeChoice::kBefore);
  m_dateFrom->EnableControl(option == TimeRangeChoice::kSpan);
  m_dateTo->EnableControl(option == TimeRangeChoice::kSpan);
  update();
}

// Reports every id as handled, including labels, which do nothing.
bool CSelectTimeDlg::OnControlClick(int id) {
  switch (id) {
    case kOk:
      OnOK();
      break;
    case kCancel:
    case kCloseButton:
      OnCancel();
      break;
    case kOptionAll:
      ChooseOption(TimeRangeChoice::kAll);
      break;
    case kOptionBefore:
      ChooseOption(TimeRangeChoice::kBefore);
      break;
    case kOptionSpan:
      ChooseOption(TimeRangeChoice::kSpan);
      break;
    default:
      break;
  }
  return true;
}

void CSelectTimeDlg::OnOK() {
  // All inputs are passed whatever the option is, since RangeFor ignores those the option does not
  // need. The range is stored before EndDialog so that it is ready when the caller sees IDOK.
  m_range = TimeRangeChoice::RangeFor(m_option, m_periodList->GetCurSel(), m_now,
                                      m_dateFrom->Date(), m_dateTo->Date(), m_zone);
  EndDialog(IDOK);
}

LRESULT CSelectTimeDlg::OnClosePopups(WPARAM wParam, LPARAM) {
  CDatetimeEx::CloseOtherCalendars({m_dateFrom, m_dateTo}, wParam);
  return 0;
}

bool CSelectTimeDlg::PreTranslateMessage(const InputMessage& msg) {
  const bool keyDown = msg.message == WM_KEYDOWN;
  // Escape is tested before the base class, so it cancels the dialog whichever element has the
  // focus.
  if (keyDown && msg.key == Qt::Key_Escape) {
    OnCancel();
    return true;
  }
  // Enter applies once the elements had their turn.
  if (CExDialog::PreTranslateMessage(msg)) return true;
  if (keyDown && (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter)) {
    OnOK();
    return true;
  }
  return false;
}
