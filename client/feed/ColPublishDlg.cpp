/*
 * Lets the user write a feed post with emoticons, mentions and pictures and hands it to the host.
 * Each text change runs OnTextChanged, which colours the mentions, offers names for the one being
 * typed and updates the counter. Publish goes through m_stage: it waits for the compression
 * worker, then for the place lookup, and HandOver builds the post, with one timer limiting both
 * waits. m_round tells the answers of the current attempt from late ones. After a successful
 * HandOver the content stays until OnPublished clears it.
 */
#include "ColPublishDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "AppPaths.h"
#include "Colorref.h"
#include "ComboxList.h"
#include "CompressThread.h"
#include "FeedConnection.h"
#include "Log.h"
#include "PictureUploadQueue.h"
#include "RichEditCtrlEx.h"
#include "SkinFiles.h"
#include "UserFolders.h"

namespace {

constexpr QRect kInputPlace(13, 63, CColPublishDlg::kWidth - 26, 118);
constexpr int kMaxRecent = 10;
constexpr std::uint32_t kFeedPictureKind = 7;
const QColor kMentionBlue(60, 121, 242);
constexpr int kMentionListWidth = 100;
constexpr int kMentionRowHeight = 20;
constexpr int kBelowCaret = 15;
// How long a publish waits for the compression worker before it sends the pictures as they are.
constexpr int kPictureWaitMs = 10'000;
// To this window: the compression worker has handled the last picture; wParam the round.
constexpr UINT kMsgPublishPicturesReady = WM_USER + 2138;  // 3162

// Gives the typed length against the limit, with 0 before the slash for an empty input.
QString CounterText(int length) {
  return QStringLiteral("%1/%2").arg(length).arg(CColPublishDlg::kTextLimit);
}

}  // namespace

CColPublishDlg::CColPublishDlg(Host host) : CExDialog(nullptr), m_host(std::move(host)) {
  // The window is hidden and shown again, so a close must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // One timer serves both waits; OnWaitLimit tells from m_stage which of them has run out.
  m_waitLimit.setSingleShot(true);
  QObject::connect(&m_waitLimit, &QTimer::timeout, this, [this] { OnWaitLimit(); });
}

// The input is a child widget and is destroyed by the base class after this class's members. Its
// last events would otherwise reach eventFilter, which reads m_mentionList when that is already
// gone.
CColPublishDlg::~CColPublishDlg() {
  if (m_input) {
    m_input->removeEventFilter(this);
    m_input->viewport()->removeEventFilter(this);
  }
}

