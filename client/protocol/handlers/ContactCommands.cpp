// Contacts and presence: the contact list (10), the organisation rows (125), the shown
// departments (135), the existing contact ids (68), the presence list (14) and presence changes
// (15).

#include <algorithm>
#include <memory>
#include <set>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "ConnectionMessages.h"
#include "ContactIdSet.h"
#include "ContactRecords.h"
#include "ContactRowReading.h"
#include "ContactRowStream.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "MessagePacket.h"
#include "PostQueue.h"

namespace {

// The rows of a whole answer: nothing when it is too short for its count or a row is cut off.
std::unique_ptr<ContactUpdateRows> ReadContactRows(const InboundPacket& message,
                                                   bool withParentAndType,
                                                   std::size_t* rowsEnd = nullptr) {
  if (message.MessageLength() < 20) return nullptr;
  return ::ReadContactRows(message.Body(), message.BodySize(), withParentAndType, rowsEnd);
}

// The organisation tree read part by part (process thread): its rows are posted in batches
// of this many as they come, so that they are written while the rest arrives.
constexpr std::size_t kTreeRowsPerPost = 4096;

struct TreeParts {
  CContactRowStream stream{true};
  std::unique_ptr<ContactUpdateRows> rows;  // read, not posted yet
  bool posted = false;                      // rows of the open answer were posted
};

TreeParts& Tree() {
  static TreeParts tree;
  return tree;
}

// Posts the rows read (none for kTreeCut: the rows not posted yet go with the answer).
void PostTreeRows(TreeParts& tree, WPARAM kind) {
  if (kind == kTreeCut || !tree.rows) tree.rows = std::make_unique<ContactUpdateRows>();
  PostToWindow(GetMainWindowHandle(), kMsgOrganisationRows, kind, std::move(tree.rows));
  tree.posted = kind == kTreeFirstRows || kind == kTreeMoreRows;
}

// One part of the tree: a first part starts an answer (one still open is void), a part without
// an open answer is dropped, and the window is told when an answer it had rows of is void.
void OnOrganisationPart(const InboundPacket& part) {
  TreeParts& tree = Tree();
  const std::uint16_t flags = part.PartFlags();
  const bool last = (flags & kPartLast) != 0;
  if (flags & kPartFirst) {
    if (tree.posted) PostTreeRows(tree, kTreeCut);
    tree.rows.reset();
    tree.stream.Start();
  } else if (!tree.stream.Open()) {
    LogError(__FILE__, __LINE__, u"organisation part without its first part dropped\r\n");
    return;
  }
  if (!tree.rows) tree.rows = std::make_unique<ContactUpdateRows>();
  const CContactRowStream::Status status =
      tree.stream.Add(part.Body(), part.BodySize(), last, *tree.rows);
  if (status == CContactRowStream::Status::kRefused) {
    if (tree.posted) PostTreeRows(tree, kTreeCut);
    tree.rows.reset();
    return;
  }
  if (status == CContactRowStream::Status::kComplete) {
    // A tree of one part, or whose rows were all read in its last part, arrives whole.
    PostTreeRows(tree, tree.posted ? kTreeLastRows : kTreeWhole);
    return;
  }
  if (tree.rows->size() >= kTreeRowsPerPost)
    PostTreeRows(tree, tree.posted ? kTreeMoreRows : kTreeFirstRows);
}

// The u32 values of the body from offset `from` on; a trailing part below 4 bytes is ignored.
std::vector<std::uint32_t> ReadIds(const InboundPacket& message, std::size_t from) {
  std::vector<std::uint32_t> ids;
  const std::uint8_t* cursor = message.Body() + std::min(from, message.BodySize());
  std::size_t remaining = message.BodySize() - std::min(from, message.BodySize());
  std::uint32_t id = 0;
  while (ReadU32(id, remaining, cursor))
    ids.push_back(id);
  return ids;
}

}  // namespace

namespace CommandHandlers {

void OnContactList(const InboundPacket& message, int /*origin*/) {
  std::size_t rowsEnd = 0;
  std::unique_ptr<ContactUpdateRows> rows = ReadContactRows(message, false, &rowsEnd);
  if (!rows) return;
  const auto count = static_cast<LPARAM>(rows->size());
  PostToWindow(GetMainWindowHandle(), kMsgContactRows, 0, std::move(rows));
  PostToWindow(GetMainWindowHandle(), kMsgContactListDone, 0, count);
  if (auto names = ReadOwnLoginNames(message.Body(), message.BodySize(), rowsEnd)) {
    PostToWindow(GetMainWindowHandle(), kMsgOwnLoginNames, 0,
                 std::make_unique<OwnLoginNames>(std::move(*names)));
  }
}

void OnOrganisationRows(const InboundPacket& message, int /*origin*/) {
  if (message.PartFlags() != 0) {
    OnOrganisationPart(message);
    return;
  }
  std::unique_ptr<ContactUpdateRows> rows = ReadContactRows(message, true);
  if (!rows) return;
  PostToWindow(GetMainWindowHandle(), kMsgOrganisationRows, 0, std::move(rows));
}

void OnShownDepartments(const InboundPacket& message, int /*origin*/) {
  const std::size_t size = message.BodySize();
  const std::uint64_t count = size >= 4 ? LoadU32BE(message.Body()) : 0;
  if (size < 4 || size != 4 + count * 8) {
    LogError(__FILE__, __LINE__, u"shown departments of %u bytes dropped\r\n",
             static_cast<std::uint32_t>(size));
    return;
  }
  auto shown = std::make_unique<ShownDepartmentMap>();
  const std::vector<std::uint32_t> values = ReadIds(message, 4);
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    (*shown)[static_cast<std::int32_t>(values[i])] = values[i + 1];
  PostToWindow(GetMainWindowHandle(), kMsgShownDepartmentsNotice, kNoticeShownDepartments,
               std::move(shown));
}

void OnContactIds(const InboundPacket& message, int /*origin*/) {
  if (message.MessageLength() < 16 || message.BodySize() < 4) {
    ContactIdSet::Replace({});
    return;
  }
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  ContactIdSet::Replace(std::set<std::uint32_t>(values.begin() + 1, values.end()));
  PostToWindow(GetMainWindowHandle(), kMsgContactIds, values.front(), 0);
}

void OnPresenceList(const InboundPacket& message, int /*origin*/) {
  if (message.MessageLength() < 16) return;
  auto presence = std::make_unique<PresenceMap>();
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    (*presence)[values[i]] = values[i + 1];
  PostToWindow(GetMainWindowHandle(), kMsgPresenceList, 0, std::move(presence));
  PostToWindow(GetMainWindowHandle(), kMsgPresenceListDone, 0, 0);
}

void OnPresenceChanged(const InboundPacket& message, int /*origin*/) {
  const std::vector<std::uint32_t> values = ReadIds(message, 0);
  if (values.size() < 2) {
    LogError(__FILE__, __LINE__, u"presence notice too short (%u bytes)\r\n",
             message.MessageLength());
    return;
  }
  PostToWindow(GetMainWindowHandle(), kMsgPresenceChanged, 0,
               std::make_unique<PresenceRecord>(PresenceRecord{values[0], values[1]}));
}

}  // namespace CommandHandlers
