#include "engine/storage/DashboardScanHistoryStorage.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/model/JsonCoding.h"

#include "platform/AtomicFileWriter.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/RegularFileReader.h"
#include "platform/SafeRemoval.h"
#include "platform/StoredFolder.h"
#include "platform/UniqueDescriptor.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// JSON has no spelling for NaN or infinity; the library would quietly write
// null and leave a record nobody can read back. Refuse it instead.
bool holdsOnlyFiniteNumbers(const nlohmann::json& json)
{
    if (json.is_number_float())
        return std::isfinite(json.get<double>());
    if (json.is_structured()) {
        for (const auto& element : json) {
            if (!holdsOnlyFiniteNumbers(element))
                return false;
        }
    }
    return true;
}

QString dataHomeFolder()
{
    return platform::xdgBaseFolder(platform::XdgBase::data);
}

std::atomic<std::uint64_t> failedChangeCount{0};

// Puts an empty regular file at the lock's name when something else is there
// (a link, a FIFO, a socket, a device), in one rename as the writer replaces
// the history file: none of them can be locked, and none holds anything. A
// regular file, the usual case, is left as it is. A folder at the name cannot
// be replaced without losing what it holds: the lock then fails, naming it.
void replaceForeignLockEntry(int folder, const QByteArray& lockName)
{
    struct stat info {};
    if (::fstatat(folder, lockName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(info.st_mode)
        || S_ISDIR(info.st_mode))
        return;
    const QByteArray fresh = lockName + '.' + QByteArray::number(::getpid()) + ".new";
    const int fd = ::openat(folder, fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::close(fd);
    if (::renameat(folder, fresh.constData(), folder, lockName.constData()) != 0)
        ::unlinkat(folder, fresh.constData(), 0);
}

} // namespace

std::uint64_t DashboardScanHistoryStorage::failedChanges()
{
    return failedChangeCount.load();
}

DashboardScanHistoryStorage::DashboardScanHistoryStorage(AppLogger logger, QString fileName)
    : m_logger(std::move(logger))
    , m_fileName(std::move(fileName))
    , m_queue(std::make_unique<platform::WorkerPool>(1, "ScanHistory"))
{
}

DashboardScanHistoryStorage::DashboardScanHistoryStorage()
    : DashboardScanHistoryStorage(DashboardLogger::historyStorage(), QString::fromLatin1(defaultFileName))
{
}

// The queue lets every operation asked run before it goes.
DashboardScanHistoryStorage::~DashboardScanHistoryStorage() = default;

QString DashboardScanHistoryStorage::folderPath()
{
    return dataHomeFolder() + QLatin1Char('/') + QLatin1String(applicationFolderName);
}

DashboardScanHistoryStorage::Location DashboardScanHistoryStorage::locationNow() const
{
    const QString dataHome = dataHomeFolder();
    const QString folder = dataHome + QLatin1Char('/') + QLatin1String(applicationFolderName);
    return {dataHome, platform::storedFolderBase(folder), folder + QLatin1Char('/') + m_fileName};
}

void DashboardScanHistoryStorage::ensureFolder(const Location& location) const
{
    const QString folder = QFileInfo(location.file).path();
    if (QFileInfo::exists(folder))
        return;
    // Made beneath the data folder, as the writer opens it: a link in the
    // application folder's place is refused, never followed.
    try {
        platform::createStoredFolder(folder, location.base);
        m_logger.success(QStringLiteral("📁 [INIT] Created storage folder at ") + folder);
    } catch (const std::system_error& error) {
        m_logger.critical(QStringLiteral("❌ [INIT] Failed to create folder: ") + QString::fromLocal8Bit(error.what()));
    }
}

QString DashboardScanHistoryStorage::fileURL() const
{
    const Location location = locationNow();
    ensureFolder(location);
    return location.file;
}

QCoro::Task<void> DashboardScanHistoryStorage::save(ScanResult result)
{
    auto work = runInThreadPool([this, location = locationNow(), result = std::move(result)] { saveNow(location, result); },
                                *m_queue);
    co_await work;
}

QCoro::Task<std::optional<ScanResult>> DashboardScanHistoryStorage::load()
{
    auto work = runInThreadPool([this, location = locationNow()] { return loadNow(location); }, *m_queue);
    co_return co_await work;
}

QCoro::Task<void> DashboardScanHistoryStorage::clear()
{
    auto work = runInThreadPool([this, location = locationNow()] { clearNow(location); }, *m_queue);
    co_await work;
}

QCoro::Task<void> DashboardScanHistoryStorage::updateStep(StepResult result)
{
    auto work = runInThreadPool(
        [this, location = locationNow(), result = std::move(result)] { updateStepNow(location, result); },
        *m_queue);
    co_await work;
}

QString DashboardScanHistoryStorage::lockFilePath(const QString& path)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    return path.left(nameStart) + QLatin1Char('.') + path.mid(nameStart) + QLatin1String(".lock");
}

