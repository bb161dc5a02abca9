#pragma once

#include "platform/Application.h"

#include <QtTest>

// Runs a widget test under the program's own application object, so that
// windows see their input the way they do in the program.
#define KORVANT_TEST_MAIN(TestObject)                \
    int main(int argc, char** argv)                  \
    {                                                \
        Application app(argc, argv);                 \
        TestObject test;                             \
        QTEST_SET_MAIN_SOURCE_PATH                   \
        return QTest::qExec(&test, argc, argv);      \
    }
