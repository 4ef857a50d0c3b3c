#pragma once
// Where the user card of a conversation's right panel draws its parts, as pure functions of the
// panel's size: the round picture and its ring centred in the header band, the name below it,
// the label column and value column of a colleague's details, a visitor's rows, and how many
// lines of a long signature fit above the panel's foot.

#include <QRect>
#include <QString>
#include <QStringList>

namespace UserInfoLayout {

inline constexpr int kHeaderHeight = 178;
inline constexpr int kVisitorHeaderHeight = 198;
inline constexpr int kDescriptionLineHeight = 25;
inline constexpr int kAddressLineHeight = 20;
inline constexpr int kDescriptionWrap = 110;  // pixels a signature line may take

// The picture (100 x 100) centred across the panel's width, and its ring (102 x 102) centred
// on it.
QRect AvatarRect(int width);
QRect RingRect(int width);
// The name across the panel, lower in a visitor's card.
QRect NameRect(int width, bool visitor);

// A colleague's rows: the label column's left edge, the value column's left edge and the
// width of the values.
struct PersonRow {
  const char16_t* label;
  int labelTop;
  int valueTop;
};
inline constexpr PersonRow kPersonRows[] = {
    {u"昵称：", 196, 194}, {u"姓名：", 221, 219}, {u"电话：", 246, 246},
    {u"手机：", 269, 268}, {u"签名：", 294, 294},
};
int LabelLeft(int width);
int ValueLeft(int width);
int ValueWidth(int width);

// The signature's lines that the panel of the height shows: lines are taken while
// 269 + 25 x index stays within the height minus 75; the first line that does not fit becomes
// "..." unless it is the last line, which is then shown itself; nothing follows it.
QStringList FitDescription(const QStringList& lines, int height);

// The edit button after a visitor's remark of the measured width.
QRect EditRemarkRect(int remarkWidth, int width);
// A visitor's remark: as wide as its text, at most the panel's width less 50.
QRect RemarkRect(int remarkWidth, int width);

}  // namespace UserInfoLayout
