#pragma once
// Steady-clock marks of a chat message's way through the program (the send call, the request
// queued, the packet on the wire, the packet read, the record posted to the window, the message
// presented), for the latency benchmark to tell where a slow message spent its time. Off unless
// the process started with PELQUARDO_TIMING_MARKS=1; then each mark is one line on standard
// error, "mark <point> <steady clock ns>", written whole by one write. A mark names only its
// point: nothing of the message, its sender or its receivers. Any thread.

namespace TimingMarks {

// Whether the marks are on (read once from the environment).
bool On();
// Writes the mark of the point (a fixed name without spaces) when the marks are on.
void Mark(const char* point);

}  // namespace TimingMarks
