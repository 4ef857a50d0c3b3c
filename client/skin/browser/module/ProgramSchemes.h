#pragma once
// The program's own schemes (kProgramSchemes) as the browser sees them: known to it, so that a
// page's address of one reaches the page's navigation check (and there its owner), and never
// loaded: a request of one that got past the check fails.

// Registers the schemes with the browser. Runs before the first browser object of the process
// is made (the browser takes schemes only until then); later calls do nothing.
void RegisterProgramSchemes();
// Makes every request of the schemes in the shared profile fail; once per process, after
// RegisterProgramSchemes.
void RefuseProgramSchemeLoads();
