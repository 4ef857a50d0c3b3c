/*
 * Converts between bottom-up BGR bitmaps and JPEG data with a libjpeg that is opened by dlopen.
 * Load fills a table of function pointers, and Compress and Decompress call the library only
 * through that table, so they work between a successful Load and the next Unload. Both handle one
 * row at a time, reversing the row order and swapping red and blue. A library error jumps back to
 * the setjmp of the running operation, which destroys the library structure and returns false.
 */
#include "JpegCoder.h"

#include <dlfcn.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "LibraryEntry.h"

namespace {

// The largest width or height that libjpeg accepts.
constexpr int kMaxDimension = 65500;

// The standard error manager, except that an error returns to the operation (longjmp) instead
// of ending the process, and that messages are not printed.
struct JpegError {
  // Has to stay the first member: the library knows just the address of manager, and ReturnOnError
  // casts it back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, so control leaves by the jump. The
// setjmp buffer has to be filled before the first library call that can fail.
void ReturnOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

}  // namespace

// The types come from the declarations in jpeglib.h through decltype, so a call through the table
// is checked like a direct one. The pointers are valid only while the library stays open.
struct JpegCoder::EntryPoints {
  decltype(&jpeg_CreateCompress) CreateCompress = nullptr;
  decltype(&jpeg_CreateDecompress) CreateDecompress = nullptr;
  decltype(&jpeg_start_compress) start_compress = nullptr;
  decltype(&jpeg_start_decompress) start_decompress = nullptr;
  decltype(&jpeg_write_scanlines) write_scanlines = nullptr;
  decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
  decltype(&jpeg_mem_dest) mem_dest = nullptr;
  decltype(&jpeg_mem_src) mem_src = nullptr;
  decltype(&jpeg_finish_compress) finish_compress = nullptr;
  decltype(&jpeg_finish_decompress) finish_decompress = nullptr;
  decltype(&jpeg_destroy_compress) destroy_compress = nullptr;
  decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;
  decltype(&jpeg_std_error) std_error = nullptr;
  decltype(&jpeg_set_defaults) set_defaults = nullptr;
  decltype(&jpeg_set_quality) set_quality = nullptr;
  decltype(&jpeg_read_header) read_header = nullptr;
  decltype(&jpeg_stdio_dest) stdio_dest = nullptr;