bool CColPublishDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setWindowTitle(QStringLiteral("发布动态"));
  setFixedSize(kWidth, kHeight);
  const int w = kWidth, h = kHeight;
  const struct {
    int id;
    int kind;
    QRect place;
  } faces[] = {
      {kClose, CExControl::kPushButton, QRect(w - 40, 0, 40, 40)},
      {kMinimise, CExControl::kPushButton, QRect(w - 80, 0, 40, 40)},
      {kEmoticons, CExControl::kPushButton, QRect(10, 187, 24, 23)},
      {kAddPictures, CExControl::kPushButton, QRect(34, 187, 24, 23)},
      {kInsertAt, CExControl::kPushButton, QRect(58, 187, 24, 23)},
      {kPublish, CExControl::kPushButton, QRect(w - 51, 187, 40, 23)},
      {kPrevious, CExControl::kPushButton, QRect(10, 250, 15, 15)},
      {kNext, CExControl::kPushButton, QRect(w - 25, 250, 15, 15)},
      {kTitle, CExControl::kLabel, QRect(20, 15, 200, 15)},
      {kCounter, CExControl::kLabel, QRect(w - 158, 192, 100, 15)},
      {kPictureCount, CExControl::kLabel, QRect(w - 60, h - 35, 45, 15)},
  };
  for (const auto& face : faces) {
    CExControl& element = ElementAt(face.id);
    element.m_nID = face.id;
    element.m_nKind = face.kind;
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.MoveTo(face.place);
    AddControl(face.id, &element);
  }
  // Slots are 75 pixels apart. Slot 0 has its thumbnail from x 30 to 100 and its remove button
  // from 90 to 103, across the upper right corner; for slot 2 both lie 150 further right.
  for (int slot = 0; slot < kSlots; ++slot) {
    CExControl& thumbnail = ElementAt(kFirstThumbnail + slot);
    thumbnail.m_nID = kFirstThumbnail + slot;
    thumbnail.m_nKind = CExControl::kPicture;
    thumbnail.MoveTo(QRect(30 + 75 * slot, 230, 70, 50));
    AddControl(thumbnail.m_nID, &thumbnail);
    CExControl& remove = ElementAt(kFirstRemove + slot);
    remove.m_nID = kFirstRemove + slot;
    remove.m_nKind = CExControl::kPushButton;
    remove.MoveTo(QRect(90 + 75 * slot, 225, 13, 13));
    AddControl(remove.m_nID, &remove);
  }
  ElementAt(kTitle).SetText(QStringLiteral("发布动态"));
  ElementAt(kPublish).SetText(QStringLiteral("发布"));
  ElementAt(kPublish).m_bAlignCenter = true;
  ElementAt(kCounter).SetText(CounterText(0));
  ElementAt(kCounter).m_bAlignRight = true;
  ElementAt(kEmoticons).SetTipText(QStringLiteral("表情"));
  ElementAt(kAddPictures).SetTipText(QStringLiteral("图片"));
  ElementAt(kInsertAt).SetTipText(QStringLiteral("@"));

  m_input = new CRichEditCtrlEx(this);
  m_input->setFrameShape(QFrame::NoFrame);
  m_input->m_readOnly = 0;  // typed and pasted text keep to the limit
  m_input->SetLimitText(kTextLimit);
  QFont face(QStringLiteral("宋体"));
  face.setPointSize(10);
  m_input->setFont(face);
  m_input->setPlaceholderText(QStringLiteral("来点动态吧！"));
  m_input->setGeometry(kInputPlace);
  QObject::connect(m_input, &QTextEdit::textChanged, this, [this] { OnTextChanged(); });
  m_mentionList = std::make_unique<CComboxList>(nullptr, false, kMentionRowHeight);
  m_mentionList->CreateHidden();
  m_mentionList->SetChooserOwner(m_input);
  // The mention list must exist by now, because eventFilter asks it whether it is shown. The
  // viewport needs its own filter: wheel and mouse events go there, not to the input.
  m_input->installEventFilter(this);
  m_input->viewport()->installEventFilter(this);
  LoadSkin();
  ShowStrip();
  UpdatePublishButton();
  // The recent contacts are optional: without the callback the list starts empty.
  RebuildRecentMentions(m_host.recentAt ? m_host.recentAt() : std::vector<std::int32_t>{});
  m_input->show();
  m_input->setFocus();
  return true;
}

void CColPublishDlg::LoadSkin() {
  m_form = LoadSkinImage(QStringLiteral("kiv_msgbox_form.gif"));
  const QImage* caption = LoadSkinImage(QStringLiteral("V4_4_Btn_1.png"));
  const QImage* edit = LoadSkinImage(QStringLiteral("colp_edit_btn.gif"));
  const QImage* arrows = LoadSkinImage(QStringLiteral("colp_pn_btn.gif"));
  const QImage* remove = LoadSkinImage(QStringLiteral("closetab.png"));
  // The last two numbers are the place of the first frame in the shared picture. In the edit strip
  // a button takes two frames of 24 pixels, so the buttons start at 0, 48 and 96, and the publish
  // button follows at 144.
  const struct {
    int id;
    const QImage* image;
    int width, height, frames, x, y;
  } pictures[] = {
      {kClose, caption, 40, 40, 3, 0, 80},  {kMinimise, caption, 40, 40, 3, 0, 0},
      {kEmoticons, edit, 24, 23, 2, 0, 0},  {kAddPictures, edit, 24, 23, 2, 48, 0},
      {kInsertAt, edit, 24, 23, 2, 96, 0},  {kPublish, edit, 40, 23, 2, 144, 0},
      {kPrevious, arrows, 15, 15, 4, 0, 0}, {kNext, arrows, 15, 15, 4, 60, 0},
  };
  for (const auto& picture : pictures) {
    CExControl& element = ElementAt(picture.id);
    element.m_pImage = picture.image;
    element.m_nFrameWidth = picture.width;
    element.m_nFrameHeight = picture.height;
    element.m_nFrameCount = picture.frames;
    element.m_nSrcX = picture.x;
    element.m_nSrcY = picture.y;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    CExControl& button = ElementAt(kFirstRemove + slot);
    button.m_pImage = remove;
    button.m_nFrameWidth = button.m_nFrameHeight = 13;
    button.m_nFrameCount = 2;
  }
  ElementAt(kTitle).m_clrText = g_skinColors.qcolor[5];
  ElementAt(kCounter).m_clrText = ElementAt(kPictureCount).m_clrText = RGB(128, 128, 128);
  update();
}

