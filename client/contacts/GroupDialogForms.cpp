#include "GroupDialogForms.h"

#include <algorithm>

namespace {

using Texts = std::vector<std::pair<int, const char16_t*>>;

std::vector<GroupDialogForm> MakeForms() {
  // Element ids of each window: see CreateGroupDlg.h, GroupInvitePromptDlg.h, EditGroupDlg.h,
  // ApplyForGroupDlg.h and GroupCheckListDlg.h.
  const Texts createLabels = {{2, u"群名称："}, {3, u"加群验证："}, {4, u"群简介："}};
  const Texts dataLabels = {{2, u"群ID："}, {3, u"群名称："}, {5, u"简介："}, {6, u"群主："},
                            {7, u"管理员："}};
  Texts modifyLabels = dataLabels;
  modifyLabels.emplace_back(4, u"加群验证：");
  return {
      {GroupDialogFace::CreateGroup, u"创建群", u"创建群", nullptr,
       {{6, u"创建"}, {7, u"取消"}}, createLabels, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {430, 340}},
      {GroupDialogFace::CreatedPrompt, nullptr, u"提示", u"群 %1 创建成功！",
       {{5, u"完成"}, {8, u"添加成员"}}, {}, {1, 3, 5, 8}, {370, 190}},
      {GroupDialogFace::GroupDataView, u"群资料", nullptr, nullptr, {{12, u"修改"}}, dataLabels,
       {1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 17, 18}, {600, 370}},
      {GroupDialogFace::GroupDataModify, u"群资料", nullptr, nullptr,
       {{12, u"退出修改"}, {13, u"确定"}}, modifyLabels,
       {1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18}, {600, 370}},
      {GroupDialogFace::JoinView, u"查看群", nullptr, nullptr, {{9, u"加入"}},
       {{2, u"群ID："}, {3, u"群主："}, {4, u"简介："}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {430, 320}},
      {GroupDialogFace::JoinForm, u"加入群", u"加入群", nullptr, {{9, u"加入"}},
       {{2, u"群名称："}, {3, u"ID："}, {4, u"验证信息："}}, {1, 2, 3, 4, 5, 6, 8, 9}, {430, 340}},
      {GroupDialogFace::CheckList, u"验证消息", u"验证消息", nullptr, {}, {}, {1, 2}, {600, 480}},
  };
}

}  // namespace

const std::vector<GroupDialogForm>& GroupDialogForms() {
  static const std::vector<GroupDialogForm> forms = MakeForms();
  return forms;
}

const GroupDialogForm& GroupDialogFormOf(GroupDialogFace face) {
  return GroupDialogForms()[static_cast<std::size_t>(face)];
}

bool FaceShows(GroupDialogFace face, int element) {
  const std::vector<int>& shown = GroupDialogFormOf(face).shown;
  return std::find(shown.begin(), shown.end(), element) != shown.end();
}

QString FaceText(GroupDialogFace face, int element) {
  const GroupDialogForm& form = GroupDialogFormOf(face);
  for (const Texts* texts : {&form.buttons, &form.labels})
    for (const auto& [id, text] : *texts)
      if (id == element) return QString::fromUtf16(text);
  return {};
}

std::uint16_t ShownValidationType(std::uint16_t type) {
  return type > 2 ? kDefaultValidationType : type;
}

QString LimitGroupText(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  int end = limit;
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

std::optional<GroupTexts> CheckGroupTexts(const QString& name, const QString& synopsis) {
  GroupTexts texts{LimitGroupText(name.trimmed(), kGroupNameLimit),
                   LimitGroupText(synopsis.trimmed(), kGroupSynopsisLimit)};
  if (texts.name.isEmpty()) return std::nullopt;
  return texts;
}

JoinStep JoinStepOf(bool joinFace, std::uint16_t validateType) {
  if (joinFace) return JoinStep::SendText;
  switch (validateType) {
    case 0:
      return JoinStep::SendEmpty;
    case 2:
      return JoinStep::Refuse;
    default:
      return JoinStep::ShowJoinForm;
  }
}
