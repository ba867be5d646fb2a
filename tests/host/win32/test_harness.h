/*
 * Registers named test groups before main() starts, runs all or some of them and counts failed
 * checks. TEST_GROUP defines a function and a static Register object that enters it in a shared
 * map, which run() then walks. A failed CHECK or CHECK_EQ prints its place and raises one counter,
 * and the group carries on.
 */
#pragma once

// Just enough of a test framework for the Windows host's tests, which run under Wine without Qt.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace harness {

// Being inline, this is one counter for all source files of the program.
inline int failures = 0;

inline std::string utf8(std::wstring_view text)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return {};
    // The length is passed because a view need not end in a null; the result then counts no
    // terminator either.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

template<typename T>
std::string show(const T &value)
{
    if constexpr (std::is_convertible_v<const T &, std::wstring_view>) {
        return "\"" + utf8(std::wstring_view(value)) + "\"";
    } else if constexpr (std::is_convertible_v<const T &, std::string_view>) {
        return "\"" + std::string(std::string_view(value)) + "\"";
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

inline void fail(const std::string &what, const char *file, int line)
{
    ++failures;
    std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

// Returns the condition, so a group can leave early when later steps depend on it.
inline bool check(bool condition, const char *expression, const char *file, int line)
{
    if (!condition)
        fail(expression, file, line);
    return condition;
}

template<typename A, typename B>
bool checkEqual(const A &actual, const B &expected, const char *actualText, const char *expectedText,
                const char *file, int line)
{
    if (actual == expected)
        return true;
    fail(std::string(actualText) + " == " + expectedText + "\n    actual:   " + show(actual) +
             "\n    expected: " + show(expected),
         file, line);
    return false;
}

// Test groups by name, run from main().
inline std::map<std::string, std::function<void()>> &groups()
{
    // Built on first use, since Register objects in different files are initialized in no fixed
    // order.
    static std::map<std::string, std::function<void()>> all;
    return all;
}

struct Register {
    // emplace keeps the first entry for a name, so group names must be unique across files.
    Register(const char *name, std::function<void()> run) { groups().emplace(name, std::move(run)); }
};

// Runs the named groups, or every group; the exit code is the number of failures.
inline int run(int argc, char **argv)
{
    const std::vector<std::string> wanted(argv + 1, argv + argc);
    // Every name is checked before a group runs, so a misspelled one ends the run with 1.
    for (const std::string &name : wanted) {
        if (!groups().count(name)) {
            std::printf("FAIL no test group named %s\n", name.c_str());
            return 1;
        }
    }
    // Groups run in name order, whatever the order of the arguments, and once even if named twice.
    for (const auto &[name, group] : groups()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        std::printf("-- %s\n", name.c_str());
        std::fflush(stdout);
        group();
    }
    std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "PASSED", failures);
    return failures;
}

} // namespace harness

#define CHECK(condition) harness::check((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected)                                                                           \
    harness::checkEqual((actual), (expected), #actual, #expected, __FILE__, __LINE__)
// The closing line is left open for the body that follows the macro.
#define TEST_GROUP(name)                                                                                     \
    static void name();                                                                                      \
    static harness::Register register_##name(#name, name);                                                   \
    static void name()
