// The sanitizer settings of the programs that start Qt WebEngine (the client and the tests of
// the windows that show pages), for what happens inside Qt WebEngine's own libraries and the
// font library it loads; none of it is the program's code:
// - code in libQt6WebEngineCore deletes an object through a type of another size (88 bytes
//   allocated, 24 freed), which ASan reports as a new-delete type mismatch; ASan cannot
//   exempt one library from that check, so it is off in these programs only;
// - Chromium keeps process-wide objects, and the fontconfig data it loads, until exit: leaks
//   whose allocation passes through those two libraries are not reported, every other is.
// It takes the place of cmake/SanitizerDefaults.cpp's weak defaults and repeats them.

extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\n"
         "leak:libfontconfig.so\n";
}
