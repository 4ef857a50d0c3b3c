#pragma once
// The notice icon of the small pop-ups: the first 44 x 44 cell of "skin/kiv_msgbox.png" in the
// program folder, read once and kept for the process; drawn at (30, 58). UI thread.

class QPainter;

// Draws the icon; a missing picture draws nothing.
void DrawNoticeIcon(QPainter* dc);
