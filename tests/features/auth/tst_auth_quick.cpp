/*
 * Runs the auth QML tests with QuickSetup preparing each engine.
 */
#include "scripted_server.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(auth_quick, QuickSetup)
