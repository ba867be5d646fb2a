#pragma once

// The encoding of method calls and replies on a platform channel, shared by the app and the host.
//
// Plain C++ on purpose: the Windows host's native part is built and tested without Qt, and it
// decodes the very bytes the app's PlatformChannel writes. Every value crosses as bytes, so the
// two sides never share memory.
//
// Value: one tag byte, then
//   0 null · 1 true · 2 false · 3 int64 (8 bytes, little-endian) · 4 double (IEEE 754, 8 bytes,
//   little-endian) · 5 text (size, UTF-8 bytes) · 6 bytes (size, bytes) · 7 list (count, values)
//   · 8 map (count, key and value pairs)
//   Sizes and counts are unsigned LEB128.
// Method call: the method name as a text value, then the arguments value.
// Reply: empty for "not implemented"; 0 and the value for success; 1, the code as a text value and
// the message as a text or null value for an error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

struct EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Entries in the order they were sent; keys may be of any kind.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// Text is held as the UTF-8 bytes that were sent, unchecked: the receiver decides what malformed
// text means for it.
struct EncodableValue : std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes,
                                     EncodableList, EncodableMap> {
    using variant::variant;

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    const std::string *text() const { return std::get_if<std::string>(this); }
    const EncodableMap *map() const { return std::get_if<EncodableMap>(this); }
    const EncodableList *list() const { return std::get_if<EncodableList>(this); }
};

bool operator==(const EncodableValue &a, const EncodableValue &b);

// The value under the text key, or null when the map has no such entry.
const EncodableValue *findTextKey(const EncodableMap &map, std::string_view key);

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };

    static MethodReply success(EncodableValue value = {})
    {
        return {Kind::Success, std::move(value), {}, {}};
    }
    static MethodReply error(std::string code, std::optional<std::string> message = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodReply notImplemented() { return {Kind::NotImplemented, {}, {}, {}}; }

    Kind kind = Kind::NotImplemented;
    EncodableValue value;                    // success only
    std::string errorCode;                   // error only
    std::optional<std::string> errorMessage; // error only; absent when the handler gave none

    friend bool operator==(const MethodReply &, const MethodReply &) = default;
};

void encodeValue(Bytes &out, const EncodableValue &value);

Bytes encodeMethodCall(const MethodCall &call);
Bytes encodeReply(const MethodReply &reply);

// Each reader takes the whole message and answers nothing when it is malformed: an unknown tag, a
// size beyond the end, trailing bytes, a method name that is not text, or nesting deeper than 64.
std::optional<EncodableValue> decodeValue(std::span<const std::uint8_t> message);
std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message);
std::optional<MethodReply> decodeReply(std::span<const std::uint8_t> message);

} // namespace platform
