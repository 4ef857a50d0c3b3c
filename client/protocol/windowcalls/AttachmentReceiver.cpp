#include "AttachmentReceiver.h"

#include <atomic>

namespace {

std::atomic<AttachmentReceiver*> g_receiver{nullptr};

}  // namespace

AttachmentReceiver* AttachmentReceiver::Current() {
  return g_receiver.load();
}

void AttachmentReceiver::Install(AttachmentReceiver* receiver) {
  g_receiver = receiver;
}
