// The AddressSanitizer and LeakSanitizer defaults of every program built with the sanitizers (the environment's
// ASAN_OPTIONS still decide over them). A program that needs other defaults defines its own
// __asan_default_options, which takes the place of this weak one and must repeat these.
//
// intercept_tls_get_addr=0: with this C library the leak check that runs at exit reads the
// dynamic thread-local blocks of loaded plugins from a slot table that may hold a stale entry,
// and crashes ("Tracer caught signal 11") after every test has passed; whether it does depends
// on how the program happens to be laid out. Without following __tls_get_addr the check scans
// the static thread-local storage and the heap as before.

extern "C" __attribute__((weak)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

// Every program adds its font rules to fontconfig's configuration (platform/FontRules), and
// fontconfig keeps what it parses and the patterns it builds for Qt's font fallback until exit,
// which is none of the program's code: leaks whose allocation passes through fontconfig are not
// reported, every other is. A program that needs other suppressions defines its own
// __lsan_default_suppressions, which must repeat this one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
