/*
 * Appends the blocks of a looping GIF to a byte buffer, strictly forwards: nothing is patched
 * afterwards, so the header comes first, then the frames in playing order, then the trailer.
 */
#include "GifBlockWriter.h"

#include <algorithm>

#include "GifLzw.h"
#include "GifQuantize.h"

namespace {

// Low byte first, as GIF stores its words: 300 goes out as 0x2C 0x01.
void PutWord(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutByte(QByteArray& out, int value) {
  out.append(static_cast<char>(value));
}

}  // namespace

void WriteGifHeader(QByteArray& out, int width, int height, int depth) {
  out.append("GIF89a", 6);
  PutWord(out, width);
  PutWord(out, height);
  PutByte(out, (depth - 1) << 4);
  PutByte(out, 0);  // background colour index
  PutByte(out, 0);  // pixel aspect ratio
  PutByte(out, 0x21);
  PutByte(out, 0xFF);
  PutByte(out, 11);
  out.append("NETSCAPE2.0", 11);
  PutByte(out, 3);
  PutByte(out, 1);
  PutWord(out, 0);  // loop forever
  PutByte(out, 0);
}

void WriteGifFrame(QByteArray& out, const QuantizedGifFrame& frame, int delay) {
  PutByte(out, 0x21);
  PutByte(out, 0xF9);
  PutByte(out, 4);
  PutByte(out, 2 << 2);  // disposal 2, no transparent colour
  PutWord(out, std::clamp(delay, 0, 0xFFFF));
  PutByte(out, 0);  // transparent colour index, unused
  PutByte(out, 0);

  PutByte(out, 0x2C);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, frame.width);
  PutWord(out, frame.height);
  // Depth 8 gives 0x87: a local table of 2 << 7 = 256 colours. The palette is copied as it is, so
  // it must hold exactly 3 << depth bytes, or a decoder loses its place in the file.
  PutByte(out, 0x80 | (frame.depth - 1));
  out.append(reinterpret_cast<const char*>(frame.palette.data()),
             static_cast<qsizetype>(frame.palette.size()));

  PutByte(out, frame.depth);
  WriteLzwCodes(out, LzwCompress(frame.indices.data(), frame.indices.size(), frame.depth),
                frame.depth);
}

void WriteGifTrailer(QByteArray& out) {
  PutByte(out, 0x3B);
}
