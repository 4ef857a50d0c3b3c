// The input box's records and the wait for the picture worker.

#include "ChatInputBox.h"

#include <utility>

#include "ChatClock.h"
#include "CompressThread.h"
#include "Log.h"
#include "RichEditCtrlEx.h"

namespace {

constexpr int kWaitStepMs = 10;
// How long a message waits for the picture worker before it goes with the pictures as they
// are.
constexpr std::uint64_t kWaitLimitMs = 10'000;

}  // namespace

ChatInputBox::ChatInputBox() {
  // While a message waits for the picture worker, it looks every 10 ms whether it may go.
  QObject::connect(&m_wait, &QTimer::timeout, [this] { ContinueAfterPictures(); });
}

bool ChatInputBox::InsertPicture(const QString& path, std::int32_t kind) {
  if (!m_input) return false;
  const std::int32_t id = m_input->InsertPicture(path);
  if (id == 0) return false;
  if (kind == InputItem::kPicture) m_packTicket = CCompressThread::AddPicture(path);
  AddItem(id, InputItem{kind, 0, {}, path});
  return true;
}

void ChatInputBox::InsertEmoticon(const EmoticonPick& pick) {
  if (!m_input) return;
  if (!pick.system) {
    if (!pick.file.isEmpty()) InsertPicture(pick.file, InputItem::kPicture);
    return;
  }
  if (pick.file.isEmpty() || pick.code.isEmpty()) return;
  const std::int32_t id = m_input->InsertPicture(pick.file);
  if (id != 0) AddItem(id, InputItem{InputItem::kEmoticon, 0, {}, pick.code});
}

bool ChatInputBox::InsertOutgoingPicture(const OutgoingPicture& picture) {
  if (!m_input) return false;
  const std::int32_t id = m_input->InsertPicture(picture.path);
  if (picture.kind == 1) m_lastCompressionTicket = CCompressThread::AddPicture(picture.path);
  if (id == 0) return false;
  m_outgoing[id] = picture;
  return true;
}

void ChatInputBox::SendWhenPicturesReady(std::function<void()> send) {
  // The pictures queued for the worker are made smaller before they go; the window waits for
  // them without stopping, and not for ever.
  if (m_packTicket > CCompressThread::HandledCount()) {
    m_send = std::move(send);
    m_waitEnd = ChatClock::MonotonicNowMs() + kWaitLimitMs;
    m_wait.start(kWaitStepMs);
    return;
  }
  send();
}

void ChatInputBox::ContinueAfterPictures() {
  const bool done = m_packTicket <= CCompressThread::HandledCount();
  if (!done && ChatClock::MonotonicNowMs() < m_waitEnd) return;
  m_wait.stop();
  if (!done) LogError(__FILE__, __LINE__, u"图片压缩超时，发送原图\r\n");
  // The window may go while sending; the function is taken off first.
  const std::function<void()> send = std::exchange(m_send, {});
  send();
}

void ChatInputBox::Clear(const QTextCharFormat& format) {
  m_items.clear();
  if (!m_input) return;
  m_input->clear();
  m_input->setCurrentCharFormat(format);
}