std::optional<platform::ExclusiveFileLock> DashboardScanHistoryStorage::lockFile(const Location& location) const
{
    const QString& path = location.file;
    const QString lockPath = lockFilePath(path);
    QString openedAs = lockPath;
    try {
        const platform::UniqueDescriptor folder(platform::openStoredFolder(QFileInfo(path).path(), location.base));
        const QByteArray lockName = QFile::encodeName(QFileInfo(lockPath).fileName());
        replaceForeignLockEntry(folder.get(), lockName);
        // The lock is opened through the folder just opened beneath the data
        // folder, as the writer opens it: the folder's own descriptor names it,
        // so a link put in the application folder's place cannot lead the lock
        // file elsewhere.
        openedAs = QStringLiteral("/proc/self/fd/%1/").arg(folder.get()) + QFile::decodeName(lockName);
        return std::make_optional<platform::ExclusiveFileLock>(openedAs);
    } catch (const std::system_error& error) {
        ++failedChangeCount;
        // Named by its place in the data folder, not by the descriptor's.
        m_logger.error(QStringLiteral("❌ [LOCK ERROR] Failed to lock the scan history: ")
                       + QString::fromLocal8Bit(error.what()).replace(openedAs, lockPath));
        return std::nullopt;
    }
}

void DashboardScanHistoryStorage::saveNow(const Location& location, const ScanResult& result) const
{
    ensureFolder(location);
    const QString& path = location.file;
    const auto turn = lockFile(location);
    if (!turn)
        return;
    writeNow(location, result);
    // Under the lock no other write is under way: any temporary file of the
    // history is one a killed process left.
    platform::removeLeftoverTemporaryFiles(path, location.base);
}

void DashboardScanHistoryStorage::writeNow(const Location& location, const ScanResult& result) const
{
    const QString& path = location.file;
    const auto fail = [&](const QString& reason) {
        ++failedChangeCount;
        m_logger.error(QStringLiteral("❌ [DISK ERROR] Failed to write scan result: ") + reason);
    };

    QByteArray bytes;
    try {
        const nlohmann::json json = result;
        if (!holdsOnlyFiniteNumbers(json))
            return fail(QStringLiteral("the record holds a number that is not finite"));
        bytes = QByteArray::fromStdString(json.dump());
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }

    if (bytes.size() > maximumFileBytes)
        return fail(QStringLiteral("the record is larger than the history's limit of %1 bytes").arg(maximumFileBytes));
    try {
        platform::writeFileAtomically(path, bytes, std::nullopt, location.base);
    } catch (const std::system_error& error) {
        return fail(QString::fromLocal8Bit(error.what()));
    }
    m_logger.success(QStringLiteral("💾 [DISK WRITE] Scan result written to file at ") + path);
}

std::optional<ScanResult> DashboardScanHistoryStorage::loadNow(const Location& location) const
{
    ensureFolder(location);
    const QString& path = location.file;
    const platform::RegularFileRead file = platform::readRegularFile(path, maximumFileBytes, platform::LinkHandling::refuse);
    if (file.failureKind() == platform::RegularFileRead::Failure::missing) {
        m_logger.notice(QStringLiteral("📭 [LOAD] No scan file found at ") + path);
        return std::nullopt;
    }
    const auto fail = [&](const QString& reason) -> std::optional<ScanResult> {
        m_logger.error(QStringLiteral("❌ [DISK READ ERROR] Failed to load scan result: ") + reason);
        return std::nullopt;
    };
    if (!file)
        return fail(file.message());
    const QByteArray& bytes = file.contents();

    auto decoded = decodeJsonText<ScanResult>(std::string_view(bytes.constData(), bytes.size()));
    if (!decoded)
        return fail(QString::fromUtf8(decoded.error().what()));
    return std::move(decoded).value();
}

void DashboardScanHistoryStorage::clearNow(const Location& location) const
{
    ensureFolder(location);
    const QString& path = location.file;
    const auto turn = lockFile(location);
    if (!turn)
        return;
    // The removal starts from the data folder and never follows a link on
    // the way: a link in the application's folder's place, or at the file's
    // name, is never a way to delete another file.
    const int error = platform::SafeRemoval().removeFile(QFile::encodeName(path).toStdString(),
                                                         QFile::encodeName(location.dataHome).toStdString());
    if (error == ENOENT) {
        m_logger.notice(QStringLiteral("ℹ️ [CLEAR] No scan file to delete at ") + path);
        return;
    }
    if (error != 0) {
        ++failedChangeCount;
        m_logger.error(QStringLiteral("❌ [FILE DELETE ERROR] Failed to remove file: ")
                       + QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    m_logger.success(QStringLiteral("🧹 [FILE DELETE] Scan history file removed"));
}

void DashboardScanHistoryStorage::updateStepNow(const Location& location, const StepResult& result) const
{
    const QString area = QString::fromUtf8(rawValue(result.stepId));
    // One turn for the read, the change and the write: another process's
    // update (a second run of the headless driver) or another section's store
    // cannot slip in between and be overwritten by a record read before it.
    ensureFolder(location);
    const QString& path = location.file;
    const auto turn = lockFile(location);
    if (!turn)
        return;
    std::optional<ScanResult> record = loadNow(location);
    if (!record) {
        m_logger.error(QStringLiteral("⚠️ [UPDATE] Failed: No scan history available to update step ") + area);
        return;
    }
    auto& steps = record->steps;
    const auto existing = std::find_if(steps.begin(), steps.end(),
                                       [&](const StepResult& step) { return step.stepId == result.stepId; });
    if (existing != steps.end())
        *existing = result;
    else
        steps.push_back(result);
    writeNow(location, *record);
    platform::removeLeftoverTemporaryFiles(path, location.base);
    m_logger.info(QStringLiteral("🔁 [UPDATE] Step ") + area + QStringLiteral(" updated in scan result"));
}
