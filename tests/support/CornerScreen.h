// The test environment of a program whose windows meet CornerWindowManager: before Qt connects,
// an X server of the program's own with a screen of `size` and that manager on it; the xcb
// platform then. A test starts with `if (!CornerScreen::ready()) return;`.
#pragma once

#include "CornerWindowManager.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>

class CornerScreen : public ::testing::Environment
{
public:
    explicit CornerScreen(std::string size) : m_size(std::move(size)) {}

    void SetUp() override
    {
        if (XvfbServer::start(m_size, &missingText(), false) && m_manager.start(&missingText()))
            setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override
    {
        m_manager.stop();
        XvfbServer::stop();
    }

    // False when the program has no such screen: the test then failed (strict runs) or skipped.
    static bool ready()
    {
        const std::string& missing = missingText();
        if (!missing.empty()) {
            if (TestEnvironment::strict())
                ADD_FAILURE() << "no X server of the test's own: " << missing;
            else
                [&] { GTEST_SKIP() << missing; }();
            return false;
        }
        EXPECT_EQ(QGuiApplication::platformName(), "xcb");
        return QGuiApplication::platformName() == QLatin1String("xcb");
    }

private:
    static std::string& missingText()
    {
        static std::string text;
        return text;
    }

    std::string m_size;
    CornerWindowManager m_manager;
};
