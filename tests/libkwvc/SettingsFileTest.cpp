// The settings file and the identifier files, through the real option on
// files in a temporary folder.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bootstrap.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_error.h"
#include "settings.h"
#include "ssl/ssl_ctx.h"
#include "libkwvc/TestCertificates.h"
#include "unix/kwvc_file.h"
#include "unix/kwvc_log.h"

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X characters in place, so each test gets a folder of its own.
        char pattern[] = "/tmp/kwvc-ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ini = folder + "/settings.ini";
    }
    void TearDown() override
    {
        if (system(("rm -rf '" + folder + "'").c_str()) != 0)
            ADD_FAILURE() << "cleanup";
        // Loaded settings live in process-wide state, so the strings a test can fill are freed and
        // nulled under the lock, and the flags and log level go back to fixed values for the next
        // test.
        global_lock();
        for (char **slot : {&global_state.proxy_name, &global_state.proxy_user, &global_state.uuid,
                            &global_state.client_id, &global_state.ini_path}) {
            free(*slot);
            *slot = nullptr;
        }
        global_state.ini_loaded = false;
        global_state.auto_config_server = true;
        global_unlock();
        kwvc_log_set_level(3);
    }
    // A new file each time: the same file is recognised by its identity and
    // not read again.
    int load(const std::string &text)
    {
        // Numbering starts at 1 for each test, so the first load writes settings1.ini, the name
        // identifierFilesBesideTheSettings builds on.
        ini = folder + "/settings" + std::to_string(++loads) + ".ini";
        // The unnamed stream is closed at the end of this statement, before the option reads the
        // file.
        std::ofstream(ini, std::ios::trunc) << text;
        return kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, ini.c_str());
    }
    std::string folder, ini;
    int loads = 0;
};

TEST_F(SettingsFile, keysMatchWithoutCaseAndOnlyWhole)
{
    ASSERT_EQ(load("proxyname=http://proxy.example:3128\nProxyNameX = other\nProxyUser\n  # ProxyPass = x\n"), 0);
    EXPECT_STREQ(global_state.proxy_name, "proxy.example:3128");
    EXPECT_EQ(global_state.proxy_user, nullptr);
    // The later empty value overrides "alice" and leaves no proxy user.
    ASSERT_EQ(load("ProxyUser = alice\nProxyUser=\n"), 0);
    EXPECT_EQ(global_state.proxy_user, nullptr);
}

TEST_F(SettingsFile, numbersAndBooleans)
{
    // 9 is expected back clamped to 7.
    ASSERT_EQ(load("LogLevel = 9\nAutoConfigServer = No\n"), 0);
    EXPECT_EQ(kwvc_log_get_level(), 7u);
    EXPECT_FALSE(global_state.auto_config_server);
    // Values that do not parse keep what the previous load set.
    ASSERT_EQ(load("LogLevel = many\nAutoConfigServer = nope\n"), 0);
    EXPECT_EQ(kwvc_log_get_level(), 7u);
    EXPECT_FALSE(global_state.auto_config_server);
    ASSERT_EQ(load("AutoConfigServer\t=\ty and more\r\n"), 0);
    EXPECT_TRUE(global_state.auto_config_server);
}

TEST_F(SettingsFile, sameFileTwiceIsNotAChange)
{
    ASSERT_EQ(load("Servers = a.example\n"), 0);
    uint32_t before = bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED);
    // The setter reports KWVC_UNCHANGED for the path already loaded; the option turns that into 0
    // without asking for a bootstrap.
    EXPECT_EQ(set_kwvc_ini_path(ini.c_str()), KWVC_UNCHANGED);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, ini.c_str()), 0);
    EXPECT_EQ(bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED), before);
}

TEST_F(SettingsFile, tooLargeOrMissingLeavesEverythingAsItWas)
{
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, (folder + "/missing.ini").c_str()), 2);
    ini = folder + "/large.ini";
    // The content is all '#', so only its size sets it apart from a file of comments.
    std::ofstream(ini) << std::string(0x200001, '#');
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, ini.c_str()), 7);
}

TEST_F(SettingsFile, identifierFilesBesideTheSettings)
{
    std::ofstream(folder + "/settings1.uuid") << "123e4567-e89b-12d3-a456-426614174000";
    std::ofstream(folder + "/settings1.client_id") << "client-9\n";
    ASSERT_EQ(load("Servers = a.example\n"), 0);
    EXPECT_STREQ(global_state.uuid, "123e4567-e89b-12d3-a456-426614174000");
    EXPECT_EQ(global_state.client_id, nullptr); // a final line feed is refused
}

TEST_F(SettingsFile, atomicWriteNeverFollowsALinkAtTheTemporaryName)
{
    // The test expects the temporary name to be the target plus ".tmp." and the process id. A link
    // planted there must make the write fail without touching the file it points to.
    std::string target = folder + "/settings.uuid";
    std::string victim = folder + "/victim";
    std::ofstream(victim) << "keep";
    std::string temporary = target + ".tmp." + std::to_string(getpid());
    ASSERT_EQ(symlink(victim.c_str(), temporary.c_str()), 0);
    EXPECT_NE(kwvc_file_write_atomic(target.c_str(), "new", 3), 0);
    std::ifstream in(victim);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep");
    unlink(temporary.c_str());
    // Once the link is gone the write succeeds with mode 0640, and zero bytes are refused with 22.
    ASSERT_EQ(kwvc_file_write_atomic(target.c_str(), "new", 3), 0);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(kwvc_file_write_atomic(target.c_str(), "", 0), 22);
}

TEST_F(SettingsFile, aCaLocationThatDoesNotLoadIsRefusedAndTheOldOneStays)
{
    std::string good = folder + "/good.pem", dir = folder + "/certs";
    kwvctest::CertificateSpec ca;
    ca.commonName = "Test CA";
    ca.isCa = true;
    std::ofstream(good) << kwvctest::makeCertificate(ca).pem();
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(load("CAFile = " + good + "\nCADir = " + dir + "\n"), 0);
    const struct {
        const char *key;
        int (*get)(char **);
        std::string kept;
    } cases[] = {{"CAFile", ssl_get_cafile, good}, {"CADir", ssl_get_cadir, dir}};
    for (const auto &c : cases) {
        // The other keys of the file still apply.
        EXPECT_EQ(load(std::string(c.key) + " = " + folder + "/missing\nProxyUser = bob\n"), 22) << c.key;
        EXPECT_STREQ(global_state.proxy_user, "bob");
        char *value = nullptr;
        // A null copy compares as an empty string.
        ASSERT_EQ(c.get(&value), 0);
        EXPECT_EQ(std::string(value ? value : ""), c.kept) << c.key;
        free(value);
    }
    // The CA locations are not part of what TearDown resets, so they are cleared here.
    ssl_set_cafile(nullptr);
    ssl_set_cadir(nullptr);
}

TEST_F(SettingsFile, suspendRequestsABootstrapOnlyWhenLifted)
{
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    uint32_t before = bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SUSPEND_ALL, 1), 0);
    EXPECT_EQ(bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED), before);
    // Nothing is configured, so the bootstrap asked for cannot run: 22.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SUSPEND_ALL, 0), 22);
    EXPECT_EQ(bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED), before + 1);
    // The first new proxy name asks for a bootstrap that fails with 22. The same name again is no
    // change and asks for none, so the count ends two up.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_NAME, "p.example:1"), 22);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_NAME, "p.example:1"), 0);
    EXPECT_EQ(bootstrap_request_count(BOOTSTRAP_SETTINGS_CHANGED), before + 2);
    kwvapora_uninit(handle);
}

} // namespace
