#pragma once
// Pictures of people and groups are shown round in every list, card and pop-up.

#include <QImage>
#include <QPainter>
#include <QRect>

// How a picture is shown: as it is, or grey (an offline contact's own picture).
enum class PictureTone { kColour, kGrey };

// The picture scaled into dest and cut to the circle inscribed in it (grey first when asked);
// a null picture draws nothing. Where the painter only moves (no scaling or turning), the
// round form comes from RoundPictureCache: made once per picture and size, then copied;
// otherwise the picture is drawn under a clip to the circle. UI thread.
void DrawRoundPicture(QPainter* dc, const QRect& dest, const QImage& picture,
                      PictureTone tone = PictureTone::kColour);
