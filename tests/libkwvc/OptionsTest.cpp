// The option interface: the table of numbers, scopes and read-back values.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kwvapora.h"

namespace {

// Each test gets one handle from kwvapora_init, freed after the test. Tests pass nullptr for
// process-wide options and `handle` for per-handle ones.
class Options : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(kwvapora_init(&handle), 0); }
    void TearDown() override { kwvapora_uninit(handle); }
    user_context_t *handle = nullptr;
};

// Reads an option as a string and hands the copy back through kwvapora_free_option. It returns
// "<null>" when no value came back, so a missing value and an empty string stay distinct. The
// return code goes to `rc` only when the caller asks for it.
std::string dup(user_context_t *handle, uint32_t option, int *rc = nullptr)
{
    char *value = nullptr;
    int result = kwvapora_dup_option(handle, option, &value);
    if (rc)
        *rc = result;
    std::string text = value ? value : "<null>";
    // The copy is handed back together with its option number, even when it is null.
    kwvapora_free_option(handle, option, value);
    return text;
}

TEST_F(Options, unknownAndUnbuiltNumbers)
{
    int value = 0;
    // With a null handle, these numbers are refused with 22 by set, by get and by dup alike.
    for (uint32_t option : {5u, 21u, 44u, 1000u}) {
        EXPECT_EQ(kwvapora_set_option(nullptr, option, 1), 22) << option;
        EXPECT_EQ(kwvapora_get_option(nullptr, option, &value), 22) << option;
        EXPECT_EQ(dup(nullptr, option), "<null>");
    }
    // Unlike the unknown numbers above, these give 38 from set.
    for (uint32_t option : {7u, 8u, 19u, 35u, 38u})
        EXPECT_EQ(kwvapora_set_option(nullptr, option, 0), 38) << option;
    int rc = 0;
    // The wide ini path also gives 38 when read through dup.
    dup(nullptr, KWVAPORA_OPT_INI_PATH_W, &rc);
    EXPECT_EQ(rc, 38);
}

TEST_F(Options, getOptionNeedsAnOutPointer)
{
    // A missing out pointer gives 22 whatever the option and scope, including the constant version
    // string.
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_USE_SSL, nullptr), 22);
    EXPECT_EQ(kwvapora_get_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, nullptr), 22);
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_VERSION_STRING, nullptr), 22);
    EXPECT_EQ(kwvapora_dup_option(nullptr, KWVAPORA_OPT_VERSION_STRING, nullptr), 22);
}

TEST_F(Options, constantsAndVersion)
{
    int value = 0;
    // These constants read back 1 with no handle and no earlier set.
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_USE_SSL, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_SSL_STATIC_LINK, &value), 0);
    EXPECT_EQ(value, 1);
    const char *version = nullptr;
    // The version is read through a const char pointer that the test never frees. The dup form
    // must return the same text.
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_VERSION_STRING, &version), 0);
    EXPECT_STREQ(version, "2.5.22.11240 d55a55c");
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_VERSION_STRING), "2.5.22.11240 d55a55c");
    // The version cannot be set: 22.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_VERSION_STRING), 22);
}

TEST_F(Options, perHandleValues)
{
    int value = -1;
    // Setting 0 stores the default, so the timeout reads back 20, not 0. A real value such as 45
    // is kept as given.
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 0), 0);
    EXPECT_EQ(kwvapora_get_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, &value), 0);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, 45), 0);
    EXPECT_EQ(kwvapora_get_option(handle, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, &value), 0);
    EXPECT_EQ(value, 45);
    // The flag is normalised: any nonzero value, 7 here, reads back as 1.
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_DELETE_UPLOAD, 7), 0);
    EXPECT_EQ(kwvapora_get_option(handle, KWVAPORA_OPT_DELETE_UPLOAD, &value), 0);
    EXPECT_EQ(value, 1);
    // A fresh handle reports 0 for this option.
    EXPECT_EQ(kwvapora_get_option(handle, KWVAPORA_OPT_CTX_UPLOADS, &value), 0);
    EXPECT_EQ(value, 0);
    // Per-handle options refuse a null handle with 22, for both get and set.
    for (uint32_t option : {KWVAPORA_OPT_DELETE_UPLOAD, KWVAPORA_OPT_UPLOAD_RW_TIMEOUT, KWVAPORA_OPT_CTX_UPLOADS}) {
        EXPECT_EQ(kwvapora_get_option(nullptr, option, &value), 22);
        EXPECT_EQ(kwvapora_set_option(nullptr, option, 1), 22);
    }
}

