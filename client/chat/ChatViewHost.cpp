/*
 * Joins the helpers around a message view to their window: most methods pass a call on to the
 * helper that does the work, and the helpers reach the window through the callbacks in m_calls.
 * Attach hands over the view; the handlers that use m_view directly do nothing before that.
 */
#include "ChatViewHost.h"

#include "ChatAttention.h"
#include "ChatConversation.h"
#include "ChatHistoryPage.h"
#include "ChatMessageView.h"
#include "ChatTipBand.h"
#include "ChatVisitorTyping.h"
#include "GoogleMapInfo.h"
#include "HiddenAutoReplies.h"
#include "RichEditCtrlEx.h"
#include "Wnd.h"

// The callbacks capture this and look up m_calls when they run, so this object must outlive any
// call from its helpers.
ChatViewHost::ChatViewHost(CWnd& window, ChatConversation& chat, WindowCalls calls)
    : m_chat(chat),
      m_calls(std::move(calls)),
      m_messageView(std::make_unique<ChatMessageView>()),
      m_tipBand(std::make_unique<ChatTipBand>(
          window, [this] { m_calls.layoutControls(); }, [this] { return m_calls.tipBandPlace(); })),
      m_attention(std::make_unique<ChatAttention>(
          window, m_chat, [this](bool on) { return m_calls.flashTab(on); })),
      m_visitorTyping(std::make_unique<ChatVisitorTyping>([this] { m_calls.layoutControls(); })),
      m_historyPage(std::make_unique<ChatHistoryPage>(m_chat)) {}

// Defined here, where the helper types are complete; the header only declares them, and
// std::unique_ptr needs the full type to delete.
ChatViewHost::~ChatViewHost() = default;

void ChatViewHost::Attach(CRichEditCtrlEx& view) {
  m_view = &view;
  m_messageView->Attach(view);
  m_visitorTyping->Attach(view);
}

void ChatViewHost::AppendHistoryLine(const QString& text, COLORREF colour, int height) {
  m_messageView->AppendLine(text, colour, height);
}

void ChatViewHost::AppendStoredMessageBody(const QString& body, const QString& style) {
  m_messageView->AppendStoredBody(body, style);
}

void ChatViewHost::ShowNotRemindNotice(const QString& text, const QString& style) {
  m_messageView->AppendNotRemind(text, style);
}

void ChatViewHost::ShowNewMessageTip(std::int32_t sender, const QString& text) {
  m_messageView->ShowNewMessageTip(sender, text);
}

void ChatViewHost::ShowNoShakeTip(const QString& text) {
  if (m_view) m_tipBand->Show(text);
}

CNoSharkDlg* ChatViewHost::NoShakeTip() const {
  return m_tipBand->Tip();
}

bool ChatViewHost::TipBandOpen() const {
  return m_tipBand->Open();
}

void ChatViewHost::OnNoShakeTipHidden() {
  m_tipBand->Hidden();
}

void ChatViewHost::ClearHistoryView() {
  m_messageView->Clear();
  m_calls.focusInput();
}

void ChatViewHost::ShowHistoryPage() {
  // The count of queued notices goes along with the view, here and again for each further page.
  if (m_chat.Kind() != ChatKind::PublicGroup && m_view)
    m_historyPage->Show(*m_view, m_calls.queuedNoticeCount());
}

LRESULT ChatViewHost::OnHistoryMoreClicked(WPARAM wParam) {
  // ShowMore returning false is what opens the history pane; a nonzero wParam or an absent view
  // stops the test before it is called.
  if (wParam == 0 && m_view && !m_historyPage->ShowMore(*m_view, m_calls.queuedNoticeCount()))
    m_calls.openHistory();
  return 0;
}

LRESULT ChatViewHost::OnDetailLinkClicked(WPARAM wParam) {
  if (m_view) m_view->ToggleClickedDetailLink(wParam == 1);
  return 0;
}

LRESULT ChatViewHost::OnNotRemindClicked() {
  if (!m_view) return 0;
  // Only a conversation with a single peer has automatic replies to hide by PeerId(); the links
  // are disabled for the other kinds too.
  if (m_chat.Kind() == ChatKind::OneToOne || m_chat.Kind() == ChatKind::Visitor)
    HiddenAutoReplies::Hide(m_chat.PeerId());
  m_messageView->DisableNotRemindLinks();
  return 0;
}

LRESULT ChatViewHost::OnLocationMapReady(WPARAM wParam, LPARAM lParam) {
  // Ownership is taken before the view is checked, so the record is freed on the early return as
  // well.
  const std::unique_ptr<MapPictureRequest> record = kMapPictureMessage.Take(lParam);
  if (!record || !m_view) return 0;
  // wParam 2 means the picture was not fetched; the location is still appended, and 1 is returned.
  const bool fetched = wParam != 2;
  m_messageView->AppendLocation(*record, fetched);
  return fetched ? 0 : 1;
}
