/*
 * Keeps the open and closed votes in memory and works out what may be done with them. Reload fills
 * both lists and the right to start votes; OnNotice updates them and returns the kind of change,
 * so the caller knows what to refresh. Results and Cast look the vote up in these lists but read
 * options and voters anew on each call. Both use ParticipantsOf, so the people who may vote are
 * the same ones the percentages are based on.
 */
#include "VoteModel.h"

#include <algorithm>
#include <set>

#include "RecentStatements.h"
#include "TextLists.h"
#include "VoteAnswers.h"
#include "VoteStatements.h"

namespace {

// The initiator and the ids of partner, each once: who may vote and whom the results count.
std::set<std::int32_t> ParticipantsOf(const VoteRecord& vote) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, vote.partner);
  // The set removes repeats: partner ids 3, 3 and 5 with initiator 5 give two participants. An id
  // of 0 is dropped at the end so that it does not enlarge the total.
  std::set<std::int32_t> participants(ids.begin(), ids.end());
  if (vote.contactid != 0) participants.insert(vote.contactid);
  participants.erase(0);
  return participants;
}

}  // namespace

VoteShare ShareOf(int count, int total) {
  VoteShare share;
  const double ratio = total > 0 ? std::clamp(static_cast<double>(count) / total, 0.0, 1.0) : 0.0;
  // The width is cut down to whole pixels while the percentage is rounded: 2 of 7 gives 51 of 180
  // pixels and "(29%)". The clamp holds 5 of 4 at 180 and "(100%)".
  share.fill = static_cast<int>(ratio * kVoteBarWidth);
  share.percent = QString::asprintf("(%.0f%%)", ratio * 100.0);
  return share;
}

VoteResultMessage ResultMessageOf(int resultValue) {
  static const struct {
    int value;
    const char16_t* text;
  } kTexts[] = {
      {kVoteStartDone, u"您成功发起了一次投票！"},
      {8, u"发起新投票失败！"},
      {9, u"无发起投票权限！"},
      {10, u"选项标记重复！"},
      {11, u"选项数量过少！"},
      {12, u"截止时间不对！"},
      {13, u"参与人过多！"},
      {kVoteCastFailed, u"投票失败！"},
      {kVoteMissing, u"该投票不存在或已删除！"},
      {kVoteNoOption, u"选项ID不存在！"},
      {kVoteNotPartner, u"您非投票参与人员！"},
      {kVoteClosed, u"已过投票期限！"},
      {kVoteSingleChoice, u"不支持多选！"},
  };
  VoteResultMessage message;
  // A value that is not in the table leaves the message at its defaults, with empty text.
  for (const auto& entry : kTexts) {
    if (entry.value != resultValue) continue;
    message.text = QString::fromUtf16(entry.text);
    const bool success = resultValue == kVoteStartDone;
    message.icon = success ? 3 : 0;
    message.button = success ? u"完成"_qs : u"确定"_qs;
  }
  return message;
}

// The sender must hold a callable, as Cast invokes it without checking.
VoteModel::VoteModel(std::int32_t ownId, CastSender sender)
    : m_ownId(ownId), m_sender(std::move(sender)) {}

void VoteModel::Reload() {
  m_open.clear();
  m_closed.clear();
  GetVotesByState(0, m_open);
  GetVotesByState(2, m_closed);
  ContactPrivileges rights;
  GetContactPrivileges(rights);
  m_mayStart = rights.vote == 1;
}

// The pointer leads into one of the two lists, so it must not be kept across Reload or Remove.
const VoteRecord* VoteModel::Find(std::int32_t sid) const {
  for (const auto* list : {&m_open, &m_closed}) {
    const auto found = std::find_if(list->begin(), list->end(),
                                    [sid](const VoteRecord& vote) { return vote.sid == sid; });
    if (found != list->end()) return &*found;
  }
  return nullptr;
}

