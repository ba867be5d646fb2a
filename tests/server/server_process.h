#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real crm_server program on a free loopback port with a data folder of its own.
class ServerProcess {
public:
    // A fresh temporary data folder, removed with this object.
    ServerProcess();
    ~ServerProcess();

    // Starts the program and waits until it listens; false (with the reason in error()) otherwise.
    bool start(const QStringList &extraArguments = {});
    // SIGTERM, then waits for the exit.
    void stop();
    // SIGKILL: no chance to finish anything.
    void kill();

    int port() const { return m_port; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString dataDir() const { return m_dataDir.path(); }
    // Everything printed to standard output since the last start.
    QString standardOutput();
    // The log since the last start.
    QString log() const;
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dataDir;
    // The server's log goes to a file: a pipe nobody reads would fill up and stall the server.
    QTemporaryDir m_logDir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    qint64 m_logOffset = 0;
    QString m_error;
    int m_port = 0;
};
