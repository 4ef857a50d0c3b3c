// The frame of a conversation window: its layout's sizes, its splitters, its skin colours, its
// caption and the drawing of its frames and title band.

#include "ChatFrame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatWindowSizes.h"
#include "Colorref.h"
#include "ContactModelState.h"
#include "ExControl.h"
#include "InputMessage.h"
#include "RestrictionState.h"
#include "SkinFiles.h"
#include "SplitterDrag.h"

namespace {

using namespace ChatElement;

// Shared by the measuring in PlaceTitleTexts and the drawing in Draw, so the status's badge fits
// the text as drawn.
constexpr int kTitleFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// The title's font: the window's, in "宋体" 14 pixels, semi-bold.
QFont TitleFont(QFont font) {
  font.setFamilies({QStringLiteral("宋体")});
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  return font;
}

// The band of the title, the status and the picture.
QRect CaptionBand(const QSize& client) {
  // Covers y 5 to 93 and stops 5 pixels short of the right edge. RepaintCaption invalidates just
  // this band, so whatever changes with the caption has to lie within it.
  return QRect(0, 5, client.width() - 5, 89);
}

}  // namespace

ChatFrame::ChatFrame(QWidget& window, ChatConversation& chat, WindowCalls calls)
    : m_window(window), m_chat(chat), m_calls(std::move(calls)) {
  m_rightLen = m_rememberedRight = ChatSizes::OpeningPanelWidth(m_chat.Kind());
}

ChatFrame::~ChatFrame() = default;

void ChatFrame::Open(std::optional<int> inputHeight) {
  // Without a known height the input keeps the height it already has, at first
  // ChatSizes::kInputHeight.
  if (inputHeight) m_inputHeight = *inputHeight;
  m_rightLen = m_rememberedRight = ChatSizes::OpeningPanelWidth(m_chat.Kind());
}

void ChatFrame::WriteSizes() const {
  ChatWindowSizes::Write(m_lastClientSize, m_inputHeight);
}

// The remembered width excludes the history pane: it is taken off when collapsing and added when
// expanding, so a pane opened or closed in between is counted correctly. A panel of 250 without
// the pane comes back as 250, or as 250 plus kHistoryPaneWidth if the pane has opened since.
void ChatFrame::ToggleRightPanel() {
  ChatConversation::Flags& state = m_chat.State();
  const int pane = m_calls.historyPane() ? ChatSizes::kHistoryPaneWidth : 0;
  if (state.rightPanelShown) {
    m_rememberedRight = m_rightLen - pane;
    m_rightLen = 0;
  } else {
    m_rightLen = m_rememberedRight + pane;
  }
  // The flag flips after both branches have read the old state and before the layout call, because
  // LayoutInput passes it on.
  state.rightPanelShown = !state.rightPanelShown;
  m_calls.element(kExpandBar)->m_nFrameOffset = state.rightPanelShown ? 24 : 0;
  m_calls.layout();
}

void ChatFrame::ToggleMaximize() {
  m_window.isMaximized() ? m_window.showNormal() : m_window.showMaximized();
  // The state is asked again after the switch, so the button follows what the window now reports.
  m_calls.element(kMaximise)->m_nFrameOffset = m_window.isMaximized() ? 0 : 105;
  m_calls.element(kMaximise)->Invalidate();
}

void ChatFrame::LoadSkin(const QImage* background) {
  // The picture is borrowed, not copied: it must live as long as Draw may use it, or be replaced
  // by another call.
  m_background = background;
  m_frameColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr1"),
                                    QStringLiteral("93,165,213"));
  m_panelTitleColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr2"),
                                         QStringLiteral("138,204,248"));
  m_statusColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr4"),
                                     QStringLiteral("199,229,255"));
  m_fontBandColour = GetSkinColorValue(QStringLiteral("q-chatform"), QStringLiteral("clr5"),
                                       QStringLiteral("199,229,255"));
  m_tabBackColour = GetSkinColorValue(QStringLiteral("q-tabback"), QStringLiteral("clr1"),
                                      QStringLiteral("222,235,243"));
}

// Gathers the facts afresh on each call, so the splitters' rules see the current sizes and flags
// during a drag. The window's parts fill in theirs last and could override what is set here.
ChatLayout::Input ChatFrame::LayoutInput() const {
  ChatLayout::Input in;
  in.kind = m_chat.Kind();
  in.client = m_window.size();
  in.rightLen = m_rightLen;
  in.rememberedRight = m_rememberedRight;
  in.inputHeight = m_inputHeight;
  in.panelShown = m_chat.State().rightPanelShown;
  in.historyPane = m_calls.historyPane();
  in.stranger = m_chat.State().stranger;
  // A public group shows its settings button; SetGroupAdminButton enables it by the user's
  // level.
  in.groupSettingsShown = m_chat.Kind() == ChatKind::PublicGroup;
  in.organisationMode = ContactModelState::Instance().orgType.load() == 1;
  in.maximised = m_window.isMaximized();
  in.docked = m_chat.State().docked;
  in.visitorType = m_chat.VisitorType();
  m_calls.partFacts(in);
  return in;
}

