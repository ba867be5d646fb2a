/*
 * Keeps JSON trees as reference-counted nodes and makes changed copies while the source stays as
 * it was. A Value holds a kind and, for texts and containers, a pointer to a node: copying takes a
 * reference, moving hands it over, and the last release frees the node. The builders collect
 * entries in vectors and turn them into one node of exact size. Array copies borrow their items
 * from a base array, while object copies share keys and values one by one. An object node has to
 * be filled and passed through finish() before find() can use its index.
 */
#include "json.h"
#include "json_nodes.h"
#include "memory_hints.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace json {

void detail::Arena::next()
{
    // Gives up only the arena's own share: the old chunk stays until the last node in it is
    // released.
    if (m_chunk)
        m_chunk->release();
    // The alignment has to equal the chunk size, because Chunk::of() finds the header by masking a
    // node's address.
    void *memory = ::operator new(Chunk::size, std::align_val_t(Chunk::size));
    memory::adviseLargePages(memory, Chunk::size);
    m_chunk = new (memory) Chunk;
    m_at = static_cast<char *>(memory) + Chunk::header;
    m_end = static_cast<char *>(memory) + Chunk::size;
}

void *detail::Arena::allocateLarge(std::size_t bytes)
{
    // Whole large pages: the last one would be taken whole anyway.
    const std::size_t total = (Chunk::header + bytes + Chunk::size - 1) & ~(Chunk::size - 1);
    // A node of 3 MiB plus the 64-byte header rounds up to 4 MiB. The node starts in the first 2
    // MiB, so masking its address still leads to the header.
    void *memory = ::operator new(total, std::align_val_t(Chunk::size));
    memory::adviseLargePages(memory, total);
    new (memory) Chunk; // counts the one node
    return static_cast<char *>(memory) + Chunk::header;
}

using detail::ArrayNode;
using detail::ObjectEntry;
using detail::ObjectNode;
using detail::StringNode;

namespace {

const Value &sharedNull() noexcept
{
    // Static, so the reference that Object::get() returns for an absent key does not depend on the
    // object's lifetime.
    static const Value null;
    return null;
}

bool sameKey(const StringNode *node, QStringView key) noexcept
{
    // The length test comes first, so memcmp never reads past the shorter text.
    return node->length == key.size() &&
           std::memcmp(node->data(), key.utf16(), sizeof(char16_t) * std::size_t(key.size())) == 0;
}

// The order of an object's key index: by length, then by content. Any strict order serves the
// lookup; this one mostly decides on the length alone.
bool keyBefore(const StringNode *node, QStringView key) noexcept
{
    if (node->length != key.size())
        return node->length < key.size();
    // Compares bytes rather than UTF-16 units, so the order need not be alphabetical: "b" sorts
    // before "aa" by length alone. finish() and find() must both use this order, or the binary
    // search misses keys.
    return std::memcmp(node->data(), key.utf16(), sizeof(char16_t) * std::size_t(key.size())) < 0;
}

} // namespace

// ---- Value ----

Value::Value(QStringView text)
    : m_type(Type::String)
{
    m_u.s = StringNode::make(text);
}

Value::Value(const Array &array) noexcept
    : m_type(Type::Array)
{
    // A null node is the empty array; the kind stays Array, so the value does not become JSON
    // null.
    m_u.a = array.m_node;
    if (m_u.a)
        m_u.a->retain();
}

Value::Value(const Object &object) noexcept
    : m_type(Type::Object)
{
    m_u.o = object.m_node;
    if (m_u.o)
        m_u.o->retain();
}

Value::Value(Array &&array) noexcept
    : m_type(Type::Array)
{
    m_u.a = std::exchange(array.m_node, nullptr);
}

Value::Value(Object &&object) noexcept
    : m_type(Type::Object)
{
    m_u.o = std::exchange(object.m_node, nullptr);
}

void Value::retain() const noexcept
{
    switch (m_type) {
    case Type::String:
        // No null test here: unlike an empty container, an empty text has a node of its own.
        m_u.s->retain();
        break;
    case Type::Array:
        if (m_u.a)
            m_u.a->retain();
        break;
    case Type::Object:
        if (m_u.o)
            m_u.o->retain();
        break;
    default:
        break;
    }
}

