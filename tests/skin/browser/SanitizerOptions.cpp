// AddressSanitizer settings of this test process only, for what happens inside Qt WebEngine's
// own libraries (none of it is the program's code):
// - code in libQt6WebEngineCore deletes an object through a type of another size (88 bytes
//   allocated, 24 freed), which ASan reports as a new-delete type mismatch; ASan cannot
//   exempt one library from that check, so it is off in this process only;
// - Chromium keeps process-wide objects, and the fontconfig data it loads, until exit.
// It repeats the defaults every sanitized program has (cmake/SanitizerDefaults.cpp).

extern "C" const char* __asan_default_options() {
  return "new_delete_type_mismatch=0:intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6WebEngineCore.so\n"
         "leak:libfontconfig.so\n";
}
