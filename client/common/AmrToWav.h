#pragma once
// Voice messages travel as AMR-NB files in the "#!AMR\n" storage format; the player wants
// PCM WAV (8000 Hz, 16 bits, mono).

// Decodes the AMR file at amrPath into a WAV file at wavPath (both UTF-8). Every frame is
// taken by the type in its own header byte, so comfort-noise and no-data frames and changes
// of the bit rate keep the stream in step; each frame gives 160 samples (20 ms). An
// incomplete last frame ends the conversion. Returns the number of frames written: 0 also
// when the AMR file does not open or does not begin with "#!AMR\n" (then no WAV file is made)
// and when the WAV file cannot be created.
int AmrFileToWav(const char* wavPath, const char* amrPath);
