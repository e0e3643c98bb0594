// main() of every test program: HOME points at a fresh temporary folder before Qt starts, so no
// test reads or writes a real settings file or database; QApplication is made only when tests
// run, so listing them at build time needs no display.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Plain storage: it is filled before dynamic initialisation of any static object.
char g_home[4096];
int g_argc = 1;
char g_arg0[] = "tests";
char* g_argv[] = {g_arg0, nullptr};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QApplication>(g_argc, g_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

// Runs before any static object of the program is built: the settings object resolves standard
// folders in its constructor, and that must already see the temporary HOME.
__attribute__((constructor(101))) void makeHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-test-home-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        std::exit(2);
    }
    if (pattern.size() >= sizeof g_home)
        std::exit(2);
    std::strcpy(g_home, pattern.c_str());
    const std::string home = g_home;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    const std::string runtime = home + "/.runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

} // namespace

namespace TestEnvironment {

QString homeDir() { return QString::fromLocal8Bit(g_home); }

QString makeTempDir(const QString& prefix)
{
    QTemporaryDir dir(homeDir() + "/" + prefix + "-XXXXXX");
    dir.setAutoRemove(false);
    return dir.path();
}

bool strict()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

} // namespace TestEnvironment

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
    return rc;
}
