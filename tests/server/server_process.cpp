/*
 * Runs the server as a child process: start() launches it on a port the system picks and reads
 * that port from its output, and stop() or kill() ends it. The data folder and the log belong to
 * the object and not to one run, so a restart finds what the earlier run left. Standard output
 * gathers in m_stdout from whichever method reads the pipe next, while log() reads its file from
 * the offset noted at start.
 */
#include "server_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

ServerProcess::ServerProcess() = default;

ServerProcess::~ServerProcess()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        kill();
}

bool ServerProcess::start(const QStringList &extraArguments)
{
    m_stdout.clear();
    m_port = 0;
    const QString logPath = m_logDir.filePath(QStringLiteral("crm_server.log"));
    // The log is appended to across starts, so its size now marks where this run's part begins; a
    // file that does not exist yet gives 0.
    m_logOffset = QFileInfo(logPath).size();
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(logPath, QIODevice::Append);
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"),
                          m_dataDir.path()};
    arguments += extraArguments;
    m_process->start(QStringLiteral(CRM_SERVER_PATH), arguments);
    if (!m_process->waitForStarted(30000)) {
        m_error = m_process->errorString();
        return false;
    }
    // Generous: the machine may be busy, and a demo start hashes three passwords first.
    const QDeadlineTimer deadline(120000);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    while (!deadline.hasExpired()) {
        // The short wait lets each round notice an exit or the deadline even when the program
        // prints nothing.
        m_process->waitForReadyRead(200);
        m_stdout += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(m_stdout));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("crm_server exited: ") + log();
            return false;
        }
    }
    m_error = QStringLiteral("crm_server did not start listening");
    return false;
}

void ServerProcess::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(60000))
        kill();
    m_stdout += m_process->readAllStandardOutput();
}

void ServerProcess::kill()
{
    // Without this guard processId() would be 0 for an ended process, and ::kill() with 0 signals
    // the caller's whole process group.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process->processId()), SIGKILL);
    m_process->waitForFinished(60000);
    m_stdout += m_process->readAllStandardOutput();
}

QString ServerProcess::standardOutput()
{
    if (m_process)
        m_stdout += m_process->readAllStandardOutput();
    return QString::fromUtf8(m_stdout);
}

QString ServerProcess::log() const
{
    QFile file(m_logDir.filePath(QStringLiteral("crm_server.log")));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_logOffset))
        return {};
    return QString::fromUtf8(file.readAll());
}