TEST_F(Options, localCloud)
{
    int rc = 0;
    // Before any set, reading the local cloud gives 2 on a handle and 22 with no handle.
    dup(handle, KWVAPORA_OPT_LOCAL_CLOUD, &rc);
    EXPECT_EQ(rc, 2);
    dup(nullptr, KWVAPORA_OPT_LOCAL_CLOUD, &rc);
    EXPECT_EQ(rc, 22);
    // The host travels in the Host header: a line break or space there would
    // add headers of the caller's making.
    for (const char *bad : {"127.0.0.1:08080", "127.0.0.1:+80", "127.0.0.1: 80", "127.0.0.1:70000", ":80",
                            "cloud\r\nX-Injected: 1:80", "cloud\n", "clo ud:80", "cloud\x7f:80"})
        EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, bad), 22) << bad;
    // A valid host:port is accepted and reads back as the host alone. Setting the same value a
    // second time also returns 0.
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "127.0.0.1:8080"), 0);
    EXPECT_EQ(dup(handle, KWVAPORA_OPT_LOCAL_CLOUD), "127.0.0.1");
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "127.0.0.1:8080"), 0);
    // 512 characters are refused with 22.
    std::string tooLong(512, 'a');
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, tooLong.c_str()), 22);
    // The local cloud proxy given as a bare address with no port is refused with 22.
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD_PROXY, "127.0.0.1", "u", "p"), 22);
}

TEST_F(Options, proxyAndServerNames)
{
    // A change asks for a bootstrap, and with neither a bootstrap server nor
    // a static list none can run: 22, although the value is stored.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_NAME, "http://proxy.example:3128"), 22);
    // The stored proxy keeps only host:port; the scheme is dropped.
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_PROXY_NAME), "proxy.example:3128");
    // The same value again is no change, so no bootstrap is asked for and the result is 0.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_NAME, "http://proxy.example:3128"), 0);
    // A 262-character name is refused.
    std::string tooLong(262, 'p');
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_NAME, tooLong.c_str()), 22);
    // Empty proxy, user and password give 22 here, and afterwards no proxy value is stored.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY, "", "", ""), 22);
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_PROXY), "<null>");

    // Refused: port 0, a port above 65535, an underscore in the host, and an empty name.
    for (const char *bad : {"cloud.example:0", "cloud.example:70000", "bad_host", ""})
        EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SERVER_NAME, bad), 22) << bad;
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SERVER_NAME, nullptr), 22);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SERVER_NAME, "cloud.example:8443"), 0);
    // As with the proxy, the stored server name drops the port.
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_SERVER_NAME), "cloud.example");
}

TEST_F(Options, clientIdentifierFollowsTheHeaderRule)
{
    // The client identifier follows the header-value rule: a line feed or a DEL byte is refused.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, "client\n"), 22);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, "bad\x7f"), 22);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, "client-42"), 0);
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_CLIENT_ID), "client-42");
    // A null pointer clears the identifier, so the read-back then shows no value.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, nullptr), 0);
    EXPECT_EQ(dup(nullptr, KWVAPORA_OPT_CLIENT_ID), "<null>");
}

TEST_F(Options, processWideFlagsReadBack)
{
    // Setting a flag that asks for a bootstrap needs a server to ask: one on
    // this machine's discard port, where nothing answers.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SERVER_NAME, "127.0.0.1:9"), 0);
    int value = -1;
    // WAIT_FIRST_BOOTSTRAP is expected to read 1 here without being set in this test.
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_WAIT_FIRST_BOOTSTRAP, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE, 1), 0);
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE, &value), 0);
    EXPECT_EQ(value, 1);
    // The flag is put back to 0 because it is process-wide and would carry into later tests.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ACCEPT_DNS_TRUNCATE, 0), 0);

    // While everything is suspended, an ask on the handle and a forced bootstrap both return 701.
    // After resuming, the bootstrap call returns 0.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SUSPEND_ALL, 1), 0);
    EXPECT_EQ(kwvapora_get_option(nullptr, KWVAPORA_OPT_SUSPEND_ALL, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, "127.0.0.1:9"), 0);
    kwvapora_request_t record{"svc/x", 1000, 0, nullptr, 0};
    kwvapora_response_t *response = nullptr;
    EXPECT_EQ(kwvapora_ask(handle, &record, &response), 701);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORCE_BOOTSTRAP), 701);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SUSPEND_ALL, 0), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_FORCE_BOOTSTRAP), 0);
}

