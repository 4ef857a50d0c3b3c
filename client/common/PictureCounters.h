#pragma once
// The process-wide counters of the message views' pictures: each inserted picture item takes
// the next value of g_nPictureItemId as its id, and a selection with pictures copied as HTML
// numbers them from g_nClipboardPictureId. Start-up seeds both with the current time in
// seconds, so that numbers of an earlier run are not given again. UI thread.

#include <cstdint>

extern std::int64_t g_nPictureItemId;
extern std::int64_t g_nClipboardPictureId;
