#pragma once
// Prepares the process for the browser control (Qt WebEngine). Called once by a program's
// main before QApplication is constructed; a process that never shows a page pays nothing.
//
// Chromium refuses to start as root with its sandbox, so the sandbox is switched off there
// (and where the caller asks, as the tests do: their pages are local files they wrote
// themselves). Pages are rendered in software: the control shows small local pages, and this
// keeps it independent of the graphics driver and working on the offscreen platform. The X
// platform loads no OpenGL integration and the control's scene is drawn by Qt Quick's
// software scene graph (QT_XCB_GL_INTEGRATION=none, QT_QUICK_BACKEND=software unless the
// environment already names them), so that no OpenGL driver is mapped into the program.

enum class ChromiumSandbox { WhenPossible, Off };

void PrepareWebEngine(ChromiumSandbox sandbox);
