/*
 * Composes the updater's PowerShell command line as text; it starts nothing itself. A path passes
 * two layers of quoting: the whole script stands in double quotes, and each path inside it is a
 * single-quoted string. updaterCommandLine() first refuses paths the outer quotes cannot hold,
 * then has quoteForPowerShell() prepare the rest for the inner ones.
 */
#include "updater_command.h"

namespace host::win32 {

namespace {

constexpr std::wstring_view singleQuotes = L"'\u2018\u2019\u201A\u201B";

bool fitsInScript(std::wstring_view text)
{
    // The length 2 keeps the NUL in the set; taken as a plain literal, the text would end there
    // and only the double quote would be searched for.
    return text.find_first_of(std::wstring_view(L"\"\0", 2)) == std::wstring_view::npos;
}

} // namespace

std::wstring quoteForPowerShell(std::wstring_view text)
{
    std::wstring quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back(L'\'');
    for (const wchar_t c : text) {
        quoted.push_back(c);
        if (singleQuotes.find(c) != std::wstring_view::npos)
            quoted.push_back(c);
    }
    quoted.push_back(L'\'');
    return quoted;
}

std::optional<std::wstring> updaterCommandLine(unsigned long processId, std::wstring_view programPath,
                                               std::wstring_view archivePath)
{
    const auto separator = programPath.find_last_of(L"\\/");
    if (separator == std::wstring_view::npos || !fitsInScript(programPath) || !fitsInScript(archivePath))
        return std::nullopt;
    const std::wstring_view programFolder = programPath.substr(0, separator);

    std::wstring command;
    command += L"powershell.exe -NoProfile -NonInteractive -WindowStyle Hidden -Command \"";
    // Stopping on errors keeps a failed unpack from reaching the copy over the program's folder.
    command += L"$ErrorActionPreference='Stop';$stage=Join-Path $env:TEMP "
               L"('crm-update-'+[guid]::NewGuid().ToString('N'));Wait-Process -Id ";
    command += std::to_wstring(processId);
    // The host exits right after it has answered, often before the wait starts; with errors set
    // to stop, waiting for a process that is already gone would end the script before anything
    // is unpacked.
    command += L" -ErrorAction SilentlyContinue;Expand-Archive -LiteralPath ";
    command += quoteForPowerShell(archivePath);
    command += L" -DestinationPath $stage -Force;Copy-Item -Path (Join-Path $stage '*') -Destination ";
    command += quoteForPowerShell(programFolder);
    command += L" -Recurse -Force;Start-Process -FilePath ";
    command += quoteForPowerShell(programPath);
    command += L";";
    command += L"\"";
    return command;
}

} // namespace host::win32
