/*
 * Holds the fixed table that gives the main panel's elements their kind, initial caption and tool
 * tip, and hands it out as a read-only view. The ids are the numbers of MainElement, through which
 * the skin and the click handlers address the same elements. An empty string here means that the
 * table supplies no text for that element.
 */
#include "MainPanelElements.h"

#include "ExControl.h"

namespace {

constexpr int kPush = CExControl::kPushButton;
constexpr int kMenu = CExControl::kMenuButton;
constexpr int kLabel = CExControl::kLabel;
constexpr int kLink = CExControl::kLink;
constexpr int kPicture = CExControl::kPicture;

// Element 14's caption and tip, element 28's caption and tip and element 34's tip are set by
// the panel's set-up and the login-places indicator; element 35's caption is the signature.
constexpr MainPanelElement kElements[] = {
    {1, kPush, u"", u""},
    {2, kPush, u"", u""},
    {3, kPush, u"", u""},
    {4, kPush, u"", u"联系人"},
    {5, kPush, u"", u"群/联系组"},
    {6, kPush, u"", u"最近联系人"},
    {7, kPush, u"", u"同事圈"},
    {9, kPush, u"", u"在线客服"},
    {10, kPush, u"", u"系统设置"},
    {11, kPush, u"", u"消息管理"},
    {13, kPush, u"", u"刷新用户信息"},
    {14, kPush, u"", u""},
    {15, kPush, u"", u"VantorixM"},
    {16, kPush, u"", u"消息盒子"},
    {17, kPush, u"", u"主菜单"},
    {18, kMenu, u"", u""},
    {19, kPush, u"", u"Web"},
    {20, kPush, u"", u"更改外观"},
    {21, kPush, u"", u""},
    {22, kPush, u"", u""},
    {23, kPush, u"", u""},
    {24, kLabel, u"", u""},
    {25, kMenu, u"", u"个人资料"},
    {26, kPicture, u"", u""},
    {27, kPicture, u"", u""},
    {28, kLink, u"", u""},
    {29, kLabel, u"（       ）", u""},
    {30, kPush, u"群", u""},
    {31, kPush, u"联系组", u""},
    {32, kPush, u"创建", u"创建群/联系组"},
    {33, kPush, u"", u"群管理"},
    {34, kPush, u"", u""},
    {35, kLabel, u"", u""},
    {40, kPush, u"", u"应用中心"},
    {41, kPush, u"新会话", u""},
    {42, kPush, u"组织结构", u""},
    {43, kPush, u"全 部", u""},
    {44, kPush, u"首页", u""},
    {45, kPush, u"与我相关", u""},
    {46, kPush, u"", u"发布动态"},
    {47, kPush, u"", u"会话列表"},
    {48, kPush, u"", u"客服"},
    {50, kPicture, u"", u""},
    {51, kPush, u"", u""},
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and callers need no copy. Ids have gaps and are not positions: element 9 stands at index 7, so
// search by id instead of indexing.
std::span<const MainPanelElement> MainPanelElements() {
  return kElements;
}