bool VoteModel::Remove(std::int32_t sid) {
  bool removed = false;
  for (auto* list : {&m_open, &m_closed}) {
    const auto end = std::remove_if(list->begin(), list->end(),
                                    [sid](const VoteRecord& vote) { return vote.sid == sid; });
    // remove_if has already run for this list, so both lists are cleaned even if the first one had
    // a match.
    removed = removed || end != list->end();
    list->erase(end, list->end());
  }
  return removed;
}

VoteChange VoteModel::OnNotice(WPARAM code, LPARAM value) {
  switch (code) {
    case kVoteListChanged:
      Reload();
      return VoteChange::kLists;
    case kVoteCountsChanged:
      Reload();
      return VoteChange::kCounts;
    case kVoteCommentsChanged:
      return VoteChange::kComments;
    // Only the lists in memory change; the tables are not read again. A vote that is not listed
    // gives kNone.
    case kVoteDeleted:
      // Whoever deleted it, from whichever terminal: it leaves the lists.
      return Remove(static_cast<std::int32_t>(value)) ? VoteChange::kRemoved : VoteChange::kNone;
    case kVoteAnswerCode:
      m_lastResult = static_cast<int>(value);
      return VoteChange::kMessage;
    case kVoteStartRight:
      // Holds until the next Reload, which takes the stored right again.
      m_mayStart = value == 1;
      return VoteChange::kStartRight;
    default:
      return VoteChange::kNone;
  }
}

// Each share is taken over all participants, including those who have not voted, and not over the
// votes cast. With 4 participants and two options chosen by 3 voters each, both show 75%, so the
// shares need not add up to 100%.
std::vector<VoteOptionResult> VoteModel::Results(std::int32_t sid) const {
  std::vector<VoteOptionResult> results;
  const VoteRecord* vote = Find(sid);
  if (vote == nullptr) return results;
  const int total = static_cast<int>(ParticipantsOf(*vote).size());
  std::vector<VoteOptionRecord> options;
  GetVoteOptions(sid, options);
  if (options.size() > kMaxVoteOptions) options.resize(kMaxVoteOptions);
  for (const VoteOptionRecord& option : options) {
    std::vector<VoteStatisticsRecord> voters;
    GetVoteStatistics(voters, sid, option.option_id);
    VoteOptionResult result;
    result.option_id = option.option_id;
    result.option_name = option.option_name;
    result.count = static_cast<int>(voters.size());
    const VoteShare share = ShareOf(result.count, total);
    result.fill = share.fill;
    result.percent = share.percent;
    results.push_back(std::move(result));
  }
  return results;
}

int VoteModel::Cast(std::int32_t sid, const std::vector<std::int32_t>& chosen,
                    std::uint32_t now) const {
  const VoteRecord* vote = Find(sid);
  if (vote == nullptr) return kVoteMissing;
  // The closing second itself is already too late: a closetime equal to now is refused.
  if (vote->state == 2 || static_cast<std::uint32_t>(vote->closetime) <= now) return kVoteClosed;
  if (ParticipantsOf(*vote).count(m_ownId) == 0) return kVoteNotPartner;
  if (vote->vote_state == 1) return kVoteCastFailed;
  if (chosen.empty()) return kVoteNoOption;
  std::vector<VoteOptionRecord> options;
  GetVoteOptions(sid, options);
  // The order of the checks decides which refusal is given. Unknown ids come before repeats, so
  // with options 1 and 2, a choice of 2 and 9 gives kVoteNoOption, while 2 and 2 gives
  // kVoteCastFailed because one distinct id stands against two chosen.
  const std::set<std::int32_t> distinct(chosen.begin(), chosen.end());
  for (const std::int32_t id : distinct) {
    const bool known = std::any_of(options.begin(), options.end(),
                                   [id](const VoteOptionRecord& o) { return o.option_id == id; });
    if (!known) return kVoteNoOption;
  }
  if (distinct.size() != chosen.size()) return kVoteCastFailed;
  if (vote->type == 1 && chosen.size() > 1) return kVoteSingleChoice;
  // Reached only after every check has passed. The 0 returned next means the request was handed
  // over, not that the vote was counted; a later notice can still bring a result value.
  m_sender(chosen, sid);
  return 0;
}
