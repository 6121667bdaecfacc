/*
 * Tests the file helpers: readRegularFile with a byte cap and a choice to follow or refuse links,
 * writeFileAtomically replacing a name without writing through what sits there, and
 * createStoredFolder with storedFolderBase under XDG_DATA_HOME. A table of ReadCase values drives
 * one parameterised test; each case builds "entry" in a fresh FixtureTree and reads it with a
 * 16-byte cap. The writer tests list the folder with hidden entries so a leftover temporary file
 * fails the check. DataHome points the data home at the fixture for one test and restores it
 * afterwards.
 */
#include "FixtureTree.h"

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"
#include "platform/StoredFolder.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

#include <sys/stat.h>
#include <system_error>

using namespace platform;
using Failure = RegularFileRead::Failure;

namespace {

// Reads the whole file; a failed open is recorded as a test failure that names the path.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

struct ReadCase {
    // Also used as the generated test name, so each name must be unique and use only letters,
    // digits or underscores.
    const char* name;
    // Makes the entry at "entry" below the fixture root.
    std::function<void(const FixtureTree&)> make;
    LinkHandling links;
    Failure expected;
    // Left empty for failures, since a failed read is expected to return no contents.
    QByteArray contents = {};
};

class RegularFileReaderTest : public testing::TestWithParam<ReadCase> {};

// Every kind of entry gives its answer at once: nothing waits on a FIFO or
// reads a device, and the cap holds whatever the file claims.
TEST_P(RegularFileReaderTest, AnswersForEveryKindOfEntry)
{
    // A fresh tree per case, so entries from other cases cannot interfere.
    const FixtureTree tree;
    GetParam().make(tree);
    const QString entry = tree.path(QStringLiteral("entry"));

    RegularFileRead read;
    {
        const testsupport::FifoHangGuard guard(entry);
        // 16 is the cap: a 16-byte file reads whole and a 17-byte file is too large.
        read = readRegularFile(entry, 16, GetParam().links);
    }

    EXPECT_EQ(read.failureKind(), GetParam().expected) << read.message().toStdString();
    EXPECT_EQ(read.contents(), GetParam().contents);
    // Every failure message must contain the full path of the entry.
    if (!read.ok())
        EXPECT_TRUE(read.message().contains(entry)) << "the message names the file: " << read.message().toStdString();
}

const auto regular = [](const FixtureTree& tree) { tree.write(QStringLiteral("entry"), "[settings]\n"); };
const auto linkToRegular = [](const FixtureTree& tree) {
    // write returns the new file's path, which becomes the link's target.
    tree.link(tree.write(QStringLiteral("target"), "[settings]\n"), QStringLiteral("entry"));
};
const auto fifo = [](const FixtureTree& tree) { testsupport::makeFifo(tree.path(QStringLiteral("entry"))); };
const auto linkToFifo = [](const FixtureTree& tree) {
    testsupport::makeFifo(tree.path(QStringLiteral("pipe")));
    tree.link(tree.path(QStringLiteral("pipe")), QStringLiteral("entry"));
};
const auto linkToZero = [](const FixtureTree& tree) { tree.link(QStringLiteral("/dev/zero"), QStringLiteral("entry")); };

INSTANTIATE_TEST_SUITE_P(
    Cases, RegularFileReaderTest,
    testing::Values(
        ReadCase{"regularFile", regular, LinkHandling::refuse, Failure::none, "[settings]\n"},
        ReadCase{"exactlyAtTheCap", [](const FixtureTree& t) { t.write(QStringLiteral("entry"), QByteArray(16, 'x')); },
                 LinkHandling::refuse, Failure::none, QByteArray(16, 'x')},
        ReadCase{"oneByteBeyondTheCap",
                 [](const FixtureTree& t) { t.write(QStringLiteral("entry"), QByteArray(17, 'x')); },
                 LinkHandling::refuse, Failure::tooLarge},
        ReadCase{"missing", [](const FixtureTree&) {}, LinkHandling::refuse, Failure::missing},
        ReadCase{"danglingLinkFollowed",
                 [](const FixtureTree& t) { t.link(t.path(QStringLiteral("gone")), QStringLiteral("entry")); },
                 LinkHandling::follow, Failure::missing},
        ReadCase{"linkRefused", linkToRegular, LinkHandling::refuse, Failure::link},
        ReadCase{"linkFollowed", linkToRegular, LinkHandling::follow, Failure::none, "[settings]\n"},
        ReadCase{"fifo", fifo, LinkHandling::follow, Failure::notRegularFile},
        ReadCase{"linkToFifoFollowed", linkToFifo, LinkHandling::follow, Failure::notRegularFile},
        ReadCase{"linkToFifoRefused", linkToFifo, LinkHandling::refuse, Failure::link},
        ReadCase{"linkToDevZero", linkToZero, LinkHandling::follow, Failure::notRegularFile},
        ReadCase{"folder", [](const FixtureTree& t) { t.makeFolder(QStringLiteral("entry")); }, LinkHandling::follow,
                 Failure::notRegularFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegularFileReaderTest, PseudoFilesThatReportNoSizeAreReadToTheirEnd)
{
    // /proc files report a size of zero, yet this one is expected to be read to its end within a
    // cap of 1 << 20, which is 1048576 bytes.
    const RegularFileRead read = readRegularFile(QStringLiteral("/proc/self/status"), 1 << 20, LinkHandling::follow);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_TRUE(read.contents().contains("Pid:"));
    // The status text is longer than 8 bytes, so the cap still applies though no size was
    // reported.
    EXPECT_EQ(readRegularFile(QStringLiteral("/proc/self/status"), 8, LinkHandling::follow).failureKind(),
              Failure::tooLarge);
}

class AtomicFileWriterTest : public testing::Test {
protected:
    // Hidden and system entries are included so that a temporary file left by the writer shows up.
    QStringList entries() const
    {
        return QDir(tree.path(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    FixtureTree tree;
    // Initialised after tree, which is declared first.
    QString file = tree.path(QStringLiteral("folder/stored.json"));
};

TEST_F(AtomicFileWriterTest, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone)
{
    const QString target = tree.write(QStringLiteral("elsewhere/precious.txt"), "precious");
    tree.link(target, QStringLiteral("folder/stored.json"));

    // The link at the name is replaced, not written through.
    writeFileAtomically(file, "{\"record\":1}");

    EXPECT_EQ(contentsOf(target), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(contentsOf(file), QByteArray("{\"record\":1}"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("stored.json")}) << "no temporary file is left";
}

TEST_F(AtomicFileWriterTest, FifosAndFilesAreReplacedWithTheExactModeAsked)
{
    tree.makeFolder(QStringLiteral("folder"));
    testsupport::makeFifo(file);
    // The first write replaces a FIFO. The second replaces a regular file, and the mode asked for
    // is used both times rather than any old mode.
    writeFileAtomically(file, "first", S_IRUSR | S_IWUSR);
    writeFileAtomically(file, "second", S_IRUSR | S_IWUSR);

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask 07777 drops the file-type bits and keeps permissions plus the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(contentsOf(file), QByteArray("second"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("stored.json")});
}

TEST_F(AtomicFileWriterTest, AReplacedFileKeepsItsPermissions)
{
    tree.write(QStringLiteral("folder/stored.json"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    // With no mode given, the existing file's 0640 is kept.
    writeFileAtomically(file, "new");
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(contentsOf(file), QByteArray("new"));
}

TEST_F(AtomicFileWriterTest, AFailedWriteKeepsWhatWasThereAndLeavesNoTemporaryFile)
{
    tree.makeFolder(QStringLiteral("folder/stored.json"));
    tree.write(QStringLiteral("folder/stored.json/inside"), "kept");
    // A folder at the name makes the write fail, and nothing inside the folder changes.
    EXPECT_THROW(writeFileAtomically(file, "new"), std::system_error) << "a folder is never replaced";
    EXPECT_EQ(contentsOf(tree.path(QStringLiteral("folder/stored.json/inside"))), QByteArray("kept"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("stored.json")});

    // A parent folder that does not exist makes the write fail too.
    EXPECT_THROW(writeFileAtomically(tree.path(QStringLiteral("absent/stored.json")), "new"), std::system_error);
}

// Points XDG_DATA_HOME at a folder of the fixture while it lives.
class DataHome {
public:
    // Like ScopedVariable, the set flag separates an unset variable from one set to an empty
    // value.
    explicit DataHome(const QString& folder)
        : m_previous(qgetenv("XDG_DATA_HOME"))
        , m_wasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }
    ~DataHome()
    {
        if (m_wasSet)
            qputenv("XDG_DATA_HOME", m_previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QByteArray m_previous;
    bool m_wasSet;
};

// The application's folder below the data home replaced by a link to another
// folder: the history is not written there, no definitions or quarantine
// folder is made there, and the error names the folder.
TEST(StoredFolderTest, ALinkInPlaceOfTheApplicationsFolderIsRefused)
{
    // The application folder below the data home is a link to "elsewhere", which holds a file that
    // must not change.
    FixtureTree tree;
    tree.makeFolder(QStringLiteral("data"));
    const QString elsewhere = tree.makeFolder(QStringLiteral("elsewhere"));
    tree.write(QStringLiteral("elsewhere/dashboard_scan_history.json"), "precious");
    tree.link(elsewhere, QStringLiteral("data/Redivodivi"));
    const DataHome dataHome(tree.path(QStringLiteral("data")));

    try {
        writeFileAtomically(tree.path(QStringLiteral("data/Redivodivi/dashboard_scan_history.json")), "[]");
        ADD_FAILURE() << "the history was written through the link";
    } catch (const std::system_error& error) {
        // The error text must name the linked folder, not the file below it.
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(tree.path(QStringLiteral("data/Redivodivi"))))
            << error.what();
    }
    // Making folders through the link fails as writing does.
    for (const char* folder : {"data/Redivodivi/definitions", "data/Redivodivi/quarantine"})
        EXPECT_THROW(createStoredFolder(tree.path(QString::fromLatin1(folder))), std::system_error) << folder;
    // Afterwards "elsewhere" still holds only its original file, with its original bytes.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("dashboard_scan_history.json")});
    EXPECT_EQ(contentsOf(tree.path(QStringLiteral("elsewhere/dashboard_scan_history.json"))), "precious");
}

// The data home itself is trusted as named, a link included (a home kept on
// another disk); the folders below it are made as needed.
TEST(StoredFolderTest, FoldersAreMadeBelowADataHomeThatIsALink)
{
    FixtureTree tree;
    const QString real = tree.makeFolder(QStringLiteral("real-data"));
    // Here the data home itself is the link, which is accepted.
    tree.link(real, QStringLiteral("data"));
    const DataHome dataHome(tree.path(QStringLiteral("data")));

    createStoredFolder(tree.path(QStringLiteral("data/Redivodivi/definitions")));
    writeFileAtomically(tree.path(QStringLiteral("data/Redivodivi/dashboard_scan_history.json")), "[]");
    EXPECT_TRUE(QFileInfo(real + QStringLiteral("/Redivodivi/definitions")).isDir());
    EXPECT_EQ(contentsOf(real + QStringLiteral("/Redivodivi/dashboard_scan_history.json")), "[]");
    // The base is returned as the data home path given, link included, not its resolved target.
    EXPECT_EQ(storedFolderBase(tree.path(QStringLiteral("data/Redivodivi"))), tree.path(QStringLiteral("data")));
}

// A data home that does not exist yet (a new account) is made, the user's own
// as the base directory rules ask, with the folders below it.
TEST(StoredFolderTest, AMissingDataHomeIsMadeWithTheFolderBelowIt)
{
    FixtureTree tree;
    // The data home path does not exist yet; it and every folder below it are created on demand.
    const DataHome dataHome(tree.path(QStringLiteral("home/.local/share")));

    createStoredFolder(tree.path(QStringLiteral("home/.local/share/Redivodivi/quarantine")));
    EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("home/.local/share/Redivodivi/quarantine"))).isDir());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(tree.path(QStringLiteral("home/.local/share"))).constData(), &status), 0);
    // The created data home must be private to its owner, 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    writeFileAtomically(tree.path(QStringLiteral("home/.local/share/Redivodivi/quarantine/record.json")), "{}");
    EXPECT_EQ(contentsOf(tree.path(QStringLiteral("home/.local/share/Redivodivi/quarantine/record.json"))), "{}");
}

} // namespace
