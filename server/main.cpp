/*
 * Hands the command line to runServer() and returns its exit code.
 */
#include "crm_server.h"

int main(int argc, char **argv)
{
    return crmserver::runServer(argc, argv);
}
