// json::parse against simdjson's DOM parser on the same bytes: both must accept or both refuse,
// and what they accept must be the same value. What parse gives must survive serialize and
// parse again unchanged, and the shallow copies of arrays must read as their contents.

#include "json.h"

#include <simdjson.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void mismatch(const char *what)
{
    fprintf(stderr, "fuzz_json: %s\n", what);
    std::abort();
}

// The reference reading: simdjson's DOM, turned into our values the way the DOM parser's
// results have always been taken (a repeated key keeps its first place and takes the last value).
json::Value reference(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::NULL_VALUE:
        return json::Value();
    case element_type::BOOL:
        return json::Value(bool(element.get_bool().value_unsafe()));
    case element_type::INT64:
        return json::Value(element.get_int64().value_unsafe());
    case element_type::UINT64:
        return json::Value(double(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return json::Value(element.get_double().value_unsafe());
    case element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        return json::Value(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    case element_type::ARRAY: {
        json::ArrayBuilder builder;
        const simdjson::dom::array array = element.get_array().value_unsafe();
        for (simdjson::dom::element item : array)
            builder.append(reference(item));
        return json::Value(builder.build());
    }
    case element_type::OBJECT: {
        json::ObjectBuilder builder;
        const simdjson::dom::object object = element.get_object().value_unsafe();
        for (simdjson::dom::key_value_pair field : object)
            builder.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
                           reference(field.value));
        return json::Value(builder.build());
    }
    }
    return json::Value();
}

void checkCopies(const json::Array &array)
{
    if (array.isEmpty())
        return;
    const json::Value marker(QStringLiteral("marker"));
    json::Array copy = array.prepended(marker);
    copy = copy.replaced(copy.size() - 1, json::Value(7));
    copy = copy.appended(array.at(0));
    if (copy.size() != array.size() + 2 || !(copy.at(0) == marker) ||
        !(copy.at(copy.size() - 1) == array.at(0)))
        mismatch("array copy lost its ends");
    for (qsizetype i = 0; i + 1 < array.size(); ++i) {
        if (!(copy.at(i + 1) == array.at(i)))
            mismatch("array copy changed an item");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static simdjson::dom::parser parser;
    simdjson::dom::element root;
    const bool referenceAccepts = !parser.parse(reinterpret_cast<const char *>(data), size).get(root);

    json::Value value;
    try {
        value = json::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const json::ParseError &) {
        if (referenceAccepts)
            mismatch("parse refused what simdjson accepts");
        return 0;
    }
    if (!referenceAccepts)
        mismatch("parse accepted what simdjson refuses");
    if (!(value == reference(root)))
        mismatch("parse and simdjson read different values");

    const QByteArray written = json::serialize(value);
    const json::Value again = json::parse(written);
    if (!(again == value) || json::serialize(again) != written)
        mismatch("serialize and parse do not round-trip");

    if (value.isArray())
        checkCopies(value.toArray());
    if (value.isObject()) {
        const json::Object object = value.toObject();
        for (qsizetype i = 0; i < object.size(); ++i) {
            if (!(object.get(object.keyAt(i)) == object.valueAt(i)))
                mismatch("a key does not find its value");
            if (object.valueAt(i).isArray())
                checkCopies(object.valueAt(i).toArray());
        }
    }
    return 0;
}