// The callback does nothing; add and remove match it by its function address.
void cloudCallback(void *) {}

TEST_F(Options, cloudCallbacks)
{
    // Removing a callback that was never added gives 2. After two adds with different arguments,
    // one removal gives 0 and the next gives 2 again, so one removal takes out both registrations.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_DEL_CLOUD_UP_CB, cloudCallback), 2);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ADD_CLOUD_UP_CB, cloudCallback, (void *)1), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ADD_CLOUD_UP_CB, cloudCallback, (void *)2), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_DEL_CLOUD_UP_CB, cloudCallback), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_DEL_CLOUD_UP_CB, cloudCallback), 2);
    // A null callback is refused with 22.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_ADD_CLOUD_DOWN_CB, nullptr, nullptr), 22);
}

TEST_F(Options, uploadAndPushExportsRefuseMissingArguments)
{
    // Each call lacks one required argument: a null handle, a null upload record, or an empty
    // name.
    kwvapora_mem_upload_t memory{"svc/upload", nullptr, nullptr, "abc", 3};
    EXPECT_EQ(kwvapora_mem_upload(nullptr, &memory, nullptr, nullptr), 22);
    EXPECT_EQ(kwvapora_mem_upload_async(nullptr, &memory, nullptr, nullptr), 22);
    EXPECT_EQ(kwvapora_file_upload_async(handle, nullptr, nullptr, nullptr), 22);
    kwvapora_mem_upload_t unnamed{"", nullptr, nullptr, "abc", 3};
    EXPECT_EQ(kwvapora_mem_upload(handle, &unnamed, nullptr, nullptr), 22);
    kwvapora_push_source_t source{"token", "app", "device"};
    kwvapora_push_destination_t destination{"app", "device"};
    kwvapora_push_callbacks_t callbacks{};
    // connect_register refuses a null handle, a null topic or null callbacks with 22.
    EXPECT_EQ(connect_register(nullptr, &source, &destination, "topic", "linux", &callbacks), 22);
    EXPECT_EQ(connect_register(handle, &source, &destination, nullptr, "linux", &callbacks), 22);
    EXPECT_EQ(connect_register(handle, &source, &destination, "topic", "linux", nullptr), 22);
}

// Sends the process log to a file in a fresh temporary folder, through an ini file at level 4, and
// then sets several credentials. The file must have mode 0600 and contain the proxy host, but none
// of the user names, passwords or the client id.
TEST(OptionsLog, logFileIsPrivateAndHoldsNoSecret)
{
    char folder[] = "/tmp/kwvc-log-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string ini = std::string(folder) + "/settings.ini", log = std::string(folder) + "/kwvc.log";
    std::ofstream(ini) << "LogFile = " << log << "\nLogLevel = 4\n";
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, ini.c_str()), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY, "proxy.example:3128", "alice", "s3cr3t-pass"), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_USER, "bob-user"), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY_PASS, "an0ther-pass"), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, "client-secret-id"), 0);
    // An unknown number is logged under a generated name, KWVAPORA_OPT_UNKNOWN_5 here, which the
    // search below looks for.
    EXPECT_EQ(kwvapora_set_option(nullptr, 5, 1), 22);
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, leaving only permissions, which must be owner
    // read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("KWVAPORA_OPT_UNKNOWN_5"), std::string::npos);
    EXPECT_NE(text.find("proxy.example:3128"), std::string::npos);
    for (const char *secret : {"alice", "s3cr3t-pass", "bob-user", "an0ther-pass", "client-secret-id"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The secrets and log settings are process-wide, so they are cleared afterwards. The ini is
    // rewritten without LogFile and at level 3, then loaded again.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_PROXY, "", "", ""), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_CLIENT_ID, nullptr), 0);
    std::ofstream(ini) << "LogLevel = 3\n";
    kwvapora_set_option(nullptr, KWVAPORA_OPT_INI_PATH, ini.c_str());
}

} // namespace
