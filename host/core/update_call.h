#pragma once

// The update installer channel as every host serves it: the checks of a call and its replies.
// What "start the updater" and "open the file" mean is the platform's (see UpdateInstaller).
// Plain C++, so the Windows host's native part shares it without Qt.

#include "core/platform/method_codec.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host {

inline constexpr std::string_view updateChannelName = "ru.quarnelo.crm/update";
inline constexpr std::string_view openInstallerMethod = "openInstaller";

// The platform's side of an update call. Paths come as UTF-16 text exactly as the app sent them.
class UpdateInstaller {
public:
    virtual ~UpdateInstaller() = default;

    // Starts the detached updater that replaces the program with the archive's contents once this
    // process has exited; true when it is running.
    virtual bool startUpdater(const std::u16string &archivePath) = 0;
    // Opens the file with the desktop's handler for it; true when the desktop accepted it.
    virtual bool openFile(const std::u16string &path) = 0;
    // Asks the main window to close, which ends the program. Must only post the request: the
    // reply to the call goes out first.
    virtual void closeMainWindow() = 0;
};

// Answers one call: not implemented for any method but "openInstaller"; "invalid_path" when the
// path is missing or unusable; for a ".zip" file (any letter case) starts the updater and closes
// the main window; opens any other file. Failures of either action are "open_failed".
platform::MethodReply handleUpdateCall(const platform::MethodCall &call, UpdateInstaller &installer);

// The same for an encoded call, as a messenger hands it over; answers the encoded reply. A message
// that is not a method call is answered "not implemented".
platform::Bytes handleUpdateMessage(std::span<const std::uint8_t> message, UpdateInstaller &installer);

// Strict UTF-8 to UTF-16: nothing for overlong forms, surrogates, values beyond U+10FFFF and
// truncated sequences.
std::optional<std::u16string> utf16FromUtf8(std::string_view text);

// The text from the last "." anywhere in the path to its end, with A to Z lower-cased; empty when
// there is no ".". A dot in a folder name counts when the file itself has none.
std::u16string updateFileExtension(std::u16string_view path);

} // namespace host
