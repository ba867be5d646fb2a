#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::win32 {

class Embedding;

// Attaches to the console of the process that started this one. Without one, and only under a
// debugger, opens a new console and points standard output and error at it. Started from the
// desktop, the program has no console and its output goes nowhere.
void attachConsole(Embedding &embedding);

// UTF-16 to UTF-8; empty when the text holds an unpaired surrogate.
std::string utf8FromUtf16(std::wstring_view text);

// The process's command-line arguments without the program name, as UTF-8; an argument that
// cannot be converted becomes an empty string.
std::vector<std::string> commandLineArguments();

} // namespace host::win32