  // Binds every entry point in order; false at the first one missing.
  bool Bind(void* library) {
    return BindLibraryEntry(library, "jpeg_CreateCompress", CreateCompress) &&
           BindLibraryEntry(library, "jpeg_CreateDecompress", CreateDecompress) &&
           BindLibraryEntry(library, "jpeg_start_compress", start_compress) &&
           BindLibraryEntry(library, "jpeg_start_decompress", start_decompress) &&
           BindLibraryEntry(library, "jpeg_write_scanlines", write_scanlines) &&
           BindLibraryEntry(library, "jpeg_read_scanlines", read_scanlines) &&
           BindLibraryEntry(library, "jpeg_mem_dest", mem_dest) &&
           BindLibraryEntry(library, "jpeg_mem_src", mem_src) &&
           BindLibraryEntry(library, "jpeg_finish_compress", finish_compress) &&
           BindLibraryEntry(library, "jpeg_finish_decompress", finish_decompress) &&
           BindLibraryEntry(library, "jpeg_destroy_compress", destroy_compress) &&
           BindLibraryEntry(library, "jpeg_destroy_decompress", destroy_decompress) &&
           BindLibraryEntry(library, "jpeg_std_error", std_error) &&
           BindLibraryEntry(library, "jpeg_set_defaults", set_defaults) &&
           BindLibraryEntry(library, "jpeg_set_quality", set_quality) &&
           BindLibraryEntry(library, "jpeg_read_header", read_header) &&
           BindLibraryEntry(library, "jpeg_stdio_dest", stdio_dest);
  }
};

// Defined here and not in the header because m_entry needs the complete EntryPoints type; the same
// holds for the destructor.
JpegCoder::JpegCoder() = default;

JpegCoder::~JpegCoder() {
  Unload();
}

std::size_t JpegCoder::RowBytes(int width) {
  // Adding 3 and clearing the two low bits rounds up to a multiple of 4: width 5 gives 15 + 3 =
  // 18, then 16; width 4 gives 12 + 3 = 15, then 12.
  return (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
}

bool JpegCoder::Load(const char* libraryName) {
  // A library already held goes first, so a failed Load leaves the coder unloaded even if it
  // worked before.
  Unload();
  m_library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
  if (!m_library) return false;
  auto entry = std::make_unique<EntryPoints>();
  // The table moves to m_entry only when complete; after a failure the partly filled one is
  // dropped and the library closed.
  if (!entry->Bind(m_library)) {
    Unload();
    return false;
  }
  m_entry = std::move(entry);
  m_loaded = true;
  return true;
}

// Can be called repeatedly. The table is dropped along with the library because its pointers lead
// into the closed code.
void JpegCoder::Unload() {
  if (m_library) dlclose(m_library);
  m_library = nullptr;
  m_loaded = false;
  m_entry.reset();
}

// Between setjmp and a longjmp back to it, these functions hold no object with a destructor;
// everything they allocate belongs to the library's structure, which the error path destroys.
bool JpegCoder::Compress(unsigned char** jpeg, unsigned long* jpegSize, const unsigned char* bits,
                         int width, int height, int quality) {
  if (!m_loaded || !jpeg || !jpegSize || !bits) return false;
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) return false;
  const std::size_t rowBytes = RowBytes(width);
  // The scratch row is grown before setjmp, since a jump must not skip destructors. It is kept for
  // later calls and never shrinks.
  if (m_row.size() < rowBytes) m_row.resize(rowBytes);
  const EntryPoints& f = *m_entry;
  unsigned char* row = m_row.data();

  jpeg_compress_struct info{};
  JpegError error{};
  // The error manager is set before CreateCompress because creation itself can fail, for example
  // when the version or structure size differs from the library's own.
  info.err = f.std_error(&error.manager);
  error.manager.error_exit = ReturnOnError;
  error.manager.output_message = IgnoreMessage;
  if (setjmp(error.jump)) {
    f.destroy_compress(&info);
    return false;
  }
  f.CreateCompress(&info, JPEG_LIB_VERSION, sizeof info);
  // With *jpeg null the library allocates the output buffer; pointer and size are final once
  // finish_compress has run.
  f.mem_dest(&info, jpeg, jpegSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so they follow the input fields, and the
  // quality follows the defaults, which would overwrite it.
  f.set_defaults(&info);
  f.set_quality(&info, quality < 0 ? 0 : (quality > 100 ? 100 : quality), TRUE);
  f.start_compress(&info, TRUE);
  // write_scanlines advances next_scanline. JPEG rows run from the top, so with height 3 scanline
  // 0 is read from bitmap row 2, the last in memory. The swap goes through the scratch row to
  // leave the caller's bitmap unchanged.
  while (info.next_scanline < info.image_height) {
    const unsigned char* source =
        bits + static_cast<std::size_t>(info.image_height - info.next_scanline - 1) * rowBytes;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = source[3 * x + 2];
      row[3 * x + 1] = source[3 * x + 1];
      row[3 * x + 2] = source[3 * x];
    }
    JSAMPROW rows[1] = {row};
    f.write_scanlines(&info, rows, 1);
  }
  f.finish_compress(&info);
  f.destroy_compress(&info);
  return true;
}

bool JpegCoder::Decompress(const unsigned char* jpeg, unsigned char* bits, unsigned long jpegSize,
                           std::size_t bitsSize, int* width, int* height) {
  if (!m_loaded || !jpeg || !bits) return false;
  const EntryPoints& f = *m_entry;

  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = f.std_error(&error.manager);
  error.manager.error_exit = ReturnOnError;
  error.manager.output_message = IgnoreMessage;
  if (setjmp(error.jump)) {
    f.destroy_decompress(&info);
    return false;
  }
  f.CreateDecompress(&info, JPEG_LIB_VERSION, sizeof info);
  f.mem_src(&info, jpeg, jpegSize);
  if (f.read_header(&info, TRUE) != JPEG_HEADER_OK) {
    f.destroy_decompress(&info);
    return false;
  }
  // Grey-scale (and YCbCr) pictures come out as RGB, 3 bytes per pixel.
  info.out_color_space = JCS_RGB;
  // The size test comes before any pixel is written, and its product is formed in 64 bits so that
  // large dimensions do not wrap.
  const std::uint64_t rowBytes = RowBytes(static_cast<int>(info.image_width));
  if (info.image_width == 0 || info.image_height == 0 || rowBytes * info.image_height > bitsSize) {
    f.destroy_decompress(&info);
    return false;
  }
  f.start_decompress(&info);
  // The copy loop relies on 3 components and on the size that was checked against the buffer, so
  // both are confirmed once the library has fixed its output format.
  if (info.output_components != 3 || info.output_width != info.image_width ||
      info.output_height != info.image_height) {
    f.destroy_decompress(&info);
    return false;
  }
  // The row comes from the library's image pool, so finishing or destroying the structure frees
  // it, also after an error jump.
  JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              static_cast<JDIMENSION>(rowBytes), 1);
  while (info.output_scanline < info.output_height) {
    unsigned char* target =
        bits + static_cast<std::size_t>(info.output_height - info.output_scanline - 1) * rowBytes;
    // Decodes the next row and advances output_scanline, which is why target is computed before
    // the call. The padding bytes at the end of a bitmap row are not written.
    f.read_scanlines(&info, line, 1);
    const unsigned char* source = line[0];
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      target[3 * x] = source[3 * x + 2];
      target[3 * x + 1] = source[3 * x + 1];
      target[3 * x + 2] = source[3 * x];
    }
  }
  f.finish_decompress(&info);
  // Set only after the whole picture is decoded, and before the structure is destroyed; a failed
  // call leaves both unchanged.
  if (width) *width = static_cast<int>(info.image_width);
  if (height) *height = static_cast<int>(info.image_height);
  f.destroy_decompress(&info);
  return true;
}
