// The table of every generated skin file. Later windows add their pictures as rows here.

#include "Painters.h"
#include "SkinImage.h"

namespace {

using enum Glyph;
using L = Look;

// A picture made of one or more strips of state frames.
SkinImage Cells(const char* path, Store store, int cellW, int cellH, int width, int height,
                std::vector<CellRow> rows) {
  SkinImage image;
  image.path = QString::fromUtf8(path);
  image.store = store;
  image.width = width;
  image.height = height;
  image.paint = PaintCells;
  image.cellW = cellW;
  image.cellH = cellH;
  image.rows = std::move(rows);
  return image;
}

// One strip of `frames` frames of cellW x cellH.
SkinImage Strip(const char* path, int cellW, int cellH, int frames, Look look, Glyph glyph = None) {
  return Cells(path, Store::Pack, cellW, cellH, cellW * frames, cellH,
               {{0, 0, glyph, frames, look}});
}

SkinImage Drawn(const char* path, Store store, int width, int height, Painter paint,
                int animationFrames = 1) {
  SkinImage image;
  image.path = QString::fromUtf8(path);
  image.store = store;
  image.width = width;
  image.height = height;
  image.paint = paint;
  image.animationFrames = animationFrames;
  return image;
}

// An icon of the icon pack: the glyph on a rounded square, at each size.
SkinImage Icon(const char* path, Glyph glyph, Tone tone, bool away = false,
               std::vector<int> sizes = {16, 32}) {
  SkinImage image = Cells(path, Store::IconPack, sizes.front(), sizes.front(), sizes.front(),
                          sizes.front(), {{0, 0, glyph, 1, L::TrayBadge, tone, away}});
  image.iconSizes = std::move(sizes);
  return image;
}

// A 16-pixel bare glyph icon (the contact lists' tree arrows, the report header's sort
// arrows).
SkinImage GlyphIcon(const char* path, Store store, Glyph glyph, Tone tone = Tone::Muted) {
  SkinImage image = Cells(path, store, 16, 16, 16, 16, {{0, 0, glyph, 1, L::Glyph, tone}});
  image.iconSizes = {16};
  return image;
}

// The cells of the menu sprite (30 x 30, ten to a row) and what each one shows.
std::vector<CellRow> MenuCells(Look look) {
  const std::pair<int, Glyph> cells[] = {
      {0, Check},     {1, Moon},      {2, Dot},      {3, Dot},    {6, Clock},   {8, Gear},
      {9, Person},    {10, Question}, {13, Close},   {14, Plus},  {15, Bubble}, {16, Envelope},
      {17, Document}, {18, Card},     {26, Lines},   {27, Inbox}, {28, Folder}, {35, Door},
      {36, Grid},     {39, Monitor},  {40, Monitor}, {45, Info},
  };
  std::vector<CellRow> rows;
  for (const auto& [n, glyph] : cells) {
    Tone tone = Tone::Accent;
    if (n == 1) tone = Tone::Warning;
    if (n == 2) tone = Tone::Success;
    if (n == 3) tone = Tone::Muted;
    rows.push_back({n % 10, n / 10, glyph, 1, look, tone});
  }
  // The friend dialogs' 16 x 16 status icons at (32, 48) (a notice) and (64, 48) (done),
  // in cells 11, 12, 21 and 22, which no menu shows: no other picture's pixel is under them.
  rows.push_back({2, 0, Exclamation, 1, Look::Badge, Tone::Warning, false, 16, 16, 48});
  rows.push_back({4, 0, Check, 1, Look::Badge, Tone::Success, false, 16, 16, 48});
  return rows;
}

// The pictures of the system emoticon set (kivtpl/emoticon.ini names them): the full size
// stands in the message text beside 12-pixel characters, so it is no taller than two lines of
// them; the small one fills the picker's cells. The set spans more than one page of the picker,
// and every sixth face from the ninth on is animated.
std::vector<SkinImage> Emoticons() {
  std::vector<SkinImage> faces;
  for (int face = 1; face <= kSystemEmoticonFaces; ++face) {
    const bool animated = IsAnimatedEmoticon(face);
    const QString name = QStringLiteral("e%1.%2")
                             .arg(face, 2, 10, QLatin1Char('0'))
                             .arg(animated ? QStringLiteral("gif") : QStringLiteral("png"));
    for (const auto& [folder, size] : {std::pair{"emoticons/", 24}, {"emoticons/small/", 20}}) {
      faces.push_back(Drawn(qPrintable(QLatin1String(folder) + name), Store::LooseProgram, size,
                            size, PaintEmoticon, animated ? 4 : 1));
    }
  }
  return faces;
}

// The built-in avatar pictures: "header/001.jpg" onwards, 100 x 100, the chooser's first and
// the visitors' after them.
std::vector<SkinImage> Avatars() {
  std::vector<SkinImage> pictures;
  for (int n = 1; n <= kChooserAvatars + kVisitorAvatars; ++n) {
    const QString path = QStringLiteral("header/%1.jpg").arg(n, 3, 10, QLatin1Char('0'));
    pictures.push_back(Drawn(qPrintable(path), Store::LooseProgram, 100, 100, PaintAvatar));
  }
  return pictures;
}

// The weather tip's pictures: for every weather code and the unknown one, 48 x 48 and a
// 32 x 32 "_small" one in each colour folder the tip picks by the skin, and the main window's
// 48 x 48 icon in skin/weather itself.
std::vector<SkinImage> WeatherPictures() {
  std::vector<QString> names = {QStringLiteral("d00")};
  for (int code = 0; code <= 31; ++code)
    names.push_back(QStringLiteral("d%1").arg(code));
  names.push_back(QStringLiteral("d53"));
  std::vector<SkinImage> pictures;
  for (const QString& name : names) {
    pictures.push_back(Drawn(qPrintable(QStringLiteral("weather/%1.png").arg(name)),
                             Store::LooseProgram, 48, 48, PaintWeather));
    for (const char* folder : {"default", "green", "pink", "purple"}) {
      const QString base = QStringLiteral("weather/%1/%2").arg(QLatin1String(folder), name);
      pictures.push_back(Drawn(qPrintable(base + QStringLiteral(".png")), Store::LooseProgram, 48,
                               48, PaintWeather));
      pictures.push_back(Drawn(qPrintable(base + QStringLiteral("_small.png")), Store::LooseProgram,
                               32, 32, PaintWeather));
    }
  }
  return pictures;
}

std::vector<SkinImage> BuildTable() {
  const Store pack = Store::Pack;
  const Store loose = Store::LooseProgram;
  std::vector<SkinImage> table = {
      // Dialog frames and backgrounds.
      Drawn("kiv_msgbox_form.gif", pack, 490, 310, PaintDialogForm),
      Drawn("weathertip.gif", pack, 291, 205, PaintWeatherTipForm),
      // The new-feature slides and the account-binding guide.
      Strip("kiv_nfshow_close.png", 20, 20, 4, L::CaptionClose, Close),
      Cells("kiv_nfshow_prenext.png", pack, 33, 58, 264, 58,
            {{0, 0, ArrowLeft, 4, L::Disc}, {4, 0, ArrowRight, 4, L::Disc}}),
      Cells("other/kiv_nfshow_tiyan.png", loose, 180, 46, 360, 46, {{0, 0, Check, 2, L::Primary}}),
      Drawn("other/kiv_nfshow_bk1.jpg", loose, 700, 480, PaintFeatureSlide),
      Drawn("other/kiv_nfshow_bk2.jpg", loose, 700, 480, PaintFeatureSlide),
      Drawn("other/kiv_nfshow_bk3.jpg", loose, 700, 480, PaintFeatureSlide),
      Drawn("other/account_bind.jpg", loose, 700, 480, PaintBindGuide),
      Drawn("version.gif", pack, 400, 245, PaintAboutForm),
      Drawn("kiv_login.png", pack, 309, 587, PaintLoginForm),
      Drawn("kiv_msgboxex_form.png", pack, 800, 510, PaintMessageBoxForm),
      // The bulletin windows: the viewer's and the editor's backgrounds, their caption buttons
      // (minimise, close), the new-bulletin button, the list tabs, the viewer's icon buttons
      // (the last one exports), the editor's receiver picker and its cancel button.
      Drawn("V4_3_2_08.png", pack, 802, 603, PaintDialogForm),
      Drawn("V4_3_2_15.png", pack, 680, 515, PaintDialogForm),
      Cells("V4_3_2_16.png", pack, 34, 34, 102, 68,
            {{0, 0, Minimise, 3, L::Caption}, {0, 1, Close, 3, L::CaptionClose}}),
      Cells("V4_3_2_03.png", pack, 200, 50, 400, 100,
            {{0, 0, Pencil, 2, L::Primary}, {0, 1, Pencil, 2, L::Primary}}),
      Strip("V4_3_2_10.png", 81, 26, 4, L::Tab),
      Cells(
          "V4_3_2_06.png", pack, 63, 24, 126, 72,
          {{0, 0, Document, 2, L::Push}, {0, 1, Envelope, 2, L::Push}, {0, 2, Folder, 2, L::Push}}),
      Strip("V4_3_2_07.png", 30, 30, 2, L::BarButton, Person),
      Strip("V4_3_2_17.png", 98, 34, 2, L::Push),
      // Message manager: background, tool buttons (导出, 导入, 会话, 刷新 with white text on
      // the accent band), page buttons (first, previous, next, last; the conversation window's
      // history pane uses them too), 查找 and 重置.
      Drawn("kiv_msgrecord.gif", pack, 872, 580, PaintMessageManagerForm),
      Cells("kiv_msgrd_btnset.png", pack, 74, 37, 296, 148,
            {{0, 0, None, 4, L::HoverBox},
             {0, 1, None, 4, L::HoverBox},
             {0, 2, None, 4, L::HoverBox},
             {0, 3, None, 4, L::HoverBox}}),
      Cells("kiv_chatrd_btnset.png", pack, 21, 21, 84, 84,
            {{0, 0, DoubleLeft, 4, L::BarButton},
             {0, 1, ArrowLeft, 4, L::BarButton},
             {0, 2, ArrowRight, 4, L::BarButton},
             {0, 3, DoubleRight, 4, L::BarButton}}),
      Strip("kiv_msgrd_btn1.gif", 74, 24, 4, L::Push),
      Strip("kiv_msgrd_btn2.gif", 54, 24, 4, L::Push),
      Drawn("newmailtip_form.png", pack, 310, 130, PaintTipForm),
      // The new-mail tip's close button on the form's light top band.
      Cells("newmailtip_close.png", pack, 40, 36, 120, 36, {{0, 0, Close, 3, L::BarButton}}),
      // Text buttons.
      Strip("V4_4_Btn_3.png", 74, 27, 4, L::Push),
      // The friend request's accept button: three states, a drop part at its right end.
      Drawn("btn_friend.png", pack, 420, 27, PaintSplitButton),
      Strip("V4_4_Btn_2.png", 70, 25, 4, L::Secondary),
      Strip("head_btn2.png", 60, 26, 4, L::Secondary),
      // The arrow between the two sides of the contact picker (its add button, four states)
      // and of the customer-service transfer dialog (the first state as a picture).
      Strip("usersel_add.png", 19, 34, 4, L::Glyph, ArrowRight),
      Strip("kiv_btn_tab.png", 90, 28, 3, L::Tab),
      // The close marks of a chat window's file, history and voice tabs: the window shows the
      // last two frames (normal, hover); the first two are the same.
      Cells("closetab2.png", pack, 14, 14, 56, 14,
            {{0, 0, Close, 2, L::Glyph, Tone::Muted}, {2, 0, Close, 2, L::Glyph, Tone::Muted}}),
      // The message box window's page tabs (normal, shown) and its action buttons.
      Strip("msgbox_btn1.gif", 89, 36, 2, L::Tab),
      Strip("msgbox_btn2.png", 82, 29, 4, L::Push),
      Strip("V4_4_LoginBtn2.png", 263, 40, 4, L::Primary),
      // Caption buttons: 40 x 40 (minimise; restore, then maximise from x 120; close) and the
      // 30 x 30 buttons of the login and main windows (skin, settings, minimise, close).
      Cells("V4_4_Btn_1.png", pack, 40, 40, 240, 120,
            {{0, 0, Minimise, 3, L::Caption},
             {0, 1, Restore, 3, L::Caption},
             {3, 1, Maximise, 3, L::Caption},
             {0, 2, Close, 3, L::CaptionClose}}),
      Cells("V4_4_Btn_4.png", pack, 30, 30, 120, 120,
            {{0, 0, Skin, 4, L::Caption},
             {0, 1, Gear, 4, L::Caption},
             {0, 2, Minimise, 4, L::Caption},
             {0, 3, Close, 4, L::CaptionClose}}),
      // Check boxes and radio buttons: four states unchecked, then four checked.
      Strip("kiv_btn_check.png", 16, 16, 8, L::Check),
      Strip("kiv_btn_radio.png", 16, 16, 8, L::Radio),
      // The vote windows: the start button, the cast (row 0) and submit (row 1) buttons and the
      // comment send button. Their list tabs are the bulletin viewer's (V4_3_2_10.png, cut at
      // 80 x 25 from its 81-pixel frames), and the participants and delete-option button the
      // bulletin editor's receiver picker (V4_3_2_07.png): one file, one picture.
      Strip("V4_3_2_09.png", 125, 30, 3, L::Primary),
      Cells("V4_4_vote1.png", pack, 98, 33, 196, 66,
            {{0, 0, None, 2, L::Primary}, {0, 1, None, 2, L::Primary}}),
      Strip("V4_3_2_05.png", 74, 35, 3, L::Push),
      // The data line's receive-folder picture and its file (row 0) and picture choosers.
      Strip("dataline_pic0.png", 25, 25, 1, L::Glyph, Folder),
      Cells("dataline_pic1.png", pack, 35, 35, 105, 70,
            {{0, 0, Document, 3, L::BarButton}, {0, 1, Picture, 3, L::BarButton}}),
      // The previous and next arrows of the add-emoticon dialog: 15 x 15, four states a row.
      Cells("btn_arrow.png", pack, 15, 15, 60, 30,
            {{0, 0, ArrowLeft, 4, L::Glyph}, {0, 1, ArrowRight, 4, L::Glyph}}),
      // The drawing editor: 打开 and 保存 (captions drawn by the elements); zoom in, zoom out,
      // undo and redo; the tools move, pen, arrow, rectangle, ellipse and text; the 20 colour
      // swatches (plain, chosen); the five pen widths; the separator of its tool row.
      Cells("GraffitiEdit_pic1.png", pack, 74, 27, 296, 54,
            {{0, 0, None, 4, L::Push}, {0, 1, None, 4, L::Push}}),
      Cells("GraffitiEdit_pic2.png", pack, 23, 22, 92, 88,
            {{0, 0, Plus, 4, L::BarButton},
             {0, 1, Minimise, 4, L::BarButton},
             {0, 2, ArrowLeft, 4, L::BarButton},
             {0, 3, ArrowRight, 4, L::BarButton}}),
      Cells("GraffitiEdit_pic3.png", pack, 29, 29, 116, 174,
            {{0, 0, Restore, 4, L::BarButton},
             {0, 1, Pencil, 4, L::BarButton},
             {0, 2, ArrowRight, 4, L::BarButton},
             {0, 3, Maximise, 4, L::BarButton},
             {0, 4, Dot, 4, L::BarButton},
             {0, 5, Lines, 4, L::BarButton}}),
      Drawn("GraffitiEdit_pic4.gif", pack, 32, 320, PaintColourSwatches),
      Drawn("GraffitiEdit_pic5.png", pack, 76, 95, PaintPenWidths),
      Drawn("GraffitiEdit_pic6.png", pack, 1, 22, PaintHairline),
      Strip("V4_4_LoginBtn5.png", 84, 22, 8, L::Chip),
      // Drop buttons of combos and date pickers.
      Strip("V4_4_Arror_1.png", 23, 25, 4, L::Field, ArrowDown),
      Strip("V4_4_Arror_2.png", 30, 38, 4, L::Field, ArrowDown),
      Strip("V4_4_Arror_3.png", 30, 30, 4, L::Field, ArrowDown),
      Strip("btn_datetime.png", 23, 25, 4, L::Field, Calendar),
      Strip("btn_datetime17.png", 17, 17, 4, L::Field, Calendar),
      // Month calendar: day cells, and the arrows of its title band (previous month,
      // previous year, next year, next month).
      Strip("timectrl_btn.png", 17, 17, 4, L::DayCell),
      Cells("kiv_datemonth_btnset.png", pack, 21, 21, 63, 84,
            {{0, 0, ArrowLeft, 3, L::Caption},
             {0, 1, DoubleLeft, 3, L::Caption},
             {0, 2, DoubleRight, 3, L::Caption},
             {0, 3, ArrowRight, 3, L::Caption}}),
      // Lists.
      Drawn("kiv_scrollbar.gif", pack, 144, 48, PaintScrollBar),
      Drawn("headctrl.gif", pack, 2, 22, PaintHeaderBand),
      Cells("kiv_cobdel.png", pack, 9, 7, 18, 7, {{0, 0, Close, 2, L::Glyph, Tone::Muted}}),
      // The picture tool bar over a picture of a message view (face, and its four buttons in
      // rows: add to the emoticons, save as, full size, draw on it; four states each), and the
      // full-size viewer's previous and next buttons.
      Drawn("kiv_richtoolbar.png", pack, 107, 29, PaintToolbarBand),
      Cells("btn_richtoolbar.png", pack, 25, 25, 100, 100,
            {{0, 0, Plus, 4, L::BarButton},
             {0, 1, ArrowDown, 4, L::BarButton},
             {0, 2, Search, 4, L::BarButton},
             {0, 3, Note, 4, L::BarButton}}),
      Strip("kiv_btn_pre.png", 61, 61, 4, L::Disc, ArrowLeft),
      Strip("kiv_btn_next.png", 61, 61, 4, L::Disc, ArrowRight),
      Drawn("process.png", pack, 200, 14, PaintProgress),
      Drawn("kiv_pwd_strength.gif", pack, 2140, 30, PaintPasswordStrength),
      // Contact lists: the avatar rings (normal, hot, selected), the tree arrows and the
      // member-level marks (administrator, master) of small and large rows.
      Drawn("list_circle.png", pack, 120, 40, PaintListRing),
      Drawn("list_circle_big.png", pack, 159, 53, PaintListRing),
      GlyphIcon("expanded2.ico", pack, ArrowDown),
      GlyphIcon("unexpanded2.ico", pack, ArrowRight),
      // The notes window: the arrows of its groups and its add button (four frames in each of
      // two rows).
      GlyphIcon("exu4.ico", pack, ArrowDown),
      GlyphIcon("ex4.ico", pack, ArrowRight),
      Cells("app_btn1.png", pack, 80, 25, 320, 50,
            {{0, 0, None, 4, L::Push}, {0, 1, None, 4, L::Push}}),
      Cells(
          "userlistico_18.png", pack, 16, 18, 32, 18,
          {{0, 0, Person, 1, L::Badge, Tone::Accent}, {1, 0, Person, 1, L::Badge, Tone::Warning}}),
      Cells(
          "userlistico_22.png", pack, 20, 22, 40, 22,
          {{0, 0, Person, 1, L::Badge, Tone::Accent}, {1, 0, Person, 1, L::Badge, Tone::Warning}}),
      // The conversation window's participants (top-level rows, 14 x 15 cells, sixteen frames).
      Cells(
          "userlistico_15.png", pack, 14, 15, 224, 15,
          {{0, 0, Person, 1, L::Badge, Tone::Accent}, {1, 0, Person, 1, L::Badge, Tone::Warning}}),
      // Login window.
      Cells("V4_4_LoginBtn1.png", pack, 258, 40, 516, 80,
            {{0, 0, Person, 2, L::FieldFrame}, {0, 1, Lock, 2, L::FieldFrame}}),
      Cells("V4_4_LoginBtn4.png", pack, 37, 37, 222, 37,
            {{0, 0, None, 3, L::Status, Tone::Success}, {3, 0, None, 3, L::Status, Tone::Warning}}),
      Drawn("V4_4_CircleBack_1.png", pack, 160, 160, PaintAvatarRing),
      Drawn("V4_4_CircleBack_2.png", pack, 110, 110, PaintAvatarRing),
      Drawn("V4_4_CircleBack_3.png", pack, 102, 102, PaintCardRing),
      Drawn("V4_4_LoginScroll.gif", pack, 80, 80, PaintSpinner, 12),
      Drawn("vantorix_text.png", pack, 150, 30, PaintWordmark),
      Drawn("calventa_text.png", pack, 150, 30, PaintWordmark),
      // Dialogs around the login.
      Drawn("V4_4_Line_1.gif", pack, 420, 1, PaintHairline),
      Cells("V4_4_Ico_1.png", pack, 50, 50, 100, 50,
            {{0, 0, Monitor, 1, L::Glyph}, {1, 0, Phone, 1, L::Glyph}}),
      Cells("appcenter_btn.png", pack, 60, 90, 360, 540,
            {{0, 0, Book, 6, L::Launcher},
             {0, 1, Bookmark, 6, L::Launcher},
             {0, 2, Note, 6, L::Launcher},
             {0, 3, Chart, 6, L::Launcher},
             {0, 4, Megaphone, 6, L::Launcher},
             {0, 5, Cable, 6, L::Launcher}}),
      // Main window: background, tabs, the header's and the bottom bar's buttons, the search
      // band's buttons, the presence button, the signature area and the sub-tab buttons.
      // Conversation window: background, caption buttons (35 x 35: minimise; restore, then
      // maximise from x 105; close), the bottom buttons (close, send, send-key arrow), the
      // input toolbar and font bar (25 high; the history button 105 x 25 at y 300), the top
      // toolbar on the title band (voice, video, remote assistance, group settings,
      // participants, add-to, vote, transfer visitor; the add-friend button, 85 x 30 with its
      // label beside the plus, at y 80 and block tips, 35 x 30, at y 360, on pixels of their
      // own), the panel's expand bar (collapsed,
      // then expanded from x 24) and the ring behind the conversation's picture.
      Drawn("V4_4_chatBack.png", pack, 709, 556, PaintChatForm),
      Cells("V4_4_Btn1.png", pack, 35, 35, 210, 140,
            {{0, 1, Minimise, 3, L::Caption},
             {0, 2, Restore, 3, L::Caption},
             {3, 2, Maximise, 3, L::Caption},
             {0, 3, Close, 3, L::CaptionClose}}),
      Cells("V4_4_Btn4.png", pack, 78, 30, 234, 90,
            {{0, 0, None, 3, L::Push},
             {0, 1, None, 3, L::Primary},
             {0, 2, ArrowDown, 3, L::Primary, Tone::Accent, false, 23}}),
      // The buttons below the feed's publish input (also the my-reply editor's emoticon
      // button), each normal and hot: emoticons, pictures, mention a colleague, then the
      // publish button, 40 wide from x 144.
      Cells("colp_edit_btn.gif", pack, 24, 23, 224, 23,
            {{0, 0, Smiley, 2, L::BarButton},
             {2, 0, Picture, 2, L::BarButton},
             {4, 0, Person, 2, L::BarButton},
             {0, 0, None, 2, L::Primary, Tone::Accent, false, 40, 0, -1, 144}}),
      // The previous and next arrows of the publish window's picture strip, four states each.
      Cells("colp_pn_btn.gif", pack, 15, 15, 120, 15,
            {{0, 0, ArrowLeft, 4, L::Glyph}, {4, 0, ArrowRight, 4, L::Glyph}}),
      // The remove mark of a picture in the publish window's strip: normal and hover.
      Strip("closetab.png", 13, 13, 2, L::Glyph, Close),
      // The input toolbar and the font bar: font, clear screen, emoticons, shake, picture,
      // screen capture, file, leave, bold, italic, underline, font colour; each picture shows
      // what its button does.
      Cells("V4_4_Btn3.png", pack, 25, 25, 420, 350,
            {{0, 0, Letters, 4, L::BarButton},
             {0, 1, Eraser, 4, L::BarButton},
             {0, 2, Smiley, 4, L::BarButton},
             {0, 3, Shake, 4, L::BarButton},
             {0, 4, Picture, 4, L::BarButton, Tone::Accent, false, 30},
             {0, 5, Capture, 4, L::BarButton, Tone::Accent, false, 40},
             {0, 6, Folder, 4, L::BarButton, Tone::Accent, false, 40},
             {0, 7, Door, 4, L::BarButton},
             {0, 8, Bold, 4, L::BarButton},
             {0, 9, Italic, 4, L::BarButton},
             {0, 10, Underline, 4, L::BarButton, Tone::Accent, false, 0, 22},
             {0, 11, LetterColour, 4, L::BarButton},
             {0, 12, ArrowDown, 3, L::Push, Tone::Accent, false, 105},
             // The broadcast window's font button.
             {0, 13, Letters, 4, L::BarButton}}),
      Cells("V4_4_Btn2.png", pack, 50, 40, 270, 390,
            {{0, 0, Monitor, 4, L::Caption},
             {0, 1, Phone, 4, L::Caption},
             {0, 2, Plus, 3, L::CaptionLabel, Tone::Accent, false, 85, 30},
             {0, 3, Cable, 4, L::Caption},
             {0, 4, Gear, 4, L::Caption},
             {0, 5, Person, 4, L::Caption, Tone::Accent, false, 45},
             {0, 6, Plus, 3, L::Caption, Tone::Accent, false, 90},
             {0, 7, Chart, 4, L::Caption, Tone::Accent, false, 45},
             {0, 8, ArrowRight, 4, L::Caption, Tone::Accent, false, 45},
             {0, 9, Block, 3, L::Caption, Tone::Accent, false, 35, 30}}),
      Cells("kiv_btn_expand.png", pack, 12, 135, 48, 135,
            {{0, 0, ArrowLeft, 2, L::BarButton}, {2, 0, ArrowRight, 2, L::BarButton}}),
      Drawn("V4_4_CircleBack_4.png", pack, 110, 110, PaintChatPictureRing),
      Drawn("kiv_main_form.png", pack, 329, 687, PaintMainForm),
      Cells("kiv_main_tab.png", pack, 80, 36, 240, 180,
            {{0, 0, Person, 3, L::GlyphTab},
             {0, 1, Grid, 3, L::GlyphTab},
             {0, 2, Lines, 3, L::GlyphTab},
             {0, 3, Note, 3, L::GlyphTab},
             {0, 4, Clock, 3, L::GlyphTab}}),
      Strip("btn_child_arrow.png", 16, 36, 3, L::Field, ArrowDown),
      Cells("kiv_main_btnset1.png", pack, 35, 25, 105, 100,
            {{0, 0, Search, 1, L::Field, Tone::Muted, false, 27},
             {0, 1, Close, 3, L::Field, Tone::Accent, false, 21},
             {0, 2, Bubble, 3, L::Field, Tone::Accent, false, 35},
             {0, 3, ArrowDown, 3, L::Field, Tone::Accent, false, 21}}),
      Cells("kiv_main_btnset2.png", pack, 38, 38, 114, 152,
            {{0, 0, Lines, 3, L::BarButton},
             {0, 1, Gear, 3, L::BarButton},
             {0, 2, Document, 3, L::BarButton},
             {0, 3, Search, 3, L::BarButton}}),
      // The message-box button (row 0) takes its marked frames while messages wait.
      Cells("kiv_main_btnset3.png", pack, 25, 25, 150, 100,
            {{.glyph = Inbox, .frames = 6, .look = L::Caption, .marked = true},
             {0, 1, Envelope, 3, L::Caption},
             {0, 2, Envelope, 3, L::Caption},
             {0, 3, Question, 3, L::Caption}}),
      Strip("kiv_main_btnset4.png", 22, 23, 3, L::Field, Lines),
      Strip("kiv_main_btnset5.png", 45, 45, 3, L::BarButton, Grid),
      Cells("kiv_btn_loginstatus.png", pack, 24, 24, 216, 24,
            {{0, 0, None, 3, L::Status, Tone::Success},
             {3, 0, None, 3, L::Status, Tone::Warning},
             {6, 0, None, 3, L::Status, Tone::Muted}}),
      Strip("kiv_btn_sign.png", 100, 21, 2, L::HoverBox),
      Strip("btn_groupset.png", 71, 34, 3, L::Tab),
      Cells("btn_groupset_create.png", pack, 70, 25, 210, 100,
            {{0, 0, None, 3, L::Push},
             {0, 1, Gear, 3, L::Field, Tone::Accent, false, 25},
             {0, 2, Plus, 3, L::Field, Tone::Accent, false, 25},
             {0, 3, None, 3, L::Push}}),
      // Find dialog: the page arrows (previous, then next at y 19), the search button, the
      // kind tabs (normal, chosen), the result buttons (join; add friend at y 21; send a
      // message, 32 wide, at y 42), the avatar frame (normal at x 0, hovered at x 100) and
      // the public-group picture.
      Cells("search_btn1.gif", pack, 30, 19, 120, 38,
            {{0, 0, ArrowLeft, 4, L::Field}, {0, 1, ArrowRight, 4, L::Field}}),
      Strip("search_btn2.gif", 80, 34, 4, L::Primary),
      Strip("search_btn4.gif", 190, 50, 2, L::Tab),
      Cells("search_btn5.gif", pack, 60, 21, 240, 63,
            {{0, 0, None, 4, L::Push},
             {0, 1, Plus, 4, L::Field},
             {0, 2, Bubble, 4, L::Field, Tone::Accent, false, 32}}),
      Drawn("V4_4_CircleBack_6.png", pack, 150, 50, PaintListRing),
      Cells("other/publicgroup2.jpg", loose, 50, 50, 50, 50,
            {{0, 0, Grid, 1, L::TrayBadge, Tone::Success}}),
      // Public-group dialogs: the data window's modify button (white text on the accent).
      Strip("groupmanager_btn.png", 60, 22, 4, L::Primary),
      // Loose pictures of the program folder.
      Cells("kiv_msgbox.png", loose, 44, 44, 220, 44,
            {{0, 0, Info, 1, L::Badge},
             {1, 0, Question, 1, L::Badge},
             {2, 0, Exclamation, 1, L::Badge, Tone::Warning},
             {3, 0, Check, 1, L::Badge, Tone::Success},
             {4, 0, Info, 1, L::Badge, Tone::Muted}}),
      Cells("kiv_menu.png", loose, 30, 30, 300, 150, MenuCells(L::MenuIcon)),
      Cells("kiv_graymenu.png", loose, 30, 30, 300, 150, MenuCells(L::MenuIconGray)),
      Drawn("other/logo.gif", loose, 36, 36, PaintLogo),
      // A location message whose map could not be fetched (offline) shows this in its place.
      Drawn("other/map_unavailable.png", loose, 240, 150, PaintMapUnavailable),
      // The spinner of the history export and import pop-up.
      Drawn("msr_porcess.gif", loose, 16, 16, PaintSpinner, 12),
      Cells("other/code_hint.png", loose, 24, 24, 48, 24,
            {{0, 0, Check, 1, L::Badge, Tone::Success},
             {1, 0, Exclamation, 1, L::Badge, Tone::Warning}}),
      Cells("other/code_fail.gif", loose, 80, 80, 80, 80,
            {{0, 0, Close, 1, L::Badge, Tone::Muted}}),
      // The public-group picture of the group windows and the verification list, and the
      // group-created prompt's window icon.
      Cells("other/publicgroup.jpg", loose, 75, 75, 75, 75, {{0, 0, Bubble, 1, L::TrayBadge}}),
      // The picture of a conversation of several people.
      Cells("other/customgroup.jpg", loose, 75, 75, 75, 75,
            {{0, 0, Person, 1, L::TrayBadge, Tone::Success}}),
      Cells("other/broadcast.jpg", loose, 75, 75, 75, 75,
            {{0, 0, Megaphone, 1, L::TrayBadge, Tone::Warning}}),
      Cells("other/check.jpg", loose, 32, 32, 32, 32,
            {{0, 0, Check, 1, L::TrayBadge, Tone::Success}}),
      // The round pictures of the recent rows that are not a person (a public group, a
      // conversation of several, broadcasts, system messages, verification) and the unread
      // count's pill (3 slices: 10-pixel caps, a 1-pixel middle).
      Cells("other/publicgroup.png", loose, 53, 53, 53, 53,
            {{0, 0, Grid, 1, L::Badge, Tone::Success}}),
      Cells("other/customgroup.png", loose, 53, 53, 53, 53, {{0, 0, Bubble, 1, L::Badge}}),
      Cells("other/broadcast.png", loose, 53, 53, 53, 53,
            {{0, 0, Megaphone, 1, L::Badge, Tone::Warning}}),
      Cells("other/systemmsg.png", loose, 53, 53, 53, 53, {{0, 0, Info, 1, L::Badge}}),
      Cells("other/check.png", loose, 53, 53, 53, 53, {{0, 0, Check, 1, L::Badge, Tone::Success}}),
      Drawn("other/numback.png", loose, 21, 18, PaintCountPill),
      // The hover card of a visitor: the sex beside a WeChat name, the remark's edit button
      // (normal and hovered), the pin after an address.
      Cells("other/boy.png", loose, 20, 20, 20, 20, {{0, 0, Male, 1, L::Badge, Tone::Boy}}),
      Cells("other/girl.png", loose, 20, 20, 20, 20, {{0, 0, Female, 1, L::Badge, Tone::Girl}}),
      Cells("other/unknow.png", loose, 20, 20, 20, 20,
            {{0, 0, Question, 1, L::Badge, Tone::Muted}}),
      Cells("other/edit.png", loose, 16, 16, 32, 16, {{0, 0, Pencil, 2, L::Field}}),
      // The delete button of an own quick reply (the edit button is the first frame above).
      Cells("other/delete.png", loose, 16, 16, 16, 16, {{0, 0, Close, 1, L::Glyph, Tone::Danger}}),
      Cells("other/visitor_location.png", loose, 15, 18, 15, 18,
            {{0, 0, Pin, 1, L::Glyph, Tone::Danger}}),
      // The message view's placeholders, its loading animation and the history pictures.
      Drawn("downpic.gif", loose, 80, 60, PaintPicturePlaceholder, 4),
      Drawn("null.gif", loose, 80, 60, PaintPicturePlaceholder),
      Drawn("loader.gif", loose, 18, 18, PaintSpinner, 12),
      // The clip items' icons, the file items' start/stop button (two states side by side, in
      // each skin's folder) and the file card's icon when the desktop theme has none.
      Cells("playaudio.png", loose, 18, 18, 18, 18, {{0, 0, ArrowRight, 1, L::Badge}}),
      Cells("failaudio.png", loose, 18, 18, 18, 18,
            {{0, 0, Exclamation, 1, L::Badge, Tone::Danger}}),
      Cells("playvideo.png", loose, 18, 18, 18, 18,
            {{0, 0, ArrowRight, 1, L::Badge, Tone::Success}}),
      Cells("failvideo.png", loose, 18, 18, 18, 18,
            {{0, 0, Exclamation, 1, L::Badge, Tone::Danger}}),
      Cells("ole_process.png", Store::LooseSkin, 17, 17, 34, 17,
            {{0, 0, ArrowDown, 1, L::Badge}, {1, 0, Close, 1, L::Badge, Tone::Muted}}),
      Cells("fileicon.png", loose, 32, 32, 32, 32, {{0, 0, Document, 1, L::TrayBadge}}),
      // A skin's preview in the skin chooser: normal and highlighted.
      Cells("view.gif", Store::LooseSkin, 64, 65, 128, 65, {{0, 0, Skin, 2, L::Primary}}),
      // The new-mail tip's icon; the offer pop-up's pictures of a voice invitation (x 0) and
      // of remote assistance (x 96).
      Cells("other/newmailtip_ico.png", loose, 32, 32, 32, 32, {{0, 0, Envelope, 1, L::TrayBadge}}),
      Cells("kiv_ico.png", loose, 48, 48, 144, 48,
            {{0, 0, Phone, 1, L::TrayBadge}, {2, 0, Monitor, 1, L::TrayBadge}}),
      // Remote assistance: the conversation panel's animations of each state (154 x 142), the
      // remote-desktop surface's waiting animation (shown in 250 x 200), its floating tool bar
      // (178 x 36) and the tool bar's buttons: lock, full screen and mode (27 x 27, rows 0, 27
      // and 54), hang up (57 x 27 at y 81), four states each.
      Drawn("request_remote_assist.gif", loose, 154, 142, PaintAssistScene, 8),
      Drawn("invite_remote_assist.gif", loose, 154, 142, PaintAssistScene, 8),
      Drawn("controler_remote_assisting.gif", loose, 154, 142, PaintAssistScene, 8),
      Drawn("controlled_remote_assisting.gif", loose, 154, 142, PaintAssistScene, 8),
      Drawn("remote_assist_connecting.gif", loose, 250, 200, PaintAssistScene, 8),
      Drawn("remote_toolkit.png", loose, 178, 36, PaintToolbarBand),
      Cells("remote_assist_toolkit_btn.png", pack, 27, 27, 228, 108,
            {{0, 0, Lock, 4, L::Disc},
             {0, 1, Maximise, 4, L::Disc},
             {0, 2, Monitor, 4, L::Disc},
             {0, 0, Phone, 4, L::Badge, Tone::Danger, false, 57, 27, 81}}),
      Drawn("historytext.png", loose, 200, 22, PaintHistoryBand),
      Drawn("historymore.png", loose, 120, 22, PaintHistoryBand),
      Drawn("historyall.png", loose, 140, 22, PaintHistoryBand),
      // The icon pack: tray icons and window icons.
      Icon("kiv_traypersonal.ico", Person, Tone::Accent),
      Icon("kiv_msgbox.ico", Bubble, Tone::Accent),
      // The message manager's card of a file that is no longer on disk.
      Icon("filedel.ico", Document, Tone::Danger, false, {32}),
      Icon("status_trayonline.ico", Bubble, Tone::Accent),
      Icon("status_trayleave.ico", Bubble, Tone::Accent, true),
      Icon("status_trayoffline.ico", Bubble, Tone::Muted),
      Icon("tray_boy.ico", Person, Tone::Boy),
      Icon("tray_boyleave.ico", Person, Tone::Boy, true),
      Icon("tray_girl.ico", Person, Tone::Girl),
      Icon("tray_girlleave.ico", Person, Tone::Girl, true),
      Icon("kiv_traynull.ico", None, Tone::Clear),
      Icon("kiv_offmessage.ico", Envelope, Tone::Warning),
      Icon("friend_check.ico", Person, Tone::Success),
      Icon("group_check.ico", Grid, Tone::Success),
      Icon("tray_phone.ico", Phone, Tone::Accent),
      Icon("status_leave.ico", Clock, Tone::Warning),
      // The sort arrows of the report lists' headers: ascending points up, descending down.
      GlyphIcon("asc.ico", Store::IconPack, ArrowUp, Tone::Accent),
      GlyphIcon("desc.ico", Store::IconPack, ArrowDown, Tone::Accent),
      // The open and closed group marks again, for the trees that read them from the icon pack
      // (the quick replies, the pickers, the order dialogs).
      GlyphIcon("expanded2.ico", Store::IconPack, ArrowDown),
      GlyphIcon("unexpanded2.ico", Store::IconPack, ArrowRight),
  };
  for (SkinImage& face : Emoticons())
    table.push_back(std::move(face));
  for (SkinImage& picture : Avatars())
    table.push_back(std::move(picture));
  for (SkinImage& picture : WeatherPictures())
    table.push_back(std::move(picture));
  return table;
}

}  // namespace

const std::vector<SkinImage>& SkinImages() {
  static const std::vector<SkinImage> table = BuildTable();
  return table;
}
