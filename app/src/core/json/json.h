#pragma once

// The JSON value type of the app and the server.
//
// Values are immutable and share their containers: copying a Value, Array or Object copies a
// reference, so a snapshot copy with one list replaced costs a few reference counts, not a copy of
// the tree. Objects keep their keys in order (a replaced key keeps its place, a new key goes
// last); integers and floating-point numbers stay apart.

#include "format_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace json {

enum class Type : std::uint8_t { Null, Bool, Int, Double, String, Array, Object };

namespace detail {
struct StringNode;
struct ArrayNode;
struct ObjectNode;
} // namespace detail

class Array;
class Object;

class Value {
public:
    Value() noexcept {}
    Value(std::nullptr_t) noexcept {}
    Value(bool value) noexcept
        : m_type(Type::Bool)
    {
        m_u.b = value;
    }
    template<std::integral T>
    requires(!std::same_as<T, bool>) Value(T value)
    noexcept
        : m_type(Type::Int)
    {
        m_u.i = static_cast<std::int64_t>(value);
    }
    Value(double value) noexcept
        : m_type(Type::Double)
    {
        m_u.d = value;
    }
    Value(QStringView text);
    Value(const QString &text)
        : Value(QStringView(text))
    {}
    Value(const char16_t *text)
        : Value(QStringView(text))
    {}
    Value(QLatin1StringView text)
        : Value(QString(text))
    {}
    Value(const char *utf8)
        : Value(QString::fromUtf8(utf8))
    {}
    Value(const Array &array) noexcept;
    Value(const Object &object) noexcept;
    Value(Array &&array) noexcept;
    Value(Object &&object) noexcept;

    // Inline, so that values without a node (null, booleans, numbers) cost no call to copy, move
    // or destroy.
    Value(const Value &other) noexcept
        : m_type(other.m_type)
        , m_u(other.m_u)
    {
        if (m_type >= Type::String)
            retain();
    }
    Value(Value &&other) noexcept
        : m_type(other.m_type)
        , m_u(other.m_u)
    {
        // A borrowed item holds no reference to hand over.
        if (other.m_borrowed)
            retain();
        other.m_type = Type::Null;
        other.m_borrowed = false;
        other.m_u.i = 0;
    }
    Value &operator=(const Value &other) noexcept;
    Value &operator=(Value &&other) noexcept;
    ~Value()
    {
        if (m_type >= Type::String && !m_borrowed)
            release();
    }

    Type type() const noexcept { return m_type; }
    bool isNull() const noexcept { return m_type == Type::Null; }
    bool isBool() const noexcept { return m_type == Type::Bool; }
    bool isInt() const noexcept { return m_type == Type::Int; }
    bool isDouble() const noexcept { return m_type == Type::Double; }
    bool isNumber() const noexcept { return m_type == Type::Int || m_type == Type::Double; }
    bool isString() const noexcept { return m_type == Type::String; }
    bool isArray() const noexcept { return m_type == Type::Array; }
    bool isObject() const noexcept { return m_type == Type::Object; }

    // Each accessor answers its default when the value is of another kind.
    bool toBool(bool defaultValue = false) const noexcept;
    std::int64_t toInt(std::int64_t defaultValue = 0) const noexcept; // integers only
    double toDouble(double defaultValue = 0) const noexcept;          // integers and doubles
    QStringView toStringView() const noexcept;                        // valid while the value lives
    QString toString(const QString &defaultValue = {}) const;
    Array toArray() const noexcept;
    Object toObject() const noexcept;

    // For views that bind plain values; objects lose nothing but their key order.
    QVariant toVariant() const;

    friend bool operator==(const Value &a, const Value &b) noexcept;

private:
    friend class Reader;
    friend class Array;
    explicit Value(detail::StringNode *adopted) noexcept
        : m_type(Type::String)
    {
        m_u.s = adopted;
    }
    void retain() const noexcept;
    void release() noexcept;

    Type m_type = Type::Null;
    // Set only on items of an array copy whose node holds one reference for all of them (see
    // Array::prepended): such an item takes no reference of its own, and any copy of it does.
    bool m_borrowed = false;
    union {
        bool b;
        std::int64_t i;
        double d;
        detail::StringNode *s;
        detail::ArrayNode *a;
        detail::ObjectNode *o;
    } m_u{};
};

