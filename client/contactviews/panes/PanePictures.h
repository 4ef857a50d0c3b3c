#pragma once
// The pictures a contact pane gives its list: the built-in avatars of the program folder
// (skin/header/NNN.jpg, avatar index i is file i + 1), the rings, arrows, away mark and
// member-level strips of the current skin, and the recent-row pictures. A picture that
// cannot be loaded stays empty; the list then draws without it. UI thread.

#include "contactviews/trees/ContactListPictures.h"

// Everything, for a pane that is being created (the recent-row pictures only for the recent
// list, which alone draws them).
void LoadPanePictures(ContactListPictures& pictures, bool recentRows);
// What depends on the skin only (rings, arrows, member-level strips), after a skin change.
void LoadPaneSkinPictures(ContactListPictures& pictures);
