// Stands in for powershell.exe beside the test program, which finds it first: writes its own
// command line, UTF-8, to the file named by CRM_TEST_UPDATER_RECORD and exits. Wine's own
// powershell.exe runs nothing, so the script is checked as text.
#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    wchar_t recordPath[32768];
    const DWORD length = GetEnvironmentVariableW(L"CRM_TEST_UPDATER_RECORD", recordPath, 32768);
    if (length == 0 || length >= 32768)
        return 2;
    const wchar_t *command = GetCommandLineW();
    const int size = WideCharToMultiByte(CP_UTF8, 0, command, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, command, -1, utf8.data(), size, nullptr, nullptr);
    // Written under another name and renamed, so the reader never sees half a record.
    const std::wstring partial = std::wstring(recordPath) + L".part";
    FILE *record = _wfopen(partial.c_str(), L"wb");
    if (!record)
        return 3;
    std::fwrite(utf8.data(), 1, utf8.size() - 1, record);
    std::fclose(record);
    return MoveFileExW(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