Value &Value::operator=(const Value &other) noexcept
{
    if (this != &other) {
        // The copy takes its reference before the old content is released, so assigning a value
        // from inside this value's own tree does not free it midway.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value &Value::operator=(Value &&other) noexcept
{
    if (this != &other) {
        release();
        m_type = other.m_type;
        m_u = other.m_u;
        // The new place owns what it holds. A borrowed source has no reference to give, so one is
        // taken here; otherwise a later release would drop a reference nobody took.
        m_borrowed = false;
        if (other.m_borrowed)
            retain();
        other.m_type = Type::Null;
        other.m_borrowed = false;
        other.m_u.i = 0;
    }
    return *this;
}

void Value::release() noexcept
{
    // The reference that the array node holds on its base keeps a borrowed item alive, so there is
    // nothing to give back. Kind and payload are left as they were: the caller must overwrite them
    // or end the value's life.
    if (m_borrowed)
        return;
    switch (m_type) {
    case Type::String:
        StringNode::release(m_u.s);
        break;
    case Type::Array:
        ArrayNode::release(m_u.a);
        break;
    case Type::Object:
        ObjectNode::release(m_u.o);
        break;
    default:
        break;
    }
}

bool Value::toBool(bool defaultValue) const noexcept
{
    return m_type == Type::Bool ? m_u.b : defaultValue;
}

std::int64_t Value::toInt(std::int64_t defaultValue) const noexcept
{
    // Doubles are not converted, even whole ones: 3.0 yields the default.
    return m_type == Type::Int ? m_u.i : defaultValue;
}

double Value::toDouble(double defaultValue) const noexcept
{
    if (m_type == Type::Double)
        return m_u.d;
    // Integers beyond 2^53 in magnitude may be rounded here.
    if (m_type == Type::Int)
        return double(m_u.i);
    return defaultValue;
}

QStringView Value::toStringView() const noexcept
{
    return m_type == Type::String ? m_u.s->view() : QStringView();
}

QString Value::toString(const QString &defaultValue) const
{
    return m_type == Type::String ? m_u.s->view().toString() : defaultValue;
}

Array Value::toArray() const noexcept
{
    if (m_type != Type::Array || !m_u.a)
        return {};
    // The private constructor adopts a reference without taking one, hence the retain first. The
    // result then outlives this value, even a borrowed one.
    m_u.a->retain();
    return Array(m_u.a);
}

Object Value::toObject() const noexcept
{
    if (m_type != Type::Object || !m_u.o)
        return {};
    m_u.o->retain();
    return Object(m_u.o);
}

QVariant Value::toVariant() const
{
    switch (m_type) {
    case Type::Null:
        // A valid QVariant holding nullptr, which stays distinct from an invalid, empty QVariant.
        return QVariant::fromValue(nullptr);
    case Type::Bool:
        return m_u.b;
    case Type::Int:
        return qlonglong(m_u.i);
    case Type::Double:
        return m_u.d;
    case Type::String:
        return toString();
    case Type::Array: {
        QVariantList list;
        const Array array = toArray();
        list.reserve(array.size());
        for (const Value &item : array)
            list.append(item.toVariant());
        return list;
    }
    case Type::Object: {
        QVariantMap map;
        const Object object = toObject();
        for (qsizetype i = 0; i < object.size(); ++i)
            map.insert(object.keyAt(i).toString(), object.valueAt(i).toVariant());
        return map;
    }
    }
    return {};
}

bool operator==(const Value &a, const Value &b) noexcept
{
    // Kinds must match before contents are compared, so the integer 1 and the double 1.0 are
    // unequal.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Type::Null:
        return true;
    case Type::Bool:
        return a.m_u.b == b.m_u.b;
    case Type::Int:
        return a.m_u.i == b.m_u.i;
    case Type::Double:
        return a.m_u.d == b.m_u.d;
    case Type::String:
        return a.m_u.s == b.m_u.s || a.m_u.s->view() == b.m_u.s->view();
    case Type::Array:
        return a.toArray() == b.toArray();
    case Type::Object:
        return a.toObject() == b.toObject();
    }
    return false;
}

// ---- Array ----

Array::Array(std::initializer_list<Value> values)
{
    ArrayBuilder builder(qsizetype(values.size()));
    for (const Value &value : values)
        builder.append(value);
    *this = builder.build();
}

Array::Array(const Array &other) noexcept
    : m_node(other.m_node)
{
    if (m_node)
        m_node->retain();
}

Array::~Array()
{
    ArrayNode::release(m_node);
}

qsizetype Array::size() const noexcept
{
    return m_node ? qsizetype(m_node->count) : 0;
}

const Value &Array::at(qsizetype index) const noexcept
{
    // There is no range check: the index must lie in 0 to size() - 1, and an empty array has no
    // node to read.
    return m_node->items()[index];
}

const Value *Array::begin() const noexcept
{
    return m_node ? m_node->items() : nullptr;
}

// A new node of `count` items sharing this array's items: item i goes to place i + shift, except
// the one at `skip`, which is left out. The caller constructs the one place left free before
// anything can throw. Items this array holds a reference to are borrowed under one reference to
// it; items it borrows itself are borrowed from its base; the few items a copy owns (put in by
// earlier copies) take a reference each.
ArrayNode *Array::shareItems(qsizetype count, qsizetype shift, qsizetype skip) const
{
    ArrayNode *node = ArrayNode::allocate(count);
    // Say B is A with x appended, and C is B with y appended. C takes A as its base, not B: the
    // items B borrowed are borrowed from A again, x gets a reference of its own, and B can go away
    // first.
    const ArrayNode *root = m_node->base ? m_node->base : m_node;
    const bool sourceIsRoot = root == m_node;
    const Value *items = m_node->items();
    Value *out = node->items();
    for (std::int64_t i = 0; i < m_node->count; ++i) {
        if (i == skip)
            continue;
        Value *place = out + i + shift;
        new (place) Value();
        place->m_type = items[i].m_type;
        place->m_u = items[i].m_u;
        // Only kinds from String on have a node to borrow; null, booleans and numbers are complete
        // once their payload is copied.
        if (sourceIsRoot || items[i].m_borrowed)
            place->m_borrowed = items[i].m_type >= Type::String;
        else
            place->retain();
    }
    // This one reference covers all borrowed items. It also keeps the whole base alive as long as
    // the copy, including an item the copy has replaced.
    root->retain();
    node->base = root;
    return node;
}

Array Array::prepended(const Value &value) const
{
    // shareItems() reads the node without a test, so the empty array must be handled before it.
    if (isEmpty())
        return Array{value};
    // With three items, places 1 to 3 are filled from 0 to 2, and place 0 is left for the new
    // value.
    ArrayNode *node = shareItems(size() + 1, 1, -1);
    new (&node->items()[0]) Value(value);
    return Array(node);
}

Array Array::appended(const Value &value) const
{
    if (isEmpty())
        return Array{value};
    ArrayNode *node = shareItems(size() + 1, 0, -1);
    new (&node->items()[size()]) Value(value);
    return Array(node);
}

Array Array::replaced(qsizetype index, const Value &value) const
{
    // An index out of range is no error: the result shares this very container.
    if (index < 0 || index >= size())
        return *this;
    ArrayNode *node = shareItems(size(), 0, index);
    new (&node->items()[index]) Value(value);
    return Array(node);
}

bool operator==(const Array &a, const Array &b) noexcept
{
    // Besides saving the walk, this makes an array holding a NaN equal to itself, though two
    // separately built ones differ.
    if (a.m_node == b.m_node)
        return true;
    if (a.size() != b.size())
        return false;
    return std::equal(a.begin(), a.end(), b.begin());
}

Array ArrayBuilder::build()
{
    // Keeps the rule that an empty array has no node.
    if (m_values.empty())
        return {};
    ArrayNode *node = ArrayNode::allocate(qsizetype(m_values.size()));
    for (std::size_t i = 0; i < m_values.size(); ++i)
        new (&node->items()[i]) Value(std::move(m_values[i]));
    // The values have been moved out; clearing leaves the builder ready for another array.
    m_values.clear();
    return Array(node);
}

// ---- Object ----

void ObjectNode::finish()
{
    if (!indexed)
        return;
    // Sorts positions rather than entries, so document order survives. The index lies after the
    // full capacity of entries, and count must be final before this runs.
    std::int32_t *order = index();
    for (std::int32_t i = 0; i < count; ++i)
        order[i] = i;
    const ObjectEntry *items = entries();
    std::sort(order, order + count, [items](std::int32_t a, std::int32_t b) {
        return keyBefore(items[a].key, items[b].key->view());
    });
}

// Uses no index, so it also works on a node that is still being filled.
std::int32_t ObjectNode::linearFind(QStringView key, std::int32_t limit) const noexcept
{
    const ObjectEntry *items = entries();
    for (std::int32_t i = 0; i < limit; ++i) {
        if (sameKey(items[i].key, key))
            return i;
    }
    return -1;
}

const Value *ObjectNode::find(QStringView key) const noexcept
{
    if (!indexed) {
        const std::int32_t at = linearFind(key, count);
        return at < 0 ? nullptr : &entries()[at].value;
    }
    const std::int32_t *order = index();
    const ObjectEntry *items = entries();
    const std::int32_t *found =
        std::lower_bound(order, order + count, key, [items](std::int32_t entry, QStringView k) {
            return keyBefore(items[entry].key, k);
        });
    // lower_bound yields the first key not ordered before the wanted one, which for an absent key
    // is a neighbour or the end. Only the equality test makes it a hit.
    if (found != order + count && sameKey(items[*found].key, key))
        return &items[*found].value;
    return nullptr;
}

Object::Object(std::initializer_list<std::pair<QStringView, Value>> entries)
{
    ObjectBuilder builder;
    for (const auto &[key, value] : entries)
        builder.insert(key, value);
    *this = builder.build();
}

Object::Object(const Object &other) noexcept
    : m_node(other.m_node)
{
    if (m_node)
        m_node->retain();
}

Object::~Object()
{
    ObjectNode::release(m_node);
}

qsizetype Object::size() const noexcept
{
    return m_node ? qsizetype(m_node->count) : 0;
}

const Value *Object::find(QStringView key) const noexcept
{
    return m_node ? m_node->find(key) : nullptr;
}

const Value &Object::get(QStringView key) const noexcept
{
    const Value *found = find(key);
    return found ? *found : sharedNull();
}

QStringView Object::keyAt(qsizetype index) const noexcept
{
    return m_node->entries()[index].key->view();
}

const Value &Object::valueAt(qsizetype index) const noexcept
{
    return m_node->entries()[index].value;
}

namespace {

// Copies `source` with the entry at `skip` left out (or none, when skip < 0), room for `extra`
// more entries. Keys are shared, not copied.
ObjectNode *copyEntries(const ObjectNode *source, std::int32_t skip, std::int32_t extra)
{
    const std::int32_t sourceCount = source ? source->count : 0;
    const std::int32_t kept = sourceCount - (skip >= 0 ? 1 : 0);
    // The capacity decides whether there is an index: growing from 32 to 33 entries gives the copy
    // one, and removing an entry from 33 yields a copy without.
    ObjectNode *node = ObjectNode::allocate(kept + extra);
    std::int32_t out = 0;
    for (std::int32_t i = 0; i < sourceCount; ++i) {
        if (i == skip)
            continue;
        const ObjectEntry &entry = source->entries()[i];
        // The entry stores a plain pointer, so the key's reference is taken by hand; copying the
        // value takes its own.
        entry.key->retain();
        new (&node->entries()[out]) ObjectEntry{entry.key, entry.value};
        ++out;
    }
    node->count = out;
    return node;
}

} // namespace

Object Object::inserted(QStringView key, const Value &value) const
{
    // Scans instead of calling find(), because the position is needed to address the same entry in
    // the copy.
    const std::int32_t at = m_node ? m_node->linearFind(key, m_node->count) : -1;
    if (at >= 0) {
        ObjectNode *node = copyEntries(m_node, -1, 0);
        // Writing in place is allowed only because nobody else holds this fresh node yet.
        node->entries()[at].value = value;
        node->finish();
        return Object(node);
    }
    ObjectNode *node = copyEntries(m_node, -1, 1);
    new (&node->entries()[node->count]) ObjectEntry{StringNode::make(key), value};
    ++node->count;
    // Runs after the new entry is counted, since an index built earlier would not contain it.
    node->finish();
    return Object(node);
}

Object Object::removed(QStringView key) const
{
    const std::int32_t at = m_node ? m_node->linearFind(key, m_node->count) : -1;
    if (at < 0)
        return *this;
    // Removing the only entry gives the null node, the single form of an empty object.
    if (m_node->count == 1)
        return {};
    ObjectNode *node = copyEntries(m_node, at, 0);
    node->finish();
    return Object(node);
}

bool operator==(const Object &a, const Object &b) noexcept
{
    if (a.m_node == b.m_node)
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Entries are compared by position, so key order counts: {"a":1,"b":2} differs from
        // {"b":2,"a":1}.
        if (a.keyAt(i) != b.keyAt(i) || !(a.valueAt(i) == b.valueAt(i)))
            return false;
    }
    return true;
}

