// The window's two splitters: between the message view and the input (the input's height)
// and before the right panel (its width). A line follows the mouse within each splitter's
// limits and the layout takes the place where the button comes up.

#include <algorithm>

#include "ChatDlg.h"
#include "SkinGeometry.h"
#include "SplitterDrag.h"

void CChatDlg::InitSplitters() {
  using ChatLayout::Splitter;
  const auto rules = [this](Splitter splitter) {
    CSplitterDrag::Rules rules;
    rules.line = splitter == ChatLayout::kHorizontal ? Qt::Horizontal : Qt::Vertical;
    rules.inZone = [this, splitter](QPoint at) {
      return !m_placed.empty && ChatLayout::HitSplitter(LayoutInput(), m_placed, at) == splitter;
    };
    rules.limit = [this, splitter](int at) {
      const ChatLayout::Range range = ChatLayout::SplitterRange(LayoutInput(), m_placed, splitter);
      return std::clamp(at, range.low, std::max(range.low, range.high));
    };
    rules.span = [this, splitter] {
      if (splitter == ChatLayout::kHorizontal) return m_placed.view;
      // From 28 pixels above the panel to its foot.
      const int top = m_placed.memberTree.top() - 28;
      return QRect(0, top, 1, height() - 6 - top);
    };
    rules.dropped = [this, splitter](int at) { DropSplitter(splitter, at); };
    return rules;
  };
  m_inputSplitter = std::make_unique<CSplitterDrag>(*this, rules(ChatLayout::kHorizontal));
  m_panelSplitter = std::make_unique<CSplitterDrag>(*this, rules(ChatLayout::kVertical));
}

int CChatDlg::OnNcHitTest(const QPoint& screenPt) {
  const QPoint at = mapFromGlobal(screenPt);
  if (m_inputSplitter && (m_inputSplitter->InZone(at) || m_panelSplitter->InZone(at)))
    return HTCLIENT;
  return CTenSileDialog::OnNcHitTest(screenPt);
}

bool CChatDlg::RouteToSplitters(const InputMessage& msg) {
  if (msg.window != this || !m_inputSplitter) return false;
  const QPoint at = mapFromGlobal(msg.pt);
  return m_inputSplitter->Handle(msg.message, at) || m_panelSplitter->Handle(msg.message, at);
}

void CChatDlg::DropSplitter(ChatLayout::Splitter splitter, int at) {
  const ChatLayout::Input in = LayoutInput();
  if (splitter == ChatLayout::kHorizontal) {
    m_inputHeight = ChatLayout::InputHeightAt(in, m_placed, at);
  } else {
    const ChatLayout::Fit fit = ChatLayout::RightLenAt(in, at);
    m_rightLen = fit.rightLen;
    m_rememberedRight = fit.rememberedRight;
  }
  LayoutControls();
  update();
}