class Array {
public:
    Array() noexcept = default;
    Array(std::initializer_list<Value> values);
    Array(const Array &other) noexcept;
    Array(Array &&other) noexcept
        : m_node(std::exchange(other.m_node, nullptr))
    {}
    Array &operator=(Array other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }
    ~Array();

    qsizetype size() const noexcept;
    bool isEmpty() const noexcept { return size() == 0; }
    const Value &at(qsizetype index) const noexcept;
    const Value &operator[](qsizetype index) const noexcept { return at(index); }
    const Value *begin() const noexcept;
    const Value *end() const noexcept { return begin() + size(); }

    // Shallow copies: the elements are shared with this array. The copy takes one reference for
    // all the elements it shares rather than one each, so copying a list of 100,000 records
    // touches only the list, never the records.
    Array prepended(const Value &value) const;
    Array appended(const Value &value) const;
    Array replaced(qsizetype index, const Value &value) const;

    // Same container (not merely equal contents); lets callers and tests see sharing.
    bool isSharedWith(const Array &other) const noexcept { return m_node == other.m_node; }

    friend bool operator==(const Array &a, const Array &b) noexcept;

private:
    friend class Value;
    friend class ArrayBuilder;
    friend class Reader;
    explicit Array(detail::ArrayNode *adopted) noexcept
        : m_node(adopted)
    {}
    detail::ArrayNode *shareItems(qsizetype count, qsizetype shift, qsizetype skip) const;
    detail::ArrayNode *m_node = nullptr; // null is the empty array
};

class ArrayBuilder {
public:
    explicit ArrayBuilder(qsizetype reserve = 0) { m_values.reserve(std::size_t(reserve)); }
    ArrayBuilder &append(Value value)
    {
        m_values.push_back(std::move(value));
        return *this;
    }
    qsizetype size() const noexcept { return qsizetype(m_values.size()); }
    Array build();

private:
    std::vector<Value> m_values;
};

class Object {
public:
    Object() noexcept = default;
    Object(std::initializer_list<std::pair<QStringView, Value>> entries);
    Object(const Object &other) noexcept;
    Object(Object &&other) noexcept
        : m_node(std::exchange(other.m_node, nullptr))
    {}
    Object &operator=(Object other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }
    ~Object();

    qsizetype size() const noexcept;
    bool isEmpty() const noexcept { return size() == 0; }
    bool contains(QStringView key) const noexcept { return find(key) != nullptr; }
    const Value *find(QStringView key) const noexcept;      // null when the key is absent
    Value value(QStringView key) const { return get(key); } // null when the key is absent
    const Value &get(QStringView key) const noexcept;       // a shared null when absent
    const Value &operator[](QStringView key) const noexcept { return get(key); }
    QStringView keyAt(qsizetype index) const noexcept;
    const Value &valueAt(qsizetype index) const noexcept;

    // Shallow copies: a replaced key keeps its place, a new key goes last.
    Object inserted(QStringView key, const Value &value) const;
    Object removed(QStringView key) const;

    bool isSharedWith(const Object &other) const noexcept { return m_node == other.m_node; }

    friend bool operator==(const Object &a, const Object &b) noexcept;

private:
    friend class Value;
    friend class ObjectBuilder;
    friend class Reader;
    explicit Object(detail::ObjectNode *adopted) noexcept
        : m_node(adopted)
    {}
    detail::ObjectNode *m_node = nullptr; // null is the empty object
};

// Builds an object key by key; insert() on a present key replaces its value in place.
class ObjectBuilder {
public:
    ObjectBuilder() = default;
    explicit ObjectBuilder(const Object &start);
    ObjectBuilder &insert(QStringView key, Value value);
    ObjectBuilder &remove(QStringView key);
    Object build();

private:
    struct Entry {
        QString key;
        Value value;
    };
    std::vector<Entry> m_entries;
};

// Raised by parse() for anything that is not one strict JSON text: syntax, invalid UTF-8,
// trailing content, numbers out of range, nesting deeper than the reader allows.
class ParseError : public FormatError {
public:
    using FormatError::FormatError;
};

// Raised by serialize() for a value JSON cannot carry (a non-finite double).
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Value parse(QByteArrayView utf8);
QByteArray serialize(const Value &value);

} // namespace json
