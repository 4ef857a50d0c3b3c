// LeakSanitizer settings of this test process only: fontconfig keeps the patterns it builds
// for Qt's font fallback (the CJK faces the group windows ask for) until exit, which is none
// of the program's code.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
