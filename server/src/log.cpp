/*
 * Builds each timestamped line before taking the lock and writes it under the lock, so lines from
 * parallel threads never mix.
 */
#include "log.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace crmserver {

void logLine(const QString &text)
{
    static std::mutex mutex;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz") + u' ' + text + u'\n').toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace crmserver
