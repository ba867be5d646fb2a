/*
 * Turns test options into a sample snapshot, wraps it with its version and read-only flag, and
 * serializes the result. The byte form is built from the document form, so both carry the same
 * data, and the cache keeps one byte array per order count.
 */
#include "workspace_generator.h"

#include "sample_workspace.h"

#include <map>

namespace testsupport {

json::Object generateWorkspaceDocument(const WorkspaceOptions &options)
{
    sample::Options sampleOptions;
    sampleOptions.orders = int(options.orders);
    sampleOptions.seed = options.seed;
    sampleOptions.now = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(options.now.time_since_epoch()).count(),
        Qt::UTC);
    sampleOptions.organizationName = options.organizationName;
    // The client must cope with what other writers leave in a workspace.
    sampleOptions.foreignTraces = true;
    return json::Object{
        {u"snapshot", sample::generateSnapshot(sampleOptions)},
        {u"version", options.version},
        {u"readOnly", options.readOnly},
    };
}

QByteArray generateWorkspaceBytes(const WorkspaceOptions &options)
{
    return json::serialize(generateWorkspaceDocument(options));
}

const QByteArray &cachedWorkspaceBytes(qsizetype orders)
{
    // Entries are not erased, and inserting into a map leaves its other nodes in place, so a
    // returned reference outlives later calls with other sizes.
    static std::map<qsizetype, QByteArray> cache;
    auto found = cache.find(orders);
    if (found == cache.end()) {
        WorkspaceOptions options;
        options.orders = orders;
        found = cache.emplace(orders, generateWorkspaceBytes(options)).first;
    }
    return found->second;
}

} // namespace testsupport
