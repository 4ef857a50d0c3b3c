#pragma once
// A window shake from a contact (3079): nothing from a muted contact; blocked, when the user
// turned received shakes off and chat windows do not pop up, it becomes a notice line in the
// conversation, its log and (window hidden) the message box; otherwise the conversation's
// window comes forward and shakes. Takes and frees the record. UI thread.

#include <cstdint>
#include <functional>
#include <memory>

class CMessageBoxStore;
class IncomingMessageHost;
class MessageBoxHost;
struct WindowShakeRecord;

class CIncomingShakes {
 public:
  // now: the time in seconds since 1970.
  CIncomingShakes(MessageBoxHost& box, IncomingMessageHost& host, CMessageBoxStore& store,
                  std::function<std::int64_t()> now);

  void OnIncomingShake(std::unique_ptr<WindowShakeRecord> record);

 private:
  MessageBoxHost& m_box;
  IncomingMessageHost& m_host;
  CMessageBoxStore& m_store;
  std::function<std::int64_t()> m_now;
};
