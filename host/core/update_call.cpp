/*
 * Takes an update call from encoded bytes to a reply. handleUpdateMessage decodes the bytes and
 * hands the call to handleUpdateCall, which checks the method and the path, converts the path to
 * UTF-16 and picks the action by extension. The installer is used only once those checks have
 * passed, and nothing is kept between calls.
 */
#include "update_call.h"

namespace host {

namespace {

platform::MethodReply invalidPath(const char *message)
{
    return platform::MethodReply::error("invalid_path", message);
}

} // namespace

std::optional<std::u16string> utf16FromUtf8(std::string_view text)
{
    std::u16string result;
    // UTF-16 never needs more units than UTF-8 needs bytes, so the string doesn't grow again in
    // the loop.
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t codePoint;
        std::size_t length;
        char32_t minimum;
        if (lead < 0x80) {
            result.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            codePoint = lead & 0x1f;
            length = 2;
            // The minimum is the smallest code point that needs this length. The bytes C0 80
            // decode to 0, below 0x80, and are refused further down.
            minimum = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            codePoint = lead & 0x0f;
            length = 3;
            minimum = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            codePoint = lead & 0x07;
            length = 4;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // Keeps text[i + k] in range below; i is less than text.size() here, so the subtraction
        // can't wrap.
        if (text.size() - i < length)
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends
            // as 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return std::nullopt;
        if (codePoint >= 0x10000) {
            // Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give
            // 0xD83D and lower ten bits 0xDE00.
            codePoint -= 0x10000;
            result.push_back(char16_t(0xd800 + (codePoint >> 10)));
            result.push_back(char16_t(0xdc00 + (codePoint & 0x3ff)));
        } else {
            result.push_back(char16_t(codePoint));
        }
        i += length;
    }
    return result;
}

std::u16string updateFileExtension(std::u16string_view path)
{
    const auto dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return {};
    std::u16string extension(path.substr(dot));
    for (char16_t &c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    return extension;
}

platform::MethodReply handleUpdateCall(const platform::MethodCall &call, UpdateInstaller &installer)
{
    if (call.method != openInstallerMethod)
        return platform::MethodReply::notImplemented();
    const platform::EncodableMap *arguments = call.arguments.map();
    // Arguments that are no map and a map without the key both end in the "missing" reply.
    const platform::EncodableValue *pathValue =
        arguments ? platform::findTextKey(*arguments, "path") : nullptr;
    if (!pathValue)
        return invalidPath("Update path is missing");
    const std::string *utf8Path = pathValue->text();
    if (!utf8Path)
        return invalidPath("Update path is invalid");
    const std::optional<std::u16string> path = utf16FromUtf8(*utf8Path);
    if (!path || path->empty())
        return invalidPath("Update path is invalid");

    if (updateFileExtension(*path) == u".zip") {
        // The window closes only after the updater has started, so a failed start leaves the
        // program running and able to show the error.
        if (!installer.startUpdater(*path))
            return platform::MethodReply::error("open_failed", "Unable to start the Windows updater");
        installer.closeMainWindow();
        return platform::MethodReply::success();
    }
    if (!installer.openFile(*path))
        return platform::MethodReply::error("open_failed", "Unable to open the Windows installer");
    return platform::MethodReply::success();
}

platform::Bytes handleUpdateMessage(std::span<const std::uint8_t> message, UpdateInstaller &installer)
{
    const std::optional<platform::MethodCall> call = platform::decodeMethodCall(message);
    if (!call)
        return platform::encodeReply(platform::MethodReply::notImplemented());
    return platform::encodeReply(handleUpdateCall(*call, installer));
}

} // namespace host
