// The conversation window's activation (read reports), its calls for attention, the visitor's
// typing strip and location messages.

#include <QEvent>
#include <QTextCursor>

#include <memory>

#include "AppPaths.h"
#include "ChatDlg.h"
#include "ChatLocations.h"
#include "ChatMessageView.h"
#include "ChatTabHost.h"
#include "ChatVisitorTyping.h"
#include "ContactModelCalls.h"
#include "FontStyle.h"
#include "GoogleMapInfo.h"
#include "ReadMarks.h"
#include "RichEditCtrlEx.h"
#include "WindowAttention.h"

namespace {

// The read-report key of a conversation: type 3 (0, group id), 2 (creator, chat id) or
// 1 (peer, 0).
struct ConversationKey {
  std::int32_t type = 1;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

// A public group's id goes into the second field with 0 in the first. One-to-one and visitor
// conversations leave the switch and share the last return, so a visitor whose peer id is 42 gives
// {1, 42, 0}.
ConversationKey KeyOf(const ChatConversation& chat) {
  switch (chat.Kind()) {
    case ChatKind::PublicGroup:
      return {3, 0, static_cast<std::int32_t>(chat.GroupFields().id)};
    case ChatKind::MultiPerson:
      return {2, chat.CreatorId(), chat.ChatId()};
    case ChatKind::OneToOne:
    case ChatKind::Visitor:
      break;
  }
  return {1, chat.PeerId(), 0};
}

// The font of a location line: no effects, height 200, black, "宋体".
QString LocationStyle() {
  return MakeFontStyleString(false, false, false, false, 200, 0, QStringLiteral("宋体"));
}

}  // namespace

void CChatDlg::changeEvent(QEvent* event) {
  CTenSileDialog::changeEvent(event);
  // Qt sends ActivationChange when the window loses activation as well as when it gains it, so
  // isActiveWindow() picks out the gain. Clearing the flag here means a later FlashForMessage with
  // a value other than 1 has nothing left to stop.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    ReportMessagesRead();
    m_flashFlag = false;
  }
}

void CChatDlg::ReportMessagesRead() {
  const ConversationKey key = KeyOf(m_chat);
  const std::int64_t stamp =
      ContactModelCalls::Current().FindMessageStamp(key.type, key.first, key.second);
  // A stamp that is not newer than the last one reported sends nothing, so switching back and
  // forth between windows does not repeat the report. A missing stamp, 0, ends here too.
  if (static_cast<std::uint64_t>(stamp) <= m_lastReportedStamp) return;
  const MessageBoxReference item{static_cast<std::uint32_t>(key.type), 1,
                                 static_cast<std::uint32_t>(key.first),
                                 static_cast<std::uint32_t>(key.second), stamp};
  SendMessagesRead(std::span(&item, 1));
  m_lastReportedStamp = static_cast<std::uint64_t>(stamp);
}

// FindMessageStamp gives 0 when the model holds no stamp under this conversation's key.
bool CChatDlg::HasMessageStamp() const {
  const ConversationKey key = KeyOf(m_chat);
  return ContactModelCalls::Current().FindMessageStamp(key.type, key.first, key.second) != 0;
}

// Only the model's stamp goes. m_lastReportedStamp stays, so a stamp set later must still exceed
// it before ReportMessagesRead sends anything.
void CChatDlg::ForgetMessageStamp() {
  const ConversationKey key = KeyOf(m_chat);
  ContactModelCalls::Current().RemoveMessageStamp(key.type, key.first, key.second);
}

// A value of 1 starts the call for attention and other values end it. A window inside a tab
// container leaves both to its host and does not touch m_flashFlag.
void CChatDlg::FlashForMessage(int value) {
  if (!m_chat.State().created) return;
  if (ChatTabHost* host = ChatTabHost::Of(*this)) {
    host->FlashTab(this, value == 1);
    return;
  }
  if (isActiveWindow()) return;
  if (value == 1) {
    WindowAttention::Current().Alert(this);
    m_flashFlag = true;
  } else if (m_flashFlag) {
    // Reached only while the flag is set, so the alert is stopped only if this window raised it
    // and has not been activated since.
    WindowAttention::Current().Stop(this);
    m_flashFlag = false;
  }
}

void CChatDlg::ShowVisitorInputing(const QString& text) {
  m_visitorTyping->Show(text);
}

void CChatDlg::RequestLocationMap(const QString& text) {
  const std::optional<LocationText> location = ParseLocationText(text);
  if (!location) return;
  MapPictureRequest request;
  // The address travels as the tag because OnLocationMapReady rebuilds the whole location from the
  // returned record and keeps nothing in the window meanwhile.
  request.tag = location->address;
  request.coord1 = location->coord1;
  request.coord2 = location->coord2;
  request.zoom = location->zoom;
  request.window = GetSafeHwnd();
  RequestStaticMapPicture(request);
}

LRESULT CChatDlg::OnLocationMapReady(WPARAM wParam, LPARAM lParam) {
  // Take hands the record over to this function, and it comes before the check of the view, so the
  // record is freed even when there is no message view.
  const std::unique_ptr<MapPictureRequest> record = kMapPictureMessage.Take(lParam);
  if (!record || !m_history) return 0;
  const LocationText location{record->coord1, record->coord2, record->zoom, record->tag};
  const QString line = LocationLine(location);
  // A map that could not be fetched (offline) shows the picture of no map in its place.
  const bool fetched = wParam != 2;
  m_messageView->StartParagraph();
  QTextCursor end(m_history->document());
  end.movePosition(QTextCursor::End);
  // The cursor is moved to the end first, because it may stand wherever the user last clicked or
  // selected, and the picture belongs in the paragraph just started.
  m_history->setTextCursor(end);
  m_history->InsertPicture(
      fetched ? record->picturePath
              : AppPaths::ProgramPath(QStringLiteral("skin/other/map_unavailable.png")));
  AppendStoredMessageBody(line, LocationStyle());
  m_messageView->ScrollToEnd();
  return fetched ? 0 : 1;
}