ObjectBuilder::ObjectBuilder(const Object &start)
{
    // Leaves room for one added key without growing the vector.
    m_entries.reserve(std::size_t(start.size()) + 1);
    for (qsizetype i = 0; i < start.size(); ++i)
        m_entries.push_back({start.keyAt(i).toString(), start.valueAt(i)});
}

ObjectBuilder &ObjectBuilder::insert(QStringView key, Value value)
{
    // Scanning for the key keeps keys unique, which build() relies on, but the cost of adding many
    // keys grows with the square of their number.
    for (Entry &entry : m_entries) {
        if (entry.key == key) {
            entry.value = std::move(value);
            return *this;
        }
    }
    m_entries.push_back({key.toString(), std::move(value)});
    return *this;
}

ObjectBuilder &ObjectBuilder::remove(QStringView key)
{
    std::erase_if(m_entries, [key](const Entry &entry) { return entry.key == key; });
    return *this;
}

Object ObjectBuilder::build()
{
    if (m_entries.empty())
        return {};
    ObjectNode *node = ObjectNode::allocate(qsizetype(m_entries.size()));
    std::int32_t out = 0;
    for (Entry &entry : m_entries) {
        // Keys are copied into new nodes, while values are moved and leave nulls behind, which is
        // why the entries are cleared below.
        new (&node->entries()[out]) ObjectEntry{StringNode::make(entry.key), std::move(entry.value)};
        ++out;
    }
    node->count = out;
    node->finish();
    m_entries.clear();
    return Object(node);
}

} // namespace json
