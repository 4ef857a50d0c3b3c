// The faces of the public-group dialogs as one table, and the checks of typed group texts.

#include <gtest/gtest.h>

#include <QStringList>

#include "GroupDialogForms.h"

namespace {

struct FaceRow {
  GroupDialogFace face;
  QString windowTitle;
  QString heading;
  QStringList buttons;
  QStringList labels;
  std::vector<int> shown;
  QSize size;
};

QStringList Texts(const std::vector<std::pair<int, const char16_t*>>& texts) {
  QStringList list;
  for (const auto& [id, text] : texts)
    list << QStringLiteral("%1:%2").arg(id).arg(QString::fromUtf16(text));
  return list;
}

QString OrEmpty(const char16_t* text) {
  return text != nullptr ? QString::fromUtf16(text) : QString();
}

}  // namespace

TEST(GroupDialogForms, EveryFaceHasItsTitleButtonsLabelsElementsAndSize) {
  const std::vector<FaceRow> expected = {
      {GroupDialogFace::CreateGroup, u"创建群"_qs, u"创建群"_qs, {u"6:创建"_qs, u"7:取消"_qs},
       {u"2:群名称："_qs, u"3:加群验证："_qs, u"4:群简介："_qs}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {430, 340}},
      {GroupDialogFace::CreatedPrompt, {}, u"提示"_qs, {u"5:完成"_qs, u"8:添加成员"_qs}, {},
       {1, 3, 5, 8}, {370, 190}},
      {GroupDialogFace::GroupDataView, u"群资料"_qs, {}, {u"12:修改"_qs},
       {u"2:群ID："_qs, u"3:群名称："_qs, u"5:简介："_qs, u"6:群主："_qs, u"7:管理员："_qs},
       {1, 2, 3, 5, 6, 8, 9, 10, 11, 12, 17, 18}, {600, 370}},
      {GroupDialogFace::GroupDataModify, u"群资料"_qs, {}, {u"12:退出修改"_qs, u"13:确定"_qs},
       {u"2:群ID："_qs, u"3:群名称："_qs, u"5:简介："_qs, u"6:群主："_qs, u"7:管理员："_qs,
        u"4:加群验证："_qs},
       {1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18}, {600, 370}},
      {GroupDialogFace::JoinView, u"查看群"_qs, {}, {u"9:加入"_qs},
       {u"2:群ID："_qs, u"3:群主："_qs, u"4:简介："_qs}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {430, 320}},
      {GroupDialogFace::JoinForm, u"加入群"_qs, u"加入群"_qs, {u"9:加入"_qs},
       {u"2:群名称："_qs, u"3:ID："_qs, u"4:验证信息："_qs}, {1, 2, 3, 4, 5, 6, 8, 9}, {430, 340}},
      {GroupDialogFace::CheckList, u"验证消息"_qs, u"验证消息"_qs, {}, {}, {1, 2}, {600, 480}},
  };
  const std::vector<GroupDialogForm>& forms = GroupDialogForms();
  ASSERT_EQ(forms.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const GroupDialogForm& form = forms[i];
    EXPECT_EQ(form.face, expected[i].face);
    EXPECT_EQ(&GroupDialogFormOf(expected[i].face), &form);
    EXPECT_EQ(OrEmpty(form.windowTitle), expected[i].windowTitle);
    EXPECT_EQ(OrEmpty(form.heading), expected[i].heading);
    EXPECT_EQ(Texts(form.buttons), expected[i].buttons);
    EXPECT_EQ(Texts(form.labels), expected[i].labels);
    EXPECT_EQ(form.shown, expected[i].shown);
    EXPECT_EQ(form.size, expected[i].size);
  }
  EXPECT_EQ(QString::fromUtf16(GroupDialogFormOf(GroupDialogFace::CreatedPrompt).message),
            u"群 %1 创建成功！"_qs);
  EXPECT_TRUE(FaceShows(GroupDialogFace::JoinView, 7));
  EXPECT_FALSE(FaceShows(GroupDialogFace::JoinForm, 7));
  EXPECT_EQ(FaceText(GroupDialogFace::GroupDataModify, 12), u"退出修改"_qs);
  EXPECT_EQ(FaceText(GroupDialogFace::GroupDataView, 13), QString());
}

TEST(GroupDialogForms, ValidationTypesAboveTwoShowAsVerificationAndJoiningFollowsTheType) {
  EXPECT_EQ(ShownValidationType(0), 0);
  EXPECT_EQ(ShownValidationType(2), 2);
  EXPECT_EQ(ShownValidationType(3), 1);
  EXPECT_EQ(ShownValidationType(65535), 1);
  const struct {
    bool joinFace;
    std::uint16_t type;
    JoinStep step;
  } cases[] = {{false, 0, JoinStep::SendEmpty}, {false, 1, JoinStep::ShowJoinForm},
               {false, 2, JoinStep::Refuse},    {false, 7, JoinStep::ShowJoinForm},
               {true, 0, JoinStep::SendText},   {true, 2, JoinStep::SendText}};
  for (const auto& c : cases)
    EXPECT_EQ(JoinStepOf(c.joinFace, c.type), c.step) << c.joinFace << " " << c.type;
}

TEST(GroupDialogForms, TypedTextsAreTrimmedLimitedAndNeverCutInsideACharacter) {
  EXPECT_FALSE(CheckGroupTexts(u"   "_qs, u"x"_qs).has_value());
  EXPECT_FALSE(CheckGroupTexts(u"\t\n "_qs, {}).has_value());
  const auto texts = CheckGroupTexts(u"  研发\"群\"  "_qs, u"  第一行\n第二行 \n"_qs);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->name, u"研发\"群\""_qs);
  EXPECT_EQ(texts->synopsis, u"第一行\n第二行"_qs);

  // Ten emoji are twenty units: they fit; an eleventh is dropped whole.
  const QString emoji = QString::fromUtf8("😀");
  EXPECT_EQ(LimitGroupText(emoji.repeated(10), kGroupNameLimit), emoji.repeated(10));
  EXPECT_EQ(LimitGroupText(u"a"_qs + emoji.repeated(10), kGroupNameLimit),
            u"a"_qs + emoji.repeated(9));
  EXPECT_EQ(LimitGroupText(u"群"_qs.repeated(300), kGroupSynopsisLimit).size(), 256);
  // Every limit fits its fixed UTF-8 field with the terminating zero at the worst case.
  EXPECT_LE(u"群"_qs.repeated(kGroupNameLimit).toUtf8().size() + 1, 61);
  EXPECT_LE(u"群"_qs.repeated(kGroupSynopsisLimit).toUtf8().size() + 1, 769);
  EXPECT_LE(u"群"_qs.repeated(kVerificationTextLimit).toUtf8().size() + 1, 193);
}
