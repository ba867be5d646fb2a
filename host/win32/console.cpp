/*
 * Gives the process somewhere to print and reads its arguments as UTF-8. commandLineArguments
 * splits the wide command line and passes each part through utf8FromUtf16.
 */
#include "console.h"

#include "view_controller.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host::win32 {

void attachConsole(Embedding &embedding)
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    // Runs after the C streams have been reopened, so the embedding picks up the new targets.
    embedding.resyncOutputStreams();
}

std::string utf8FromUtf16(std::wstring_view text)
{
    if (text.empty())
        return {};
    // This first call only measures. The length is passed explicitly, so the count includes no
    // terminating null.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                            utf8.data(), length, nullptr, nullptr) != length)
        return {};
    return utf8;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(utf8FromUtf16(arguments[i]));
    // CommandLineToArgvW returns one block holding the pointers and strings, so a single LocalFree
    // releases it all.
    LocalFree(arguments);
    return result;
}

} // namespace host::win32
