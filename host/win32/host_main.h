#pragma once

namespace host::win32 {

class Embedding;

// The program from start to end: console, COM, the engine project from the "data" folder with
// the command-line arguments, the main window "CRM Velmora" at (10, 10) sized 1280 × 720, and the
// message loop until the window closes. Returns the exit code: 0 after the window has closed, 1
// when the window or the engine's view could not be created (nothing is shown then).
int runHost(Embedding &embedding);

} // namespace host::win32
