#pragma once
// The skin's look of the main panel's elements, applied at each skin load: the pictures of the
// buttons and tabs (the frames of each strip of a shared picture), the text colours (white on
// the purple skin where others use the skin's colours), and the title logo (the program's or
// the skin's own "define_logo.png", else the product's text picture). UI thread.

#include <functional>

#include "WinTypes.h"

class CExControl;
class QImage;
class QString;

// The window's loader of a skin picture (looseFile: a file named by its path, outside the
// skin); null when missing.
using SkinImageLoader = std::function<QImage*(const QString& name, bool looseFile)>;

// Gives the elements their pictures; each picture file is loaded once per call, since loading a
// name again replaces (and frees) the picture the earlier elements were given.
void LoadElementPictures(const std::function<CExControl&(int)>& element,
                         const SkinImageLoader& load);
// mainText: the skin's main text colour ("q-maindlg" clr1).
void ApplyElementTextColours(const std::function<CExControl&(int)>& element, COLORREF mainText);
// shown: the logo shows (no organisation name takes its place).
void LoadLogo(CExControl& logo, bool shown, const SkinImageLoader& load);
