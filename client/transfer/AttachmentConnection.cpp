/*
 * Keeps at most one logged-in connection and hands out the same object until Drop discards it. A
 * new connection is stored only after both connect and login succeed, so a failed attempt leaves
 * nothing behind and the next Open starts afresh.
 */
#include "AttachmentConnection.h"

#include <arpa/inet.h>

#include "Log.h"

CAttachment* AttachmentConnection::Open(const FileServerLogin& login, bool firstTry,
                                        const char16_t* connectText, const char16_t* loginText) {
  if (m_attachment) return m_attachment.get();
  auto attachment = std::make_unique<CAttachment>();
  attachment->AttachCancel(&m_stop);
  // The login holds the address in host byte order, while inet_ntop reads network order.
  in_addr address{htonl(login.server.address)};
  char dotted[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
  if (login.server.port == 0 ||
      attachment->Connect(QString::fromLatin1(dotted), login.server.port) != 0) {
    if (firstTry) LogError(__FILE__, __LINE__, connectText);
    return nullptr;
  }
  const int result = attachment->Login(login.account, login.digest, CAttachment::kClientCode);
  if (result != 0) {
    if (firstTry) LogError(__FILE__, __LINE__, loginText, result);
    return nullptr;
  }
  m_attachment = std::move(attachment);
  return m_attachment.get();
}

void AttachmentConnection::Drop() {
  m_attachment.reset();
}
