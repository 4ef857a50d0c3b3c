#pragma once
// One entry of the process-wide list of open conversation windows: added when a conversation
// window is created and kept while the program runs. The window pointer turns null by itself
// when the window is destroyed.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

struct ChatWindowEntry {
  enum Kind : std::int32_t { kChat = 0, kBroadcast = 1 };
  std::int32_t kind = kChat;
  QString key;  // the session key "%d_%d_%d"
  QPointer<QWidget> window;
};