void CColPublishDlg::DrawDialog(QPainter* dc) {
  const int w = width(), h = height();
  dc->fillRect(rect(), Qt::white);
  if (m_form) DrawSkinStrip(dc, m_form, m_form->width(), m_form->height(), 55, 160, 10, 50);
  // Filled one pixel larger at the left, right and bottom than the picture strip painted further
  // down, so a grey line remains around the strip.
  dc->fillRect(QRect(QPoint(5, 50), QPoint(w - 6, h - 13)), QColor(213, 213, 213));
  const QRect input = kInputPlace.adjusted(-3, -2, 2, 2);
  // Grey first, then white one pixel further in: together they draw the input's frame.
  dc->fillRect(input, QColor(213, 213, 213));
  dc->fillRect(input.adjusted(1, 1, -1, -1), Qt::white);
  dc->fillRect(QRect(QPoint(6, h - 99), QPoint(w - 7, h - 14)), QColor(245, 245, 245));
  DrawControls(dc);
}

void CColPublishDlg::Present() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  // Contacts may have lost their names while the window was hidden, so the recent ones are looked
  // up again.
  PruneMentions();
  m_input->setFocus();
}

void CColPublishDlg::RebuildRecentMentions(const std::vector<std::int32_t>& ids) {
  m_recentMentions.clear();
  for (const std::int32_t id : ids) {
    const QString name = m_host.contactName ? m_host.contactName(id) : QString();
    // An id without a name is left out, since there would be nothing to offer or insert. The order
    // of the ids is kept.
    if (!name.isEmpty()) m_recentMentions.emplace_back(id, name);
  }
}

void CColPublishDlg::PruneMentions() {
  // The ids are copied out first because RebuildRecentMentions empties the very list they come
  // from.
  std::vector<std::int32_t> ids;
  for (const auto& [id, name] : m_recentMentions)
    ids.push_back(id);
  RebuildRecentMentions(ids);
  // Without a last fragment the next search starts from the host's full candidates instead of the
  // results kept from before.
  m_lastFragment.clear();
}

bool CColPublishDlg::OnControlClick(int id) {
  switch (id) {
    case kClose:
      HideWindow();
      break;
    case kMinimise:
      showMinimized();
      break;
    case kEmoticons:
      ShowEmoticons();
      break;
    case kAddPictures:
      AddPictures();
      break;
    case kInsertAt:
      InsertAt();
      break;
    case kPublish:
      Publish();
      break;
    case kPrevious:
      ShowPreviousPictures();
      break;
    case kNext:
      ShowNextPictures();
      break;
    default:
      // Remove buttons have consecutive ids, so the distance from the first one is the slot.
      if (id >= kFirstRemove && id < kFirstRemove + kSlots) RemovePicture(id - kFirstRemove);
      break;
  }
  return true;
}

bool CColPublishDlg::PreTranslateMessage(const InputMessage& msg) {
  const bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  // While the names are shown, the up, down and enter keys steer the list and must not move the
  // caret or break the line.
  if (key && m_mentionList->IsShown() &&
      (msg.key == Qt::Key_Up || msg.key == Qt::Key_Down || msg.key == Qt::Key_Return ||
       msg.key == Qt::Key_Enter)) {
    m_mentionList->HandleListKey(msg.key);
    return true;
  }
  if (key && msg.key == Qt::Key_Escape) {
    HideWindow();
    return true;
  }
  // The press closes the list but is not used up; it still goes on to the controls.
  if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) &&
      m_mentionList->IsShown())
    m_mentionList->Hide();
  if (RouteInputToControls(msg)) return true;
  return CExDialog::PreTranslateMessage(msg);
}

bool CColPublishDlg::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_input || watched == m_input->viewport()) && m_mentionList->IsShown()) {
    switch (event->type()) {
      case QEvent::Wheel:
        // The list scrolls instead of the input.
        QApplication::sendEvent(m_mentionList->m_tree.viewport(), event);
        return true;
      case QEvent::MouseButtonPress:
        // No return here: the click also does its usual work in the input, such as placing the
        // caret.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_mentionList->Hide();
        break;
      case QEvent::FocusOut: {
        // The list never takes the focus; a window system that activates it anyway keeps it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
          m_mentionList->Hide();
        break;
      }
      default:
        break;
    }
  }
  return CExDialog::eventFilter(watched, event);
}

void CColPublishDlg::OnCancel() {
  HideWindow();
}

void CColPublishDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  HideWindow();
}

void CColPublishDlg::HideWindow() {
  // A post already handed over is not withdrawn; its answer still clears the window. One that
  // still waits for its pictures or its place is dropped.
  m_publishing = false;
  // With the stage back at Idle, a ready message or a place still on its way fails the stage test
  // in WindowProc and starts nothing.
  m_stage = Stage::Idle;
  m_waitLimit.stop();
  UpdatePublishButton();
  m_mentionList->Hide();
  hide();
}

