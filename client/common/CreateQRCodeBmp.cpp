/*
 * Draws a QR symbol into a white 24-bit pixel buffer and writes it as a BMP. The encoder yields
 * one byte per module; each dark one is painted as a black square, shifted by the quiet zone. The
 * file is opened only after the drawing is complete, so a failed encoding leaves an existing file
 * at path untouched.
 */
#include "CreateQRCodeBmp.h"

#include <qrencode.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "BitmapHeaders.h"
#include "LibraryEntry.h"
#include "Log.h"

namespace {

constexpr int kModulePixels = 8;
constexpr int kQuietZoneModules = 4;

// The encoder's library, loaded with the first symbol drawn.
struct QrEncodeEntries {
  decltype(&QRcode_encodeString) encodeString = nullptr;
  decltype(&QRcode_free) free = nullptr;
  bool Bind(void* library) {
    return BindLibraryEntry(library, "QRcode_encodeString", encodeString) &&
           BindLibraryEntry(library, "QRcode_free", free);
  }
};

const QrEncodeEntries* QrEncode() {
  return SystemLibraryEntries<QrEncodeEntries>("libqrencode.so.4");
}

// Runs only for a symbol that the library itself returned, so QrEncode() is not null here.
struct QRcodeDeleter {
  void operator()(QRcode* code) const { QrEncode()->free(code); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int CreateQRCodeBmp(const char* text, const char* path) {
  std::unique_ptr<QRcode, QRcodeDeleter> code;
  // Null or empty text and a library that did not load leave code empty and share the error path
  // below. Version 0 lets the encoder choose the size.
  if (text && *text && QrEncode())
    code.reset(QrEncode()->encodeString(text, 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code) {
    LogError(__FILE__, __LINE__, u"生成二维码失败\r\n");
    return -1;
  }

  // The smallest symbol has 21 modules: 29 with both margins, so 232 pixels a side and 696 bytes a
  // row, a multiple of 4 as BMP rows require.
  const int modules = code->width + 2 * kQuietZoneModules;
  const int side = modules * kModulePixels;
  const std::size_t rowBytes = static_cast<std::size_t>(side) * 3;  // 24 * modules: no padding
  std::vector<std::uint8_t> pixels;
  try {
    pixels.assign(rowBytes * static_cast<std::size_t>(side), 255);
  } catch (const std::bad_alloc&) {
    LogError(__FILE__, __LINE__, u"内存不足！\r\n");
    return -1;
  }
  for (int row = 0; row < code->width; ++row) {
    for (int column = 0; column < code->width; ++column) {
      // Only the lowest bit tells dark from light; the other bits of the byte carry details of the
      // symbol's structure.
      if ((code->data[row * code->width + column] & 1) == 0) continue;
      const int top = (row + kQuietZoneModules) * kModulePixels;
      const int left = (column + kQuietZoneModules) * kModulePixels;
      for (int y = top; y < top + kModulePixels; ++y) {
        // The module at row 0, column 0 starts at pixel (32, 32), 96 bytes into its row.
        std::uint8_t* start = pixels.data() + static_cast<std::size_t>(y) * rowBytes + left * 3;
        std::fill(start, start + kModulePixels * 3, std::uint8_t{0});
      }
    }
  }

  std::unique_ptr<std::FILE, FileCloser> file(path ? std::fopen(path, "wb") : nullptr);
  if (!file) {
    LogError(__FILE__, __LINE__, u"无法创建或打开二维码图片文件\r\n");
    return -1;
  }
  // Negative height: the rows are stored top-down.
  const auto headers = MakeBitmapHeaders(side, -side, static_cast<std::uint32_t>(pixels.size()));
  const bool written =
      std::fwrite(headers.data(), 1, headers.size(), file.get()) == headers.size() &&
      std::fwrite(pixels.data(), 1, pixels.size(), file.get()) == pixels.size();
  // Closing can fail too, when buffered data is flushed, so its result counts. release() keeps the
  // deleter from closing the file again, and fclose stands first so that it also runs after a
  // failed write.
  if (std::fclose(file.release()) != 0 || !written) {
    LogError(__FILE__, __LINE__, u"无法创建或打开二维码图片文件\r\n");
    std::remove(path);
    return -1;
  }
  return 0;
}
