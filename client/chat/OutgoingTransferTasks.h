#pragma once
// The transfer tasks of a file or folder the user sends, as the conversation window adds them
// to the process's transfer lists. UI thread.

#include <QString>

#include <cstdint>
#include <memory>

#include "ChatConversation.h"
#include "FileTransferTask.h"
#include "FolderTransferTask.h"

std::shared_ptr<FileTransferTask> NewFileTask(std::uint32_t own, std::uint32_t peer,
                                              std::uint32_t id, std::int64_t size,
                                              const QString& path);

std::shared_ptr<FolderTransferTask> NewFolderTask(std::uint32_t own, std::uint32_t peer,
                                                  std::uint32_t id, std::int64_t size,
                                                  const QString& path);

// Marks a task as one of the group or multi-person conversation.
template <typename Task>
std::shared_ptr<Task> InConversation(std::shared_ptr<Task> task, const ChatConversation& chat) {
  task->group = 1;
  task->groupCreatorId = static_cast<std::uint32_t>(chat.CreatorId());
  task->groupChatId = static_cast<std::uint32_t>(chat.ChatId());
  return task;
}