void CColPublishDlg::UpdatePublishButton() {
  // Blanks alone are no content, but a picture without text is enough.
  const bool content = !m_pictures.empty() || !m_input->toPlainText().trimmed().isEmpty();
  CExControl& publish = ElementAt(kPublish);
  const bool enabled = content && !m_publishing && m_stage == Stage::Idle;
  // This runs with each text change; the button is repainted only when its state really changes.
  if (publish.m_bEnabled == enabled) return;
  publish.m_bEnabled = enabled;
  publish.Invalidate();
}

void CColPublishDlg::OnTextChanged() {
  UpdatePublishButton();
  // QTextEdit's plain text holds one character per line break and per embedded object, as the
  // input's own positions count them.
  const QString text = m_input->toPlainText();
  // Colouring the mentions changes the formats only, and comes back here with the same text.
  if (text == m_lastText) return;
  // Stored before the colouring, so a call caused by the format changes finds equal text and stops
  // above.
  m_lastText = text;
  // Fills m_mentionScratch, which the code below and ShowMentionCandidates read as the number of
  // mentions and which is emptied again at the end.
  HighlightMentions(text);
  if (m_mentionScratch.size() <= kMaxMentions) {
    const int caret = m_input->textCursor().position();
    // Looks for the nearest @ before the caret. In "hi @wa" with the caret at 6 the search from 5
    // finds it at 3, and the fragment is the 2 characters from 4. Caret 0 needs its own case
    // because a start of -1 would search from the end of the text.
    const qsizetype at = caret > 0 ? text.lastIndexOf(u'@', caret - 1) : -1;
    const QString fragment = at < 0 ? QString() : text.mid(at + 1, caret - at - 1);
    // A blank after the @ ends the mention, so no names are offered any more.
    if (at < 0 || fragment.contains(u' ')) {
      m_mentionList->Hide();
    } else {
      const QRect caretBox = m_input->cursorRect();
      ShowMentionCandidates(
          fragment, m_input->viewport()->mapToGlobal(caretBox.topLeft() + QPoint(0, kBelowCaret)));
    }
  }
  ElementAt(kCounter).SetText(CounterText(static_cast<int>(text.size())));
  ElementAt(kCounter).Invalidate();
  m_mentionScratch.clear();
}

void CColPublishDlg::HighlightMentions(const QString& text) {
  if (!text.contains(u'@')) return;
  // Holds back the input's signals until this function returns, so the format changes made here do
  // not report a new text.
  const QSignalBlocker quiet(m_input);
  QTextCursor all(m_input->document());
  all.select(QTextCursor::Document);
  QTextCharFormat colour;
  colour.setForeground(QColor(Qt::black));
  // Everything turns black first; a stretch that no longer is a mention loses its blue this way.
  all.mergeCharFormat(colour);
  colour.setForeground(kMentionBlue);
  const std::vector<MentionCandidate> candidates = m_host.candidates();
  std::size_t coloured = 0;
  qsizetype lineStart = 0;
  for (const QString& line : text.split(u'\n')) {
    std::vector<MentionRef> found;
    ExtractMentions(line, candidates, found);
    // The positions are those of the text with the earlier mentions cut out.
    int cut = 0;
    for (const MentionRef& mention : found) {
      // Adds the earlier mentions back. In "@Ann hi @Bob" the second one is reported at 4, because
      // "@Ann" is cut out; with cut = 4 the start is 8, where its @ really stands.
      const int start = static_cast<int>(lineStart) + mention.position + cut;
      const int length = 1 + static_cast<int>(mention.name.size());
      cut += length;
      // Mentions beyond the limit stay black but are still collected, so the caller can see that
      // there are too many. The count runs over all lines.
      if (coloured < kMaxMentions) {
        QTextCursor stretch(m_input->document());
        stretch.setPosition(start);
        stretch.setPosition(start + length, QTextCursor::KeepAnchor);
        stretch.mergeCharFormat(colour);
        ++coloured;
      }
      m_mentionScratch.push_back(mention);
    }
    // The extra 1 stands for the line break that split() removed.
    lineStart += line.size() + 1;
  }
  // What is typed next is black again.
  QTextCharFormat typing = m_input->currentCharFormat();
  typing.setForeground(QColor(Qt::black));
  m_input->setCurrentCharFormat(typing);
}

