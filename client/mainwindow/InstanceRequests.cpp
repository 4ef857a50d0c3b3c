/*
 * Turns each command that arrives on the account's channel into a message posted to the main
 * window, which handles it from its own queue.
 */
#include "InstanceRequests.h"

#include "InstanceChannel.h"
#include "Wnd.h"

CInstanceRequests::CInstanceRequests(HWND window) : m_window(window) {}

// Defined here because the unique_ptr needs the complete InstanceChannel to delete it, and the
// header only declares that class.
CInstanceRequests::~CInstanceRequests() = default;

bool CInstanceRequests::Listen(const QString& account) {
  m_channel = std::make_unique<InstanceChannel>(
      account, [this](InstanceCommand command, std::uint32_t argument) {
        switch (command) {
          case InstanceCommand::ShowYourself:
            PostMessage(m_window, WM_ACTIVATE_REQUEST, argument, 0);
            break;
          case InstanceCommand::Quit:
            PostMessage(m_window, WM_QUIT_REQUEST, 0, 0);
            break;
          case InstanceCommand::ReloadSkin:
            PostMessage(m_window, WM_RELOAD_SKIN_REQUEST, 0, 0);
            break;
        }
      });
  return m_channel->Listen();
}
