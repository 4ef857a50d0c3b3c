/*
 * Dresses the main panel's elements from the current skin: strips of shared pictures, text colours
 * and the logo. The controls are reached through a callback by element id and the pictures through
 * a loader, so neither is owned here. The controls keep bare pointers to the loaded images, which
 * therefore have to outlive their use or be replaced by a new load. The skin folder and skin
 * colours are read from globals at the time of the call, so they must be set for the new skin
 * beforehand.
 */
#include "MainPanelSkin.h"

#include <QFileInfo>
#include <QImage>

#include <map>
#include <vector>

#include "AppPaths.h"
#include "Colorref.h"
#include "ExControl.h"
#include "MainPanelElements.h"
#include "ProfileIni.h"
#include "SkinFiles.h"

namespace {

// The pictures of the elements: the skin picture, the frame size (0: the picture's width
// divided by the frames, and its height), the frames and the strip's offset in the picture.
struct ElementPicture {
  // Ids that share one strip; unused places are zero and end the list, so 0 can't be an element id
  // here. One row already fills all six places, so a seventh id needs a larger array.
  int ids[6];
  const char* file;
  int frameWidth;
  int frameHeight;
  int frames;
  // The top of the strip in pixels, not a row number.
  int sourceY;
};

// Strips of a shared picture lie below one another, so an offset is a multiple of the strip
// height: the feed tab's 108 is three strips of 36. Changing a frame height means checking the
// offsets of the rows with the same file.
constexpr ElementPicture kElementPictures[] = {
    {{MainElement::kSkinChooser}, "V4_4_Btn_4.png", 30, 30, 3, 0},
    {{MainElement::kHide, MainElement::kUnplaced}, "V4_4_Btn_4.png", 30, 30, 3, 60},
    {{MainElement::kClose}, "V4_4_Btn_4.png", 30, 30, 3, 90},
    {{MainElement::kContactsTab}, "kiv_main_tab.png", 80, 36, 3, 0},
    {{MainElement::kGroupsTab, MainElement::kServiceTab}, "kiv_main_tab.png", 80, 36, 3, 36},
    {{MainElement::kVisitorsTab}, "kiv_main_tab.png", 80, 36, 3, 72},
    {{MainElement::kFeedTab}, "kiv_main_tab.png", 80, 36, 3, 108},
    {{MainElement::kRecentTab}, "kiv_main_tab.png", 80, 36, 3, 144},
    {{MainElement::kViewMenu}, "btn_child_arrow.png", 0, 0, 3, 0},
    {{MainElement::kMainMenu}, "kiv_main_btnset2.png", 38, 38, 3, 0},
    {{MainElement::kSystemSetup}, "kiv_main_btnset2.png", 38, 38, 3, 38},
    {{MainElement::kMessageManager}, "kiv_main_btnset2.png", 38, 38, 3, 76},
    {{MainElement::kFind}, "kiv_main_btnset2.png", 38, 38, 3, 114},
    {{MainElement::kAppCenterTab}, "kiv_main_btnset5.png", 45, 45, 3, 0},
    {{MainElement::kMessageBox}, "kiv_main_btnset3.png", 25, 25, 3, 0},
    {{MainElement::kWebLink}, "kiv_main_btnset3.png", 25, 25, 3, 25},
    {{MainElement::kMailClient}, "kiv_main_btnset3.png", 25, 25, 3, 50},
    {{MainElement::kHelpChat}, "kiv_main_btnset3.png", 25, 25, 3, 75},
    {{MainElement::kSearchSymbol}, "kiv_main_btnset1.png", 27, 25, 1, 0},
    {{MainElement::kSearchClear}, "kiv_main_btnset1.png", 21, 25, 3, 25},
    {{MainElement::kSearchChat}, "kiv_main_btnset1.png", 35, 25, 3, 50},
    {{MainElement::kSearchSendMenu}, "kiv_main_btnset1.png", 21, 25, 3, 75},
    {{MainElement::kStatusMenu}, "kiv_btn_loginstatus.png", 24, 24, 3, 0},
    {{MainElement::kSignatureEdit}, "kiv_btn_sign.png", 0, 0, 2, 0},
    {{MainElement::kRefreshUserInfo}, "kiv_main_btnset4.png", 22, 23, 3, 0},
    {{MainElement::kPublicGroups, MainElement::kContactGroups, MainElement::kOrganisation,
      MainElement::kFriends, MainElement::kFeedHome, MainElement::kFeedRelated},
     "btn_groupset.png",
     0,
     0,
     3,
     0},
    {{MainElement::kCreateGroup}, "btn_groupset_create.png", 70, 25, 3, 0},
    {{MainElement::kGroupAdministration}, "btn_groupset_create.png", 25, 25, 3, 25},
    {{MainElement::kFeedPublish}, "btn_groupset_create.png", 25, 25, 3, 50},
    {{MainElement::kNewConversation}, "btn_groupset_create.png", 70, 25, 3, 75},
};

}  // namespace