void CColPublishDlg::ShowMentionCandidates(const QString& fragment, const QPoint& at) {
  // With the limit reached no further name is offered.
  if (m_mentionScratch.size() >= kMaxMentions) {
    m_mentionList->Hide();
    return;
  }
  std::vector<MentionCandidate> rows;
  // Right after the @ there is nothing to search for yet, so the recently mentioned contacts are
  // offered.
  if (fragment.isEmpty()) {
    for (const auto& [id, name] : m_recentMentions)
      rows.push_back({id, name});
  } else {
    // A name that contains "wan" also contains "wa", so going from "wa" to "wan" only filters the
    // last results. Going back to "wa" is not narrower and asks the host again. m_candidates and
    // m_lastFragment must therefore change together.
    const bool narrower = !m_lastFragment.isEmpty() && fragment.contains(m_lastFragment);
    std::vector<MentionCandidate> pool = narrower ? std::move(m_candidates) : m_host.candidates();
    m_candidates.clear();
    for (MentionCandidate& candidate : pool)
      if (candidate.name.contains(fragment)) m_candidates.push_back(std::move(candidate));
    m_lastFragment = fragment;
    rows = m_candidates;
  }
  // Closes the list when a typed fragment has no hit; a bare @ gets past this test even without
  // recent contacts.
  if (!fragment.isEmpty() && rows.empty()) {
    m_mentionList->Hide();
    return;
  }
  FillMentionList(rows);
  m_mentionList->DropDown(at.x(), at.y(), kMentionListWidth, QString(), 0, kBelowCaret);
}

void CColPublishDlg::FillMentionList(const std::vector<MentionCandidate>& rows) {
  // A chosen row's text replaces the fragment: the name and one blank.
  m_mentionList->ResetContent();
  for (const MentionCandidate& row : rows)
    m_mentionList->AddItem(row.name + u' ');
}

std::uint32_t CColPublishDlg::NewId() {
  // The time serves as the id, cut to 32 bits. If two pictures get the same time t, the second
  // becomes t + 1.
  auto id = static_cast<std::uint32_t>(m_host.now());
  while (std::find(m_usedIds.begin(), m_usedIds.end(), id) != m_usedIds.end())
    ++id;
  // Ids of removed pictures stay reserved too, until OnPublished empties the list; a file copied
  // under such an id is therefore not mistaken for a new picture's.
  m_usedIds.push_back(id);
  return id;
}

// The file name is the bare id without an extension. ContentText and HandOver both build their
// copies' paths here.
QString CColPublishDlg::SendPicturePath(std::uint32_t id) {
  return UserFolders::UserFolder() + QStringLiteral("/sendpic/%1").arg(id);
}

void CColPublishDlg::AddPictures() {
  // Checked before the chooser opens, so nobody picks files that could not be added.
  if (m_pictures.size() >= kMaxPictures) {
    m_host.tell(this, QStringLiteral("您一次最多只能添加9张图片！"));
    return;
  }
  const QStringList files = m_host.choosePictures(this);
  if (!files.isEmpty()) AddPictureFiles(files);
}

void CColPublishDlg::AddPictureFiles(const QStringList& files) {
  QString problem;
  for (const QString& file : files) {
    const QFileInfo info(file);
    // The limit is tested again for each file, because one choice can bring several: with 7
    // pictures present and 4 chosen, two are added and the third stops the loop.
    if (m_pictures.size() >= kMaxPictures) {
      problem = QStringLiteral("您一次最多只能添加9张图片！");
    } else if (!info.isFile()) {
      problem = QStringLiteral("图片已不存在！");
    } else if (info.size() == 0) {
      problem = QStringLiteral("不能为空图片！");
    } else if (info.size() > kMaxPictureBytes) {
      problem = QStringLiteral("图片大小超过5M，请选择小于5M的图片！");
    }
    // The first problem ends the loop, but files accepted before it stay. The message comes after
    // the strip is up to date.
    if (!problem.isEmpty()) break;
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) continue;  // not a picture the program reads: skipped
    // The worker makes the compressed copy that the post will send.
    m_lastCompressTicket = CCompressThread::AddPicture(file);
    Picture picture;
    picture.path = file;
    // Stretched to exactly the size of a slot, even if that changes the proportions.
    picture.thumbnail = image.scaled(70, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.id = NewId();
    // These are the values of the chosen file; HandOver replaces the byte count with that of the
    // copy it sends.
    picture.size = info.size();
    picture.height = image.height();
    picture.width = image.width();
    m_pictures.push_back(std::move(picture));
  }
  ShowStrip();
  UpdatePublishButton();
  update();
  if (!problem.isEmpty()) m_host.tell(this, problem);
}

