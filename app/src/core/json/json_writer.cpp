#include "json.h"
#include "json_nodes.h"

#include <charconv>
#include <cmath>

namespace json {

namespace {

class Writer {
public:
    explicit Writer(QByteArray &out)
        : m_out(out)
    {}

    void write(const Value &value)
    {
        switch (value.type()) {
        case Type::Null:
            m_out.append("null");
            break;
        case Type::Bool:
            m_out.append(value.toBool() ? "true" : "false");
            break;
        case Type::Int: {
            char buffer[24];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.toInt());
            m_out.append(buffer, result.ptr - buffer);
            break;
        }
        case Type::Double:
            writeDouble(value.toDouble());
            break;
        case Type::String:
            writeString(value.toStringView());
            break;
        case Type::Array: {
            m_out.append('[');
            bool first = true;
            for (const Value &item : value.toArray()) {
                if (!first)
                    m_out.append(',');
                first = false;
                write(item);
            }
            m_out.append(']');
            break;
        }
        case Type::Object: {
            const Object object = value.toObject();
            m_out.append('{');
            for (qsizetype i = 0; i < object.size(); ++i) {
                if (i)
                    m_out.append(',');
                writeString(object.keyAt(i));
                m_out.append(':');
                write(object.valueAt(i));
            }
            m_out.append('}');
            break;
        }
        }
    }

private:
    void writeDouble(double number)
    {
        if (!std::isfinite(number))
            throw WriteError("JSON cannot hold a non-finite number");
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        const std::string_view text(buffer, std::size_t(result.ptr - buffer));
        m_out.append(text.data(), qsizetype(text.size()));
        // Shortest form of an integral double has no point ("7"); keep it a double on the wire.
        if (text.find_first_of(".e") == std::string_view::npos)
            m_out.append(".0");
    }

    void writeString(QStringView text)
    {
        static const char hex[] = "0123456789abcdef";
        m_out.append('"');
        const char16_t *s = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i];
            if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
                m_out.append(char(c));
            } else if (c < 0x80) {
                switch (c) {
                case u'"':
                    m_out.append("\\\"");
                    break;
                case u'\\':
                    m_out.append("\\\\");
                    break;
                case u'\n':
                    m_out.append("\\n");
                    break;
                case u'\r':
                    m_out.append("\\r");
                    break;
                case u'\t':
                    m_out.append("\\t");
                    break;
                case u'\b':
                    m_out.append("\\b");
                    break;
                case u'\f':
                    m_out.append("\\f");
                    break;
                default: {
                    const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    m_out.append(escaped, 6);
                }
                }
            } else if (c < 0x800) {
                m_out.append(char(0xC0 | (c >> 6)));
                m_out.append(char(0x80 | (c & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
                ++i;
                m_out.append(char(0xF0 | (cp >> 18)));
                m_out.append(char(0x80 | ((cp >> 12) & 0x3F)));
                m_out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                m_out.append(char(0x80 | (cp & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                // A lone surrogate has no UTF-8 form; the escape keeps it and stays valid JSON.
                const char escaped[] = {
                    '\\', 'u', hex[c >> 12], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF]};
                m_out.append(escaped, 6);
            } else {
                m_out.append(char(0xE0 | (c >> 12)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3F)));
                m_out.append(char(0x80 | (c & 0x3F)));
            }
        }
        m_out.append('"');
    }

    QByteArray &m_out;
};

} // namespace

QByteArray serialize(const Value &value)
{
    QByteArray out;
    Writer(out).write(value);
    return out;
}

} // namespace json