const ChatLayout::Result& ChatFrame::Lay() {
  m_placed = ChatLayout::Layout(LayoutInput());
  // An empty layout still becomes m_placed but leaves the sizes alone, so the next real layout
  // starts from the last good ones. Otherwise the sizes as the layout settled them are taken back
  // as its next input.
  if (m_placed.empty) return m_placed;
  m_rightLen = m_placed.rightLen;
  m_rememberedRight = m_placed.rememberedRight;
  m_inputHeight = m_placed.inputHeight;
  if (m_placed.lastClientSize) m_lastClientSize = m_placed.lastClientSize;
  return m_placed;
}

// The window's two splitters: between the message view and the input (the input's height)
// and before the right panel (its width). A line follows the mouse within each splitter's
// limits and the layout takes the place where the button comes up.

void ChatFrame::InitSplitters() {
  using ChatLayout::Splitter;
  // Builds the rules for one splitter. The inner functions outlive this call, so they capture the
  // splitter by value; they read m_placed through this and thus follow each new layout.
  const auto rules = [this](Splitter splitter) {
    CSplitterDrag::Rules rules;
    rules.line = splitter == ChatLayout::kHorizontal ? Qt::Horizontal : Qt::Vertical;
    rules.inZone = [this, splitter](QPoint at) {
      return !m_placed.empty && ChatLayout::HitSplitter(LayoutInput(), m_placed, at) == splitter;
    };
    rules.limit = [this, splitter](int at) {
      const ChatLayout::Range range = ChatLayout::SplitterRange(LayoutInput(), m_placed, splitter);
      // std::clamp needs low not above high. Where the range is inverted, say 300 to 250, the
      // upper end is raised and the line stays at 300.
      return std::clamp(at, range.low, std::max(range.low, range.high));
    };
    rules.span = [this, splitter] {
      if (splitter == ChatLayout::kHorizontal) return m_placed.view;
      // From 28 pixels above the panel to its foot.
      const int top = m_placed.memberTree.top() - 28;
      // With the member tree's top at 150 in a window 600 high, the line runs from 122 for 472
      // pixels and ends 6 above the bottom.
      return QRect(0, top, 1, m_window.height() - 6 - top);
    };
    rules.dropped = [this, splitter](int at) { DropSplitter(splitter, at); };
    return rules;
  };
  m_inputSplitter = std::make_unique<CSplitterDrag>(m_window, rules(ChatLayout::kHorizontal));
  m_panelSplitter = std::make_unique<CSplitterDrag>(m_window, rules(ChatLayout::kVertical));
}

bool ChatFrame::OnSplitter(const QPoint& screenPt) const {
  const QPoint at = m_window.mapFromGlobal(screenPt);
  // InitSplitters makes both splitters together, so testing the first covers the second; before
  // that no point is on a splitter.
  return m_inputSplitter && (m_inputSplitter->InZone(at) || m_panelSplitter->InZone(at));
}

bool ChatFrame::RouteToSplitters(const InputMessage& msg) {
  if (msg.window != &m_window || !m_inputSplitter) return false;
  const QPoint at = m_window.mapFromGlobal(msg.pt);
  // The input's splitter is asked first, and the panel's gets the message only when the first did
  // not take it.
  return m_inputSplitter->Handle(msg.message, at) || m_panelSplitter->Handle(msg.message, at);
}

void ChatFrame::DropSplitter(ChatLayout::Splitter splitter, int at) {
  // The place is turned into a size against the layout the drag ran on, so this comes before the
  // new layout. Each splitter changes its own sizes and leaves the other's alone.
  const ChatLayout::Input in = LayoutInput();
  if (splitter == ChatLayout::kHorizontal) {
    m_inputHeight = ChatLayout::InputHeightAt(in, m_placed, at);
  } else {
    const ChatLayout::Fit fit = ChatLayout::RightLenAt(in, at);
    m_rightLen = fit.rightLen;
    m_rememberedRight = fit.rememberedRight;
  }
  m_calls.layout();
  m_window.update();
}

// Changes just the two widths; they take effect on the window's parts at the next Lay.
void ChatFrame::FitRightPanel() {
  const ChatLayout::Fit fit =
      ChatLayout::FitRightPanel(m_window.width(), m_rightLen, m_rememberedRight,
                                m_chat.State().rightPanelShown, m_calls.historyPane());
  m_rightLen = fit.rightLen;
  m_rememberedRight = fit.rememberedRight;
}