void CColPublishDlg::ShowStrip() {
  const int count = static_cast<int>(m_pictures.size());
  // Keeps the window of visible pictures inside the list after additions, removals and clearing;
  // with no more than kSlots pictures it begins at 0.
  m_first = std::clamp(m_first, 0, std::max(0, count - kSlots));
  for (int slot = 0; slot < kSlots; ++slot) {
    const int position = m_first + slot;
    CExControl& thumbnail = ElementAt(kFirstThumbnail + slot);
    const bool shown = position < count;
    if (shown) {
      // The control gets the address of an element of m_pictures. Adding or erasing can move the
      // elements, so ShowStrip must follow each change of the vector.
      thumbnail.SetImage(&m_pictures[static_cast<std::size_t>(position)].thumbnail, 1);
    } else {
      thumbnail.m_pImage = nullptr;
    }
    // Thumbnail and remove button appear and vanish together, so an empty slot offers nothing to
    // remove.
    thumbnail.m_bVisible = shown;
    ElementAt(kFirstRemove + slot).m_bVisible = shown;
  }
  const bool arrows = count > kSlots;
  ElementAt(kPrevious).m_bVisible = ElementAt(kNext).m_bVisible = arrows;
  // The arrows are disabled at the ends, matching the tests in ShowPreviousPictures and
  // ShowNextPictures.
  ElementAt(kPrevious).m_bEnabled = arrows && m_first > 0;
  ElementAt(kNext).m_bEnabled = arrows && m_first + kSlots < count;
  ElementAt(kPictureCount).SetText(count == 0 ? QString() : QStringLiteral("共%1张").arg(count));
  update();
}

void CColPublishDlg::ShowPreviousPictures() {
  if (m_first == 0) return;
  --m_first;
  ShowStrip();
}

void CColPublishDlg::ShowNextPictures() {
  if (m_first + kSlots >= static_cast<int>(m_pictures.size())) return;
  ++m_first;
  ShowStrip();
}

void CColPublishDlg::RemovePicture(int slot) {
  const int position = m_first + slot;
  // A slot beyond the last picture must not reach erase.
  if (slot < 0 || slot >= kSlots || position >= static_cast<int>(m_pictures.size())) return;
  m_pictures.erase(m_pictures.begin() + position);
  const int count = static_cast<int>(m_pictures.size());
  // If the last slot has become empty while enough pictures remain to fill the strip, it moves
  // back by one. Under these two conditions m_first is at least 1, so it cannot turn negative.
  if (count > kSlots - 1 && count < m_first + kSlots) --m_first;
  ShowStrip();
  UpdatePublishButton();
}

void CColPublishDlg::InsertAt() {
  QTextCursor cursor = m_input->textCursor();
  if (cursor.selectionEnd() >= kTextLimit) return;
  // Moves to the end of a selection and drops it, so the @ is added behind the selected text
  // instead of replacing it. The insertion then runs OnTextChanged, which offers the names.
  cursor.setPosition(cursor.selectionEnd());
  m_input->setTextCursor(cursor);
  m_input->ReplaceSelWithinLimit(QStringLiteral("@"));
  m_input->setFocus();
}

void CColPublishDlg::ShowEmoticons() {
  m_picker.m_hOwner = GetSafeHwnd();
  m_picker.m_nButtonId = kEmoticons;
  QRect rect;
  ElementAt(kEmoticons).GetRect(rect);
  // Waits for the picker's result; an empty one means that nothing was chosen.
  if (const std::optional<EmoticonPick> pick = m_picker.OnOwnerClick(this, rect, false))
    InsertEmoticon(*pick);
}

void CColPublishDlg::InsertEmoticon(const EmoticonPick& pick) {
  if (pick.file.isEmpty()) return;
  // An embedded picture counts as one character of the plain text, so the limit applies to
  // emoticons as well.
  if (m_input->toPlainText().size() >= kTextLimit) return;
  if (pick.system) {
    if (pick.code.isEmpty()) return;
    // The small picture of a system emoticon, when the skin has one.
    QString file = pick.file;
    const QString folder = AppPaths::ProgramPath(QStringLiteral("skin/emoticons/"));
    if (file.startsWith(folder)) {
      // For a file "x.gif" directly in the emoticon folder this looks for "small/x.gif" there; if
      // that is missing, the file itself is used.
      const QString small = folder + QStringLiteral("small/") + file.mid(folder.size());
      if (QFileInfo(small).isFile()) file = small;
    }
    // An id of 0 means that nothing was inserted. Otherwise the id leads ContentText back to what
    // the picture stands for: kind 0 keeps the code to send, kind 1 the file and a new picture id.
    if (const std::int32_t id = m_input->InsertPicture(file); id != 0)
      m_objects[id] = {0, pick.code, 0};
  } else if (const std::int32_t id = m_input->InsertPicture(pick.file); id != 0) {
    m_objects[id] = {1, pick.file, NewId()};
  }
  m_input->setFocus();
}

