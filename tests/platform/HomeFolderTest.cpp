#include "platform/HomeFolder.h"
#include "platform/StoredFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears $HOME for one test; the old value comes back afterwards.
class HomeVariable {
public:
    explicit HomeVariable(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("HOME"))
            m_previous = old;
        if (value)
            ::setenv("HOME", value->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    ~HomeVariable()
    {
        if (m_previous)
            ::setenv("HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> m_previous;
};

std::string userDatabaseHome()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

// A relative HOME is kept as it is, for the home check to refuse: taking the
// user database's home instead would scan a home the caller never named.
TEST(HomeFolderTest, HomeVariableWhenSetElseTheUserDatabase)
{
    const std::string database = userDatabaseHome();
    const struct {
        std::optional<std::string> variable;
        std::string expected;
    } cases[] = {
        {"/home/tester", "/home/tester"},
        {"/home/tester//", "/home/tester"},
        {"/", "/"},
        {"relative/home", "relative/home"},
        {"", database},
        {std::nullopt, database},
    };
    for (const auto& c : cases) {
        HomeVariable home(c.variable);
        EXPECT_EQ(platform::homeFolderPath(), c.expected) << c.variable.value_or("(unset)");
    }
}

TEST(HomeFolderTest, ListableOnlyWhenTheHomeCanBeOpened)
{
    QTemporaryDir folder;
    {
        HomeVariable home(folder.path().toStdString());
        EXPECT_TRUE(platform::homeFolderCanBeListed());
    }
    HomeVariable home(folder.path().toStdString() + "/missing");
    EXPECT_FALSE(platform::homeFolderCanBeListed());
}

// Without $HOME the stored folders' bases come from the same home the rest of
// the application uses (the user database's), not from no home at all.
TEST(HomeFolderTest, StoredFoldersUseTheSameHomeWithoutTheVariable)
{
    const std::string database = userDatabaseHome();
    if (database == "/")
        GTEST_SKIP() << "the user database gives this user no home of its own";
    HomeVariable home(std::nullopt);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string savedDataHome = dataHome ? dataHome : "";
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::storedFolderBase(QString::fromStdString(database + "/.local/share/Vuruvizid")).toStdString(),
              database + "/.local/share");
    if (dataHome)
        ::setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
}

} // namespace
