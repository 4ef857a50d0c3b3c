#pragma once
// Whether the service bars the user from sending to the receivers of a conversation window (its
// peer, or the members of a multi-person conversation; a public group is never barred here):
// the receivers still allowed and the notice that names the barred ones are kept from the last
// check, and a barred send writes that notice in the window's message view. Owned by the window
// (std::unique_ptr). UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class ChatConversation;

class ChatSendRight {
 public:
  // line: a notice line at the end of the window's message view.
  ChatSendRight(const ChatConversation& chat, std::function<void(const QString& line)> line);

  // Whether a receiver of the conversation is barred for a message or for files; the notice
  // and the receivers still allowed are kept (Notice, Allowed).
  bool Check(bool forFiles);
  // Checks, and writes the notice of the barred receivers (saying that the work failed, when
  // one is named); true when no receiver may be reached.
  bool Barred(bool forFiles, const QString& failedWork = QString());
  const QString& Notice() const { return m_notice; }
  const std::vector<std::int32_t>& Allowed() const { return m_allowed; }

 private:
  const ChatConversation& m_chat;
  std::function<void(const QString& line)> m_line;
  std::vector<std::int32_t> m_allowed;
  QString m_notice;
};