// Walks through the plain text and replaces each embedded object by its text form. A system
// emoticon becomes its code, a picture file becomes a mark with its id, and a line break becomes
// CR LF. It also writes files: the pictures named in marks are copied into the send folder on the
// way.
QString CColPublishDlg::ContentText() {
  const QString plain = m_input->toPlainText();
  // Objects are looked up by their position, which is the same as the index of their placeholder
  // in the plain text.
  std::map<int, std::int32_t> objects;
  for (const auto& [position, id] : m_input->EmbeddedObjects())
    objects[position] = id;
  QString text;
  for (int i = 0; i < plain.size(); ++i) {
    const auto object = objects.find(i);
    if (object == objects.end()) {
      if (plain[i] == u'\n')
        text += QStringLiteral("\r\n");
      else if (plain[i] != QChar::ObjectReplacementCharacter)
        text += plain[i];
      continue;
    }
    const auto entry = m_objects.find(object->second);
    // Its placeholder is left out of the text as well.
    if (entry == m_objects.end()) continue;  // an object this window did not insert
    if (entry->second.kind == 0) {
      text += entry->second.text;
      continue;
    }
    const QString copy = SendPicturePath(entry->second.pictureId);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // An existing copy is kept, so a second attempt to publish the same content does not copy it
    // again.
    if (!QFileInfo::exists(copy) && !QFile::copy(GetCompressedPicture(entry->second.text), copy))
      LogError(__FILE__, __LINE__, u"动态表情图片未能复制\r\n");
    text += QStringLiteral("[\\INSPICID:%1]").arg(entry->second.pictureId);
  }
  return text;
}

void CColPublishDlg::Publish() {
  // Refuses a second click while an attempt is waiting or a post is on its way.
  if (m_publishing || m_stage != Stage::Idle) return;
  // The number goes out with both requests and comes back as wParam. If the window is hidden and
  // Publish pressed again, answers to round 1 no longer match round 2.
  ++m_round;
  WaitForPictures();
  UpdatePublishButton();
}

void CColPublishDlg::WaitForPictures() {
  // A ticket above the handled count means that the worker has not reached this window's last
  // picture. Comparing the last ticket is enough to cover the pictures added before it.
  if (m_lastCompressTicket > CCompressThread::HandledCount()) {
    m_stage = Stage::Pictures;
    CCompressThread::PostWhenHandled(m_lastCompressTicket, GetSafeHwnd(), kMsgPublishPicturesReady,
                                     m_round);
    m_waitLimit.start(kPictureWaitMs);
    return;
  }
  LookUpPlace();
}

void CColPublishDlg::LookUpPlace() {
  if (!m_host.locate) {
    // Without a lookup the post goes out at once and has no position.
    HandOver(nullptr);
    return;
  }
  m_stage = Stage::Place;
  CPlaceLookupThread::LookUp(m_host.locate, GetSafeHwnd(), m_round);
  // Starting the timer again replaces the limit of the picture wait with that of the lookup.
  m_waitLimit.start(m_host.locateLimitMs);
}

void CColPublishDlg::OnWaitLimit() {
  if (m_stage == Stage::Pictures) {
    LogError(__FILE__, __LINE__, u"动态图片压缩超时，发送原图\r\n");
    // Goes on without the worker; HandOver then takes whatever GetCompressedPicture gives at that
    // moment. The stage changes, so a late ready message is ignored.
    LookUpPlace();
  } else if (m_stage == Stage::Place) {
    LogError(__FILE__, __LINE__, u"动态位置查询超时\r\n");
    HandOver(nullptr);
  }
}

LRESULT CColPublishDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgPublishPicturesReady) {
    // Stage and round must both fit: the stage rules out a wait that has already ended, the round
    // one that belongs to an earlier attempt.
    if (m_stage == Stage::Pictures && wParam == m_round) {
      m_waitLimit.stop();
      LookUpPlace();
    }
    return 0;
  }
  if (message == kMsgPlaceLookedUp.id) {
    // Taken before the test, so the place is freed even when the answer comes too late to be used.
    const std::unique_ptr<LookedUpPlace> place = kMsgPlaceLookedUp.Take(lParam);
    if (m_stage == Stage::Place && wParam == m_round) {
      m_waitLimit.stop();
      HandOver(place.get());
    }
    return 0;
  }
  return CExDialog::WindowProc(message, wParam, lParam);
}

