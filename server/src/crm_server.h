#pragma once

#include "server_options.h"

#include <memory>

namespace crmserver {

class Database;

// The HTTP server over one data folder: every endpoint of the client, the public booking
// endpoints and the password-reset page.
class CrmServer {
public:
    // Opens (creating when needed) the database in the data folder.
    explicit CrmServer(const ServerOptions &options);
    ~CrmServer();

    // Binds the listening socket; false when the address is taken or invalid.
    bool bind();
    int port() const;
    // Serves until stop(); returns at once when bind() did not succeed.
    void run();
    // Safe from any thread.
    void stop();

    Database &database();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The program: command line, data folder, demo, signals. Returns the exit code.
int runServer(int argc, char **argv);

} // namespace crmserver
