/*
 * Creates the Qt application and returns runPortable's result as exit code.
 */
#include "portable/portable_host.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    return host::runPortable(application, QGuiApplication::arguments());
}