// The last step of an attempt. The place may be null and is read only during this call; null, or a
// place that was not found, gives a post without a position.
void CColPublishDlg::HandOver(const LookedUpPlace* place) {
  m_stage = Stage::Idle;
  FeedPost post;
  post.source_type = 1;
  const QString typed = ContentText();
  std::vector<MentionRef> mentions;
  // Runs on the finished text, after emoticons became codes or marks, so the mention positions fit
  // the content that is sent. The mentions themselves are cut out of it.
  post.content = ExtractMentions(typed, m_host.candidates(), mentions);
  for (const MentionRef& mention : mentions)
    post.mentions.push_back({mention.position, mention.contactid});
  if (place && place->found) {
    post.noPosition = 0;
    post.longitude = place->place.x;
    post.latitude = place->place.y;
    post.positionText = place->place.address;
  } else {
    post.noPosition = 1;
  }
  post.recv_type = 0;
  for (const Picture& picture : m_pictures) {
    const QString copy = SendPicturePath(picture.id);
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // The compressed copy when the worker made one, else the picture itself.
    if (!QFileInfo::exists(copy)) QFile::copy(GetCompressedPicture(picture.path), copy);
    const QFileInfo sent(copy);
    // A picture without a copy is left out; the post goes on with the others.
    if (!sent.isFile()) {
      LogError(__FILE__, __LINE__, u"动态图片未能复制\r\n");
      continue;
    }
    // The byte count is that of the copy, while height and width are those of the chosen picture.
    post.pictures.push_back(
        {picture.id, static_cast<std::int32_t>(sent.size()), picture.height, picture.width});
    m_host.upload(
        {{}, picture.id, copy, static_cast<std::uint32_t>(m_host.ownId()), kFeedPictureKind});
  }
  // If storing fails, m_publishing stays false: the button is enabled again and the content is
  // still there for another try. On success it blocks further clicks until OnPublished or
  // HideWindow.
  if (m_host.storeOwnFeed(post)) {
    if (!mentions.empty()) SaveRecentAt(mentions);
    m_publishing = true;
  }
  UpdatePublishButton();
}

// Puts the contacts of this post in front of the earlier ones, without duplicates and at most
// kMaxRecent in all. Mentions 7, 3, 7 with the old list 3, 9 give 7, 3, 9.
void CColPublishDlg::SaveRecentAt(const std::vector<MentionRef>& mentions) {
  std::vector<std::int32_t> old = m_host.recentAt();
  std::vector<std::int32_t> recent;
  for (std::size_t i = 0; i < mentions.size() && i < kMaxRecent; ++i) {
    const std::int32_t id = mentions[i].contactid;
    // Taken out of the old list, so that the loop below cannot add the contact a second time.
    std::erase(old, id);
    if (std::find(recent.begin(), recent.end(), id) == recent.end()) recent.push_back(id);
  }
  for (const std::int32_t id : old) {
    if (recent.size() >= kMaxRecent) break;
    recent.push_back(id);
  }
  // The entries get now, now - 1, now - 2 and so on, so reading them by falling time restores this
  // order.
  const std::int64_t now = m_host.now();
  {
    FeedConnection feed;
    // Deleting and inserting form one transaction. The first failure ends the loop, and the
    // rollback brings the former rows back.
    bool stored = feed.Run(QStringLiteral("BEGIN IMMEDIATE"), {}) &&
                  feed.Run(QStringLiteral("DELETE FROM dongtai_recentat"), {});
    // Newest first: the first of the list is written with the latest time.
    for (std::size_t i = 0; stored && i < recent.size(); ++i)
      stored = feed.Run(
          QStringLiteral("INSERT INTO dongtai_recentat(contactid,update_time) VALUES(?,?)"),
          {recent[i], now - static_cast<std::int64_t>(i)});
    feed.Run(stored ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {});
  }
  m_host.setRecentAt(recent);
  // The names offered after a bare @ follow the new order from now on.
  RebuildRecentMentions(recent);
}

void CColPublishDlg::OnPublished() {
  // Clearing written text runs OnTextChanged, which sets the counter back to 0.
  m_input->clear();
  m_objects.clear();
  // From here the thumbnails the controls were given no longer exist; ShowStrip below takes them
  // out of the slots.
  m_pictures.clear();
  m_first = 0;
  // With the pictures gone, their ids need not be kept apart from new ones any more.
  m_usedIds.clear();
  m_publishing = false;
  ShowStrip();
  UpdatePublishButton();
}
