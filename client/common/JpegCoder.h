#pragma once
// JPEG coding of screen pictures through the libjpeg library (interface version 62), bound at
// run time. Without the library, or when one of its entry points is missing, the coder stays
// unloaded and both operations fail: the caller then does without pictures.
//
// Bitmaps are device-independent bitmap bits: 3 bytes per pixel in blue, green, red order,
// the bottom row first, each row padded to a multiple of 4 bytes (RowBytes).
//
// Errors inside the library never end the process: a corrupt picture makes the operation
// return false. One coder belongs to one thread at a time.

#include <cstddef>
#include <memory>
#include <vector>

class JpegCoder {
 public:
  JpegCoder();
  ~JpegCoder();

  JpegCoder(const JpegCoder&) = delete;
  JpegCoder& operator=(const JpegCoder&) = delete;

  // Frees a library already held, loads the library and binds its 17 entry points; the first
  // one missing unloads it again. True when every entry point was found.
  bool Load(const char* libraryName = "libjpeg.so.62");
  void Unload();
  bool IsLoaded() const { return m_loaded; }

  // Encodes a width x height bitmap at the quality (0-100) into a new buffer allocated with
  // malloc: *jpeg must be null on entry and receives the buffer, which the caller frees with
  // free(); *jpegSize receives its size. False when the library is not loaded, a pointer is
  // missing or the size is outside 1..65500.
  bool Compress(unsigned char** jpeg, unsigned long* jpegSize, const unsigned char* bits, int width,
                int height, int quality);
  // Decodes a JPEG (colour or grey-scale) into the bitmap buffer of bitsSize bytes. False when
  // the library is not loaded, a pointer is missing, the data is not a JPEG the library can
  // read, or the picture does not fit the buffer (RowBytes(width) x height; then the buffer is
  // left untouched). width and height, when given, receive the size of a decoded picture.
  bool Decompress(const unsigned char* jpeg, unsigned char* bits, unsigned long jpegSize,
                  std::size_t bitsSize, int* width = nullptr, int* height = nullptr);

  // Bytes of one bitmap row: 3 per pixel, raised to a multiple of 4.
  static std::size_t RowBytes(int width);

 private:
  struct EntryPoints;

  void* m_library = nullptr;
  bool m_loaded = false;
  std::vector<unsigned char> m_row;
  std::unique_ptr<EntryPoints> m_entry;
};
