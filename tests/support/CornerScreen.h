// The test environment of a program whose windows meet CornerWindowManager: before Qt connects,
// an X server of the program's own with a screen of `size` and that manager on it; the xcb
// platform then. missing() gives why there is none.
#pragma once

#include "CornerWindowManager.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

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

    static const std::string& missing() { return missingText(); }

private:
    static std::string& missingText()
    {
        static std::string text;
        return text;
    }

    std::string m_size;
    CornerWindowManager m_manager;
};