// Goes through the picture table row by row and writes image, frame size, frame count and offset
// into each control the row names. The callback must return a control for every id in the table,
// as the result is used unchecked.
void LoadElementPictures(const std::function<CExControl&(int)>& element,
                         const SkinImageLoader& load) {
  // Several strips share a picture: each picture is loaded once per skin load, since loading
  // a name again replaces (and frees) the picture the earlier elements were given.
  std::map<QString, const QImage*> loaded;
  for (const ElementPicture& picture : kElementPictures) {
    const QString file = QString::fromLatin1(picture.file);
    auto found = loaded.find(file);
    // A null result is remembered too, so a missing file is asked for once, not once per strip.
    if (found == loaded.end()) found = loaded.emplace(file, load(file, false)).first;
    const QImage* image = found->second;
    for (int id : picture.ids) {
      // Zero marks the unused rest of the array; the test is not reached when all six ids are set.
      if (id == 0) break;
      CExControl& control = element(id);
      control.m_pImage = image;
      const int width = image ? image->width() : 0;
      // A width of 0 in the table takes an equal share of the picture: 210 pixels with 3 frames
      // gives 70. Without a picture the share is 0, while a width given in the table stays as it
      // is.
      control.m_nFrameWidth = picture.frameWidth > 0 ? picture.frameWidth : width / picture.frames;
      control.m_nFrameHeight =
          picture.frameHeight > 0 ? picture.frameHeight : (image ? image->height() : 0);
      control.m_nFrameCount = picture.frames;
      control.m_nSrcX = 0;
      control.m_nSrcY = picture.sourceY;
    }
  }
}

// Copies colour values into the controls, so a later change of the skin colours shows only after
// another call. Elements not named here keep the colours they have.
void ApplyElementTextColours(const std::function<CExControl&(int)>& element, COLORREF mainText) {
  // The purple skin is recognised by its folder path, with forward slashes; a path written
  // otherwise gets the colours of the other skins.
  const bool purple = g_strSkinFolder.contains(QStringLiteral("/skin/purple"));
  const auto colour = [&element](int id, COLORREF normal, COLORREF hover) {
    element(id).m_clrText = normal;
    element(id).m_clrHover = hover;
  };
  const COLORREF white = RGB(255, 255, 255);
  colour(MainElement::kWebLink, purple ? white : RGB(30, 58, 79), purple ? white : RGB(30, 58, 79));
  colour(MainElement::kPaneCaption, mainText, mainText);
  for (int id :
       {MainElement::kLoginPlaces, MainElement::kLoginPlacesFrame, MainElement::kSignature})
    colour(id, white, white);
  colour(MainElement::kFind, purple ? white : mainText, purple ? white : mainText);
  for (int id :
       {MainElement::kPublicGroups, MainElement::kContactGroups, MainElement::kOrganisation,
        MainElement::kFriends, MainElement::kFeedHome, MainElement::kFeedRelated})
    colour(id, g_skinColors.tab[1], g_skinColors.tab[2]);
  // The two feed buttons also carry text items with colours of their own, which the normal and
  // hover colours set above do not reach.
  for (int id : {MainElement::kFeedHome, MainElement::kFeedRelated}) {
    std::vector<CExControl::Item>& items = element(id).m_items;
    // The four colours go by position, so a button whose items have not been filled in, or number
    // other than four, is left alone.
    if (items.size() != 4) continue;
    // The third item is red on every skin; the other three follow the tab's normal colour.
    const COLORREF colours[4] = {g_skinColors.tab[1], g_skinColors.tab[1], RGB(255, 0, 0),
                                 g_skinColors.tab[1]};
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i].color = colours[i];
  }
}

// Takes the first logo found: the program's own file, then the skin's, then a text picture of the
// skin. The picture is loaded even when the logo is not shown, so the control's image and size are
// set either way.
void LoadLogo(CExControl& logo, bool shown, const SkinImageLoader& load) {
  const QString programLogo = AppPaths::ProgramPath(QStringLiteral("skin/define_logo.png"));
  // No separator is added, so the skin folder has to end with one.
  const QString skinLogo = g_strSkinFolder + QStringLiteral("define_logo.png");
  const QImage* picture = nullptr;
  if (QFileInfo::exists(programLogo)) {
    picture = load(programLogo, true);
  } else if (QFileInfo::exists(skinLogo)) {
    picture = load(skinLogo, true);
  } else {
    // A missing file or value reads as the default 0, which selects the second of the two
    // pictures.
    const bool otherClient =
        ProfileIni::GetInt(AppPaths::ProgramPath(QStringLiteral("client")),
                           QStringLiteral("client"), QStringLiteral("clienttype"), 0) == 1;
    picture = load(
        otherClient ? QStringLiteral("calventa_text.png") : QStringLiteral("vantorix_text.png"),
        false);
  }
  // The logo is a single frame as large as its picture; a failed load leaves a null image with
  // size 0 by 0.
  logo.m_pImage = picture;
  logo.m_nFrameCount = 1;
  logo.m_nFrameWidth = picture ? picture->width() : 0;
  logo.m_nFrameHeight = picture ? picture->height() : 0;
  logo.m_bVisible = shown;
}
