#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::win32 {

// A single-quoted PowerShell string holding the text. PowerShell takes the typographic quotes
// U+2018, U+2019, U+201A and U+201B for "'" as well, so each of the five is doubled; doubling only
// "'" would let a folder such as O’Brien end the string early.
std::wstring quoteForPowerShell(std::wstring_view text);

// The command line of the hidden PowerShell updater: it waits for the process to exit (finding it
// already gone is no error), unpacks
// the archive into a fresh "crm-update-" folder under the user's temporary folder, copies that
// over the program's folder and starts the program again. The program folder is the program path
// cut before its last "\" or "/". Nothing when the program path has no folder, or when a path
// holds a double quote or a NUL, either of which would cut the script short.
std::optional<std::wstring> updaterCommandLine(unsigned long processId, std::wstring_view programPath,
                                               std::wstring_view archivePath);

} // namespace host::win32
