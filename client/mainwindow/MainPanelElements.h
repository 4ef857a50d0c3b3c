#pragma once
// The drawn elements of the main window's face: each element's id, kind, caption and tool tip.
// Where each one stands is the layout's (MainWindowLayout.h); what a click does is registered
// by the part of the main window that owns the command (CKivDlg::RegisterClick).

#include <QString>

#include <span>

// The ids of the main panel's elements; the skin pictures and the clicks are found by them.
struct MainElement {
  enum Id : int {
    kHide = 1,
    kUnplaced = 2,
    kClose = 3,
    kContactsTab = 4,
    kGroupsTab = 5,
    kRecentTab = 6,
    kFeedTab = 7,
    kHelpChat = 9,
    kSystemSetup = 10,
    kMessageManager = 11,
    kRefreshUserInfo = 13,
    kFind = 14,
    kMailClient = 15,
    kMessageBox = 16,
    kMainMenu = 17,
    kStatusMenu = 18,
    kWebLink = 19,
    kSkinChooser = 20,
    kSearchChat = 21,
    kSearchClear = 22,
    kSearchSendMenu = 23,
    kPaneCaption = 24,
    kOwnAvatar = 25,
    kSearchSymbol = 26,
    kWeatherIcon = 27,
    kLoginPlaces = 28,
    kLoginPlacesFrame = 29,
    kPublicGroups = 30,
    kContactGroups = 31,
    kCreateGroup = 32,
    kGroupAdministration = 33,
    kSignatureEdit = 34,
    kSignature = 35,
    kAppCenterTab = 40,
    kNewConversation = 41,
    kOrganisation = 42,
    kFriends = 43,
    kFeedHome = 44,
    kFeedRelated = 45,
    kFeedPublish = 46,
    kVisitorsTab = 47,
    kServiceTab = 48,
    kStaffPane = 49,  // carried by no element: the click of the restored staff pane
    kLogo = 50,
    kViewMenu = 51,
  };
};

struct MainPanelElement {
  int id;
  int kind;  // CExControl::Kind
  const char16_t* caption;
  const char16_t* tip;
};

// Every element of the main panel, in ascending id order.
std::span<const MainPanelElement> MainPanelElements();