QSize ChatFrame::MinimumSize() const {
  return ChatLayout::MinimumSize(m_calls.historyPane());
}

void ChatFrame::SetCaption(ChatCaption caption) {
  // The caption is stored before the repaint is requested, since Draw and PlaceTitleTexts read it
  // from m_caption.
  m_caption = std::move(caption);
  m_window.setWindowTitle(m_caption.windowText);
  RepaintCaption();
}

void ChatFrame::RepaintCaption() {
  m_window.update(CaptionBand(m_window.size()));
}

// Paints from back to front with the places of the last Lay, so a size changed since then does not
// show until the window is laid out again.
void ChatFrame::Draw(QPainter* dc) const {
  const QSize client = m_window.size();
  if (m_background && !m_background->isNull()) {
    for (const ChatLayout::Slice& slice :
         ChatLayout::BackgroundSlices(client, m_background->size())) {
      dc->drawImage(slice.target, *m_background, slice.source);
    }
  } else {
    dc->fillRect(m_window.rect(), Qt::white);
  }
  const QColor frame = ColorFromRef(m_frameColour);
  // Fills the outer rectangle and then a white one a pixel smaller on each side: an outer 100 by
  // 50 leaves 98 by 48 white inside a one-pixel border.
  auto drawFrame = [&](const QRect& outer) {
    dc->fillRect(outer, frame);
    dc->fillRect(outer.adjusted(1, 1, -1, -1), Qt::white);
  };
  drawFrame(m_placed.viewFrame);
  if (!m_placed.fontBand.isNull()) dc->fillRect(m_placed.fontBand, ColorFromRef(m_fontBandColour));
  drawFrame(m_placed.inputFrame);
  if (m_chat.State().rightPanelShown && !m_placed.panelFrame.isNull()) {
    drawFrame(m_placed.panelFrame);
    const CExControl* firstTab = m_calls.element(kTabParticipants);
    if (firstTab && firstTab->m_bVisible) {
      // The tabs stand on the strip.
      dc->fillRect(m_placed.tabStrip, ColorFromRef(m_tabBackColour));
    } else {
      if (ChatSizes::IsGroupKind(m_chat.Kind())) {
        // Both corners have y 120 and QRect counts both ends, so this is a line one pixel high.
        dc->fillRect(QRect(QPoint(m_placed.panelInside.left(), 120),
                           QPoint(m_placed.panelInside.right(), 120)),
                     QColor(215, 220, 224));
      }
      dc->setPen(ColorFromRef(m_panelTitleColour));
      // The panel's title is the text of the participants tab, which can exist while hidden;
      // without that element the title is empty.
      dc->drawText(m_placed.panelTitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   firstTab ? firstTab->GetText() : QString());
    }
  }
  const TitleTexts texts = PlaceTitleTexts();
  dc->setFont(TitleFont(m_window.font()));
  dc->setPen(Qt::white);
  dc->drawText(texts.titleRect, kTitleFlags, texts.title);
  dc->setFont(m_window.font());
  // A marked peer's status shows in red while he is signed in, on a white badge: red on the
  // title band's blue would not be legible.
  const bool marked = m_caption.peerSignedIn &&
                      RestrictionState::IsMarked(static_cast<std::uint32_t>(m_chat.PeerId()));
  if (marked && !m_caption.status.isEmpty()) {
    // Saving and restoring keeps the badge's brush, missing pen and antialiasing from the status
    // text. A text of 40 by 12 gets a badge of 46 by 14.
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing);
    dc->setPen(Qt::NoPen);
    dc->setBrush(Qt::white);
    dc->drawRoundedRect(QRectF(texts.statusText.adjusted(-3, -1, 3, 1)), 3, 3);
    dc->restore();
  }
  dc->setPen(marked ? QColor(220, 0, 0) : ColorFromRef(m_statusColour));
  dc->drawText(texts.statusText, kTitleFlags, m_caption.status);
}

ChatFrame::TitleTexts ChatFrame::PlaceTitleTexts() const {
  const QFont titleFont = TitleFont(m_window.font());
  const QFontMetrics titleMetrics(titleFont);
  TitleTexts texts;
  texts.titleRect = m_placed.title;
  // The title is shortened before the status is placed, because the status's place depends on the
  // width of the title as drawn, not on its full text.
  texts.title = titleMetrics.elidedText(m_caption.title, Qt::ElideRight, m_placed.title.width());
  const QRect status =
      ChatLayout::StatusRect(m_window.size(), titleMetrics.horizontalAdvance(texts.title));
  // Measured in the window's own font, in which Draw writes the status, not in the title's font.
  texts.statusText =
      QFontMetrics(m_window.font()).boundingRect(status, kTitleFlags, m_caption.status);
  return texts;
}
