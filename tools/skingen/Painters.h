#pragma once
// The painters of the skin table. PaintCells draws every state strip and icon grid from the
// table's rows; the others draw the few pictures that are not made of cells.

#include "SkinImage.h"

void PaintCells(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// Three states of a filled button whose rightmost 15 pixels are a drop part with an arrow.
void PaintSplitButton(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The standard dialog frame: an accent title band kDialogTitleBand high (the close button's
// height), a white body and a one-pixel frame.
inline constexpr int kDialogTitleBand = 40;
void PaintDialogForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The message box's tray pop-up: a tinted title band, white below it, a one-pixel frame; row
// 128 (stretched over a taller pop-up) and row 129 (its last line) keep the frame's sides.
void PaintTipForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// A new-feature slide named by its number ("other/kiv_nfshow_bk2.jpg" is slide 2): a sky of its
// own hue with the slide's number, under the slide show's buttons.
void PaintFeatureSlide(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The account-binding guide's picture with its bind-now button drawn at (198, 362), 300 x 40.
void PaintBindGuide(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The weather tip's background: a pale sky band under the date line, a white body.
void PaintWeatherTipForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// A weather picture named by its code ("weather/…/d7.png" is code 7, "d00" the unknown one):
// sun, cloud, rain, snow, fog or dust, drawn to the picture's size.
void PaintWeather(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The about box background: the dialog frame with a large product mark.
void PaintAboutForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The login window background: the accent band over the top kLoginBandHeight rows, white
// below.
inline constexpr int kLoginBandHeight = 292;
void PaintLoginForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The main window background: header, search band, tab rows, panes and bottom bar as bands
// across the whole width.
void PaintMainForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
void PaintChatForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The message box window's background: two panels of 320 columns at 0 and 480.
void PaintMessageBoxForm(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
void PaintMessageManagerForm(QPainter& p, const SkinImage& image, const Palette& palette,
                             int frame);
// The 9 x 3 cell scroll-bar sprite.
void PaintScrollBar(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// A report-list header background column.
void PaintHeaderBand(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// Progress bar: track frame and fill frame with rounded caps.
void PaintProgress(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The password strength meter: ten frames of width / 10 side by side, three bars each; frame 0
// none lit, frames 1-3 the first bar (weak), 4-6 two bars (fair), 7-9 all three (strong).
void PaintPasswordStrength(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The unread count's pill: red, its white count legible on it.
void PaintCountPill(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The drawing editor's colour swatches, 16 x 16, row k its colour k: a plain frame, then the
// chosen one with a dark ring.
void PaintColourSwatches(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The drawing editor's pen widths, 19 x 19, row k a dot of k + 1 pixels' radius in four states
// (normal, hot, chosen, disabled).
void PaintPenWidths(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// A separator line.
void PaintHairline(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// A white ring around a round avatar; the inside stays transparent.
void PaintAvatarRing(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The ring behind the conversation window's 70-pixel picture at (15, 13).
void PaintCardRing(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
void PaintChatPictureRing(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The contact lists' avatar rings: three cells of the picture's height (normal, hot, selected),
// a ring around the round avatar with a transparent inside.
void PaintListRing(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The busy animation: an arc turning one step per frame.
void PaintSpinner(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The product word mark in white: the program's name "Pelquardo" on the default mark
// ("vantorix_text.png"), the other client type's named after its file ("calventa_text.png":
// "Calventa").
void PaintWordmark(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The small product logo in the centre of the QR code.
void PaintLogo(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The system emoticon set: e01 ... e56, in the order of the emoticon file's names.
inline constexpr int kSystemEmoticonFaces = 56;
// Every sixth face from the ninth on is an animated GIF.
constexpr bool IsAnimatedEmoticon(int face) {
  return face > 8 && face % 6 == 0;
}
// A system emoticon, chosen by the number in the file name ("emoticons/e05.png": 5): the
// picture of the emoji font that fits its name in the emoticon file, one of its own for each;
// an animated one nods.
void PaintEmoticon(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// Whether the emoji font is installed with a picture for every system emoticon; names the
// ones missing on stderr.
bool EmoticonFontReady();
// How many built-in avatar pictures the avatar chooser offers; the pictures after them are
// those of visitors.
inline constexpr int kChooserAvatars = 68;
inline constexpr int kVisitorAvatars = 3;
// A built-in avatar picture, chosen by the number in the file name ("header/007.jpg": 7).
void PaintAvatar(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The message view's picture placeholders: "downpic.gif" (a picture still on its way: a frame
// with an arrow that moves down) and "null.gif" (a picture that did not arrive: a crossed
// frame).
void PaintPicturePlaceholder(QPainter& p, const SkinImage& image, const Palette& palette,
                             int frame);
// The picture tool bar's face: white inside a one-pixel frame of the accent's light tone.
void PaintToolbarBand(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The history views' pictures: "historytext.png" a band naming the history above the new
// messages, "historymore.png" and "historyall.png" the links to more and to all history.
void PaintHistoryBand(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// The place of a location's map that could not be fetched: a frame with a header band holding
// a map pin, and a large pin crossed through in the middle: no map.
void PaintMapUnavailable(QPainter& p, const SkinImage& image, const Palette& palette, int frame);
// Remote assistance's animations: two screens with dots running from this user's to the
// peer's ("request_…", "remote_assist_connecting.gif") or back ("invite_…"), and a pointer
// moving over the peer's screen ("controler_…") or over this user's ("controlled_…").
void PaintAssistScene(QPainter& p, const SkinImage& image, const Palette& pal, int frame);
