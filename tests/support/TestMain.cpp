// main() of every test program: HOME points at a fresh temporary folder before Qt starts, so no
// test reads or writes a real settings file or database; QApplication is made only when tests
// run, so listing them at build time needs no display.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <signal.h>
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

constexpr char kHomePrefix[] = "vantor-test-home-";

// Removes a folder a test may have left closed (mode 0, 0311) when its run was killed.
void removeTree(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

// The homes of test programs that were killed: the folder names the program's process, and a
// process that is gone (not one of another user's, which we cannot ask) will not remove its own.
void removeHomesLeftBehind(const std::string& tmp)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::directory_iterator(tmp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kHomePrefix, 0) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + sizeof kHomePrefix - 1, &end, 10);
        if (pid <= 0 || *end != '-')
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            removeTree(it->path());
    }
}

// Runs before any static object of the program is built: the settings object resolves standard
// folders in its constructor, and that must already see the temporary HOME.
__attribute__((constructor(101))) void makeHome()
{
    const char* given = std::getenv("TMPDIR");
    const std::string tmp = given && *given ? given : "/tmp";
    removeHomesLeftBehind(tmp);
    std::string pattern = tmp + "/" + kHomePrefix + std::to_string(::getpid()) + "-XXXXXX";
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
