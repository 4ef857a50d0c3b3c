/*
 * Chooses the menu first by the kind of item clicked, then by the state group it belongs to, and
 * returns an empty list where nothing can be done. It works from the given facts alone and keeps
 * no state. The same caption can carry different commands, so the command number, not the text,
 * decides what happens.
 */
#include "TransferTreeMenu.h"

#include "MultiFileNode.h"

namespace {

using namespace TransferCommand;
using Items = std::vector<TransferMenuItem>;

TransferMenuItem Item(const char16_t* text, int command, bool image = false) {
  return {QString::fromUtf16(text), command, image};
}

// The offline group counts as resendable only without a known server; with one, its upload has its
// own commands.
bool ResendGroup(int group, bool serverKnown) {
  return group == TransferGroup::kFailed || group == TransferGroup::kCancelled ||
         (group == TransferGroup::kOffline && !serverKnown);
}

Items GroupMenu(const TransferMenuFacts& f) {
  switch (f.group) {
    case TransferGroup::kWaiting:
      if (f.receivers == 0) return {};
      // A folder can be cancelled but is not offered as an offline file.
      if (f.folder) return {Item(u"取消文件发送", kCancelGroup, true)};
      return {Item(u"取消文件发送", kCancelGroup, true), Item(u"发送离线文件", kOfflineGroup)};
    case TransferGroup::kSending:
      if (f.receivers == 0) return {};
      return {Item(u"取消文件发送", kCancelGroup, true)};
    case TransferGroup::kReceived:
      return {};
    default:
      break;
  }
  // With a known server the menu steers the upload itself: pause or resume while unfinished,
  // nothing once it is complete.
  if (f.group == TransferGroup::kOffline && f.serverKnown) {
    if (!f.uploadUnfinished) return {};
    return {f.uploadPaused ? Item(u"再次发送", kResumeUpload, true)
                           : Item(u"暂停发送", kPauseUpload, true)};
  }
  if (!f.left && f.receivers > 0 && f.anyStillMember) return {Item(u"重新发送", kResendGroup)};
  return {};
}

Items ReceiverMenu(const TransferMenuFacts& f) {
  switch (f.group) {
    case TransferGroup::kWaiting:
      if (f.folder) return {Item(u"取消文件发送", kCancelReceiver, true)};
      return {Item(u"取消文件发送", kCancelReceiver, true), Item(u"发送离线文件", kOfflineReceiver)};
    case TransferGroup::kSending:
      return {Item(u"取消文件发送", kCancelReceiver, true)};
    case TransferGroup::kReceived:
      return {};
    default:
      break;
  }
  if (f.group == TransferGroup::kOffline && f.serverKnown) {
    if (!f.uploadUnfinished) return {};
    return {Item(u"取消发送", kCancelOfflineReceiver, true)};
  }
  if (!ResendGroup(f.group, f.serverKnown)) return {};
  if (f.left || !f.stillMember || !f.contactKnown) return {};
  if (f.contactOnline) {
    Items items{Item(u"重新发送", kResendReceiver)};
    // An online contact in the failed or cancelled group may also get a single file offline, but
    // not a folder.
    if ((f.group == TransferGroup::kFailed || f.group == TransferGroup::kCancelled) && !f.folder)
      items.push_back(Item(u"发送离线文件", kOfflineReceiver));
    return items;
  }
  // For a contact who is not online the caption stays the same, while the command depends on
  // whether the receiver already belongs to the file's offline upload.
  return {Item(u"重新发送", f.inOfflineUpload ? kResendOfflineReceiver : kOfflineReceiver)};
}

}  // namespace

std::vector<TransferMenuItem> TransferTreeMenu(const TransferMenuFacts& facts) {
  switch (facts.kind) {
    case 0:
      if (facts.activeReceivers > 0)
        return {Item(u"取消文件发送", kCancelRoot, true), Item(u"取消并关闭", kCancelAndClose)};
      return {Item(u"关闭", kCloseRoot)};
    case 1:
      return GroupMenu(facts);
    case 2:
      return ReceiverMenu(facts);
    default:
      return {};
  }
}
