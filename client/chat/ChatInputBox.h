#pragma once
// The input box of a conversation window beyond its text: the records of the objects put into
// it (emoticons, pictures, screenshots; drawings and quick-reply pictures that need more than
// their file), the pictures queued for the picture worker, and the wait for that worker before
// a message goes: the window keeps answering meanwhile, and after ten seconds by ChatClock the
// message goes with the pictures as they are. Owned by the window (std::unique_ptr); the input
// view, a child of the window, is attached when the window makes its controls. UI thread.

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>

#include "ChatHistoryRows.h"
#include "ChatOutgoing.h"
#include "ImagePicker.h"

class CRichEditCtrlEx;
class QTextCharFormat;

class ChatInputBox {
 public:
  ChatInputBox();

  void Attach(CRichEditCtrlEx& input) { m_input = &input; }

  // The record of an object the input or the window put into the input.
  void AddItem(std::int32_t itemId, const InputItem& item) { m_items[itemId] = item; }
  const std::map<std::int32_t, InputItem>& Items() const { return m_items; }
  // A picture file into the input with its record; a picture of kind kPicture is queued for
  // the picture worker. False when the input does not take it.
  bool InsertPicture(const QString& path, std::int32_t kind);
  // A picture that needs more than its file to be sent; a drawing (kind 1) is queued for the
  // picture worker.
  bool InsertOutgoingPicture(const OutgoingPicture& picture);
  const std::map<std::int32_t, OutgoingPicture>& OutgoingPictures() const { return m_outgoing; }
  // An emoticon picked in the picker: a system one recorded with its code, a custom one as a
  // picture; a pick without its picture or code puts nothing in.
  void InsertEmoticon(const EmoticonPick& pick);
  // The worker's ticket of the drawing queued last.
  std::int32_t LastCompressionTicket() const { return m_lastCompressionTicket; }
  // The worker's ticket of the picture queued last from the input.
  void SetPackTicket(int ticket) { m_packTicket = ticket; }

  // Runs send once the worker handled the input's pictures: at once, or after the wait.
  void SendWhenPicturesReady(std::function<void()> send);
  // While the picture copier prepares the message of the input, no other message goes.
  void SetPreparing(bool preparing) { m_preparing = preparing; }
  bool WaitsForPictures() const { return m_wait.isActive() || m_preparing; }

  // After a message went: the input emptied, its records dropped, typing in the format.
  void Clear(const QTextCharFormat& format);

 private:
  void ContinueAfterPictures();

  CRichEditCtrlEx* m_input = nullptr;
  std::map<std::int32_t, InputItem> m_items;
  std::map<std::int32_t, OutgoingPicture> m_outgoing;
  std::int32_t m_lastCompressionTicket = 0;
  int m_packTicket = 0;
  QTimer m_wait;
  std::uint64_t m_waitEnd = 0;  // monotonic ms (ChatClock) when the wait gives up
  std::function<void()> m_send;
  bool m_preparing = false;
};
