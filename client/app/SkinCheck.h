#pragma once
// The skin files that must exist before any window can be drawn.

#include <QString>

// The skin name of <program folder>/skin/skin.ini [SKINSET] vantorixq (default "default").
// The retired name "yellow" becomes "default", which is written back when the file allows.
QString ReadSkinName();

// Checks, in this order, the skin folder, its kivdata and kivindex.ini, and skin/ico's
// kivicodata and kivicoindex.ini: the error text of the first one missing ("背景资源错误001"
// to "背景资源错误005"), or an empty text when all exist. A name that is not a plain folder
// name counts as a missing folder. On success the skin folder and the pack paths are set.
QString CheckSkinFiles(const QString& skinName);
