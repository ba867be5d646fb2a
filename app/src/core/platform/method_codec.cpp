/*
 * Turns values, method calls and replies into bytes and reads them back. Encoding walks a value
 * recursively and appends to one growing buffer. Decoding moves a single cursor forward over the
 * received bytes, and a failure at any depth passes up as nullopt, so a half-read value is never
 * returned. The write helpers and the reader's methods mirror each other, so a change to the
 * layout on one side needs the same change on the other.
 */
#include "method_codec.h"

#include <bit>

namespace platform {

namespace {

// These numbers go out as the first byte of each value, so renumbering one breaks the exchange
// with a peer built with the old numbers.
enum Tag : std::uint8_t {
    TagNull = 0,
    TagTrue = 1,
    TagFalse = 2,
    TagInt = 3,
    TagDouble = 4,
    TagText = 5,
    TagBytes = 6,
    TagList = 7,
    TagMap = 8,
};

// Bounds the recursion in Reader::value, so that deeply nested input cannot exhaust the stack. The
// outermost value has depth 0, so a value at depth 64 is still read and one at 65 is refused.
constexpr int maxDepth = 64;

// Writes seven bits per byte, lowest first, with the high bit set on each byte but the last. For
// 300 the loop writes 0xAC (the low bits 0x2C plus the high bit) and leaves 2, so the bytes are AC
// 02.
void writeSize(Bytes &out, std::uint64_t size)
{
    while (size >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(size | 0x80));
        size >>= 7;
    }
    // Runs for zero as well, so an empty text or list still carries a size byte.
    out.push_back(static_cast<std::uint8_t>(size));
}

void writeFixed(Bytes &out, std::uint64_t bits)
{
    // Shifting instead of copying memory gives the same byte order whatever the processor's own
    // order is.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void writeRaw(Bytes &out, const void *data, std::size_t size)
{
    writeSize(out, size);
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// A forward cursor over bytes it does not own, so the message must outlive it. Each step checks
// what is left before moving, which keeps m_pos within the data and the subtraction in remaining()
// from wrapping. After a nullopt the position may lie inside a value, so callers give up the
// reader.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data)
        : m_data(data)
    {}

    bool atEnd() const { return m_pos == m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_pos; }

    std::optional<std::uint8_t> byte()
    {
        if (atEnd())
            return std::nullopt;
        return m_data[m_pos++];
    }

    std::optional<std::uint64_t> size()
    {
        std::uint64_t result = 0;
        // Undoes writeSize: AC 02 gives 0x2C, then 2 << 7, together 300. The limit on the shift
        // stops after ten bytes, enough for 64 bits.
        for (int shift = 0; shift < 64; shift += 7) {
            const auto next = byte();
            if (!next)
                return std::nullopt;
            result |= std::uint64_t(*next & 0x7f) << shift;
            if (!(*next & 0x80))
                return result;
        }
        // The tenth byte still announced another one, so this is no 64-bit size.
        return std::nullopt;
    }

    std::optional<std::uint64_t> fixed()
    {
        // One check up front lets the loop below index without testing each byte.
        if (remaining() < 8)
            return std::nullopt;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        return bits;
    }

    std::optional<std::span<const std::uint8_t>> raw()
    {
        const auto length = size();
        // Compares with what is left rather than adding to m_pos, since a huge length could wrap
        // the sum and pass.
        if (!length || *length > remaining())
            return std::nullopt;
        // A view into the message; the callers in value() copy it into a string or vector of their
        // own.
        const auto result = m_data.subspan(m_pos, *length);
        m_pos += *length;
        return result;
    }

    std::optional<EncodableValue> value(int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        const auto tag = byte();
        if (!tag)
            return std::nullopt;
        switch (*tag) {
        case TagNull:
            return EncodableValue();
        case TagTrue:
            return EncodableValue(true);
        case TagFalse:
            return EncodableValue(false);
        case TagInt: {
            const auto bits = fixed();
            if (!bits)
                return std::nullopt;
            // The cast restores the sign: eight 0xFF bytes become -1.
            return EncodableValue(static_cast<std::int64_t>(*bits));
        }
        case TagDouble: {
            const auto bits = fixed();
            if (!bits)
                return std::nullopt;
            return EncodableValue(std::bit_cast<double>(*bits));
        }
        case TagText: {
            const auto bytes = raw();
            if (!bytes)
                return std::nullopt;
            return EncodableValue(std::string(bytes->begin(), bytes->end()));
        }
        case TagBytes: {
            const auto bytes = raw();
            if (!bytes)
                return std::nullopt;
            return EncodableValue(Bytes(bytes->begin(), bytes->end()));
        }
        case TagList: {
            const auto count = size();
            // Every value takes at least one byte, which bounds what a hostile count can reserve.
            if (!count || *count > remaining())
                return std::nullopt;
            EncodableList list;
            list.reserve(*count);
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto item = value(depth + 1);
                if (!item)
                    return std::nullopt;
                list.push_back(std::move(*item));
            }
            return EncodableValue(std::move(list));
        }
        case TagMap: {
            const auto count = size();
            // An entry takes at least two bytes, one for the key and one for the value. Halving
            // what is left, instead of doubling the count, cannot overflow: with five bytes left,
            // at most two entries pass.
            if (!count || *count > remaining() / 2)
                return std::nullopt;
            EncodableMap map;
            map.reserve(*count);
            for (std::uint64_t i = 0; i < *count; ++i) {
                auto key = value(depth + 1);
                if (!key)
                    return std::nullopt;
                auto item = value(depth + 1);
                if (!item)
                    return std::nullopt;
                // Entries are appended as they come, so repeated keys are all kept.
                map.emplace_back(std::move(*key), std::move(*item));
            }
            return EncodableValue(std::move(map));
        }
        default:
            return std::nullopt;
        }
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

} // namespace

bool operator==(const EncodableValue &a, const EncodableValue &b)
{
    using Base = EncodableValue::variant;
    // Without the casts this operator would pick itself again and never end. The variant's
    // comparison needs the same kind on both sides, so an int64 1 differs from a double 1.0; lists
    // and maps come back here for their elements.
    return static_cast<const Base &>(a) == static_cast<const Base &>(b);
}

// Scans in order, so the first of several equal keys wins. The pointer leads into the map and
// holds only while the map is left unchanged.
const EncodableValue *findTextKey(const EncodableMap &map, std::string_view key)
{
    for (const auto &[entryKey, value] : map) {
        // Keys of another kind give a null text and are passed over.
        if (const auto *text = entryKey.text(); text && *text == key)
            return &value;
    }
    return nullptr;
}

void encodeValue(Bytes &out, const EncodableValue &value)
{
    std::visit(
        [&out](const auto &item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(TagNull);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(item ? TagTrue : TagFalse);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out.push_back(TagInt);
                writeFixed(out, static_cast<std::uint64_t>(item));
            } else if constexpr (std::is_same_v<T, double>) {
                out.push_back(TagDouble);
                writeFixed(out, std::bit_cast<std::uint64_t>(item));
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(TagText);
                writeRaw(out, item.data(), item.size());
            } else if constexpr (std::is_same_v<T, Bytes>) {
                out.push_back(TagBytes);
                writeRaw(out, item.data(), item.size());
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out.push_back(TagList);
                writeSize(out, item.size());
                for (const auto &element : item)
                    encodeValue(out, element);
            } else {
                // Only the map is left for this branch, so a kind added to the variant needs a
                // branch of its own above.
                out.push_back(TagMap);
                writeSize(out, item.size());
                for (const auto &[key, element] : item) {
                    encodeValue(out, key);
                    encodeValue(out, element);
                }
            }
        },
        static_cast<const EncodableValue::variant &>(value));
}

Bytes encodeMethodCall(const MethodCall &call)
{
    Bytes out;
    // The name is written as a full value with tag and size. A call of "ab" with null arguments
    // becomes 05 02 61 62 00.
    encodeValue(out, EncodableValue(call.method));
    encodeValue(out, call.arguments);
    return out;
}

Bytes encodeReply(const MethodReply &reply)
{
    Bytes out;
    switch (reply.kind) {
    // Leaves the buffer empty, which stays distinct from a success holding null, written as 00 00.
    case MethodReply::Kind::NotImplemented:
        break;
    case MethodReply::Kind::Success:
        out.push_back(0);
        encodeValue(out, reply.value);
        break;
    case MethodReply::Kind::Error:
        out.push_back(1);
        encodeValue(out, EncodableValue(reply.errorCode));
        // A missing message goes out as null (00) and an empty one as empty text (05 00), so the
        // receiver can tell them apart.
        encodeValue(out, reply.errorMessage ? EncodableValue(*reply.errorMessage) : EncodableValue());
        break;
    }
    return out;
}

std::optional<EncodableValue> decodeValue(std::span<const std::uint8_t> message)
{
    Reader reader(message);
    auto value = reader.value(0);
    if (!value || !reader.atEnd())
        return std::nullopt;
    return value;
}

std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> message)
{
    Reader reader(message);
    auto method = reader.value(0);
    if (!method || !method->text())
        return std::nullopt;
    // Continues where the name ended, so the two reads must keep this order.
    auto arguments = reader.value(0);
    if (!arguments || !reader.atEnd())
        return std::nullopt;
    // Takes a mutable pointer because text() gives a const one, from which the move would copy.
    // The check above ensures it is not null.
    return MethodCall{std::move(*std::get_if<std::string>(&*method)), std::move(*arguments)};
}

std::optional<MethodReply> decodeReply(std::span<const std::uint8_t> message)
{
    Reader reader(message);
    const auto kind = reader.byte();
    if (!kind)
        return MethodReply::notImplemented();
    if (*kind == 0) {
        auto value = reader.value(0);
        if (!value || !reader.atEnd())
            return std::nullopt;
        return MethodReply::success(std::move(*value));
    }
    if (*kind == 1) {
        auto code = reader.value(0);
        if (!code || !code->text())
            return std::nullopt;
        auto errorMessage = reader.value(0);
        // The end is tested only after the message, the last part of an error reply.
        if (!errorMessage || !reader.atEnd() || !(errorMessage->isNull() || errorMessage->text()))
            return std::nullopt;
        std::optional<std::string> text;
        if (errorMessage->text())
            text = *errorMessage->text();
        return MethodReply::error(*code->text(), std::move(text));
    }
    return std::nullopt;
}

} // namespace platform
