#pragma once

#include "shared/async/TaskHandle.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The library diagnostics screen: the scanner's report of its three
// libraries, its folders and its state, and the plain-text reports that can
// be copied. The reports are read on a worker thread, since they read files;
// the fields change on the main thread when a read ends.
class SecurityDiagnosticsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Security section builds its pages")

    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isInitialized MEMBER m_isInitialized NOTIFY changed)
    Q_PROPERTY(bool isQuarantineInitialized MEMBER m_isQuarantineInitialized NOTIFY changed)
    Q_PROPERTY(bool allLibrariesExist MEMBER m_allLibrariesExist NOTIFY changed)
    Q_PROPERTY(bool libKwScanExists MEMBER m_libKwScanExists NOTIFY changed)
    Q_PROPERTY(QString libKwScanPath MEMBER m_libKwScanPath NOTIFY changed)
    Q_PROPERTY(QString libKwScanSize READ libKwScanSize NOTIFY changed)
    Q_PROPERTY(bool libKwScanQuarantined MEMBER m_libKwScanQuarantined NOTIFY changed)
    Q_PROPERTY(bool libKwQuarExists MEMBER m_libKwQuarExists NOTIFY changed)
    Q_PROPERTY(QString libKwQuarPath MEMBER m_libKwQuarPath NOTIFY changed)
    Q_PROPERTY(QString libKwQuarSize READ libKwQuarSize NOTIFY changed)
    Q_PROPERTY(bool libKwQuarQuarantined MEMBER m_libKwQuarQuarantined NOTIFY changed)
    Q_PROPERTY(bool libKwUpdateExists MEMBER m_libKwUpdateExists NOTIFY changed)
    Q_PROPERTY(QString libKwUpdatePath MEMBER m_libKwUpdatePath NOTIFY changed)
    Q_PROPERTY(QString libKwUpdateSize READ libKwUpdateSize NOTIFY changed)
    Q_PROPERTY(bool libKwUpdateQuarantined MEMBER m_libKwUpdateQuarantined NOTIFY changed)
    Q_PROPERTY(QString bundlePath MEMBER m_bundlePath NOTIFY changed)
    Q_PROPERTY(QString frameworksPath MEMBER m_frameworksPath NOTIFY changed)
    Q_PROPERTY(QString kwSdkDir MEMBER m_kwSdkDir NOTIFY changed)
    Q_PROPERTY(QString definitionsDir MEMBER m_definitionsDir NOTIFY changed)
    Q_PROPERTY(QString quarantineDir MEMBER m_quarantineDir NOTIFY changed)
    Q_PROPERTY(bool showRawData MEMBER m_showRawData NOTIFY changed)
    Q_PROPERTY(QString rawDiagnosticsText MEMBER m_rawDiagnosticsText NOTIFY changed)
    Q_PROPERTY(bool hasCodeSigningInfo MEMBER m_hasCodeSigningInfo NOTIFY changed)
    // The "Code Signing Information" alert is on screen.
    Q_PROPERTY(bool showCodeSigningAlert MEMBER m_showCodeSigningAlert NOTIFY changed)

public:
    using Source = std::function<QVariantMap()>;

    // Both sources run on a worker thread.
    SecurityDiagnosticsViewModel(Source libraryDiagnostics, Source codeSigningDiagnostics, QObject* parent = nullptr);
    ~SecurityDiagnosticsViewModel() override;

    bool isLoading() const { return m_loadsInFlight > 0; }
    QString libKwScanSize() const { return m_libKwScanSize.value_or(QString()); }
    QString libKwQuarSize() const { return m_libKwQuarSize.value_or(QString()); }
    QString libKwUpdateSize() const { return m_libKwUpdateSize.value_or(QString()); }
    const QString& rawDiagnosticsText() const { return m_rawDiagnosticsText; }

    // Reads the report on a worker thread, then refreshes every field.
    Q_INVOKABLE void loadDiagnostics();
    Q_INVOKABLE void toggleRawData();
    // "Copy All Details": the report of the last load.
    Q_INVOKABLE void copyToClipboard() const;
    // "Code Signing": reads the file descriptions off the main thread, copies
    // them and shows the alert.
    Q_INVOKABLE void showCodeSigningInfo();
    Q_INVOKABLE void dismissCodeSigningAlert();

    // The two steps after a read, on the main thread.
    void applyDiagnostics(const QVariantMap& diagnostics);

signals:
    void changed();
    // A read ended and its result is applied.
    void loaded();
    void codeSigningCopied();

private:
    Source m_libraryDiagnostics;
    Source m_codeSigningDiagnostics;
    int m_loadsInFlight = 0;
    // One run per read of the library report: only the newest one's result is shown.
    TaskHandle m_diagnosticsLoads;

    bool m_isInitialized = false;
    bool m_isQuarantineInitialized = false;
    bool m_allLibrariesExist = false;
    bool m_libKwScanExists = false;
    QString m_libKwScanPath;
    std::optional<QString> m_libKwScanSize;
    bool m_libKwScanQuarantined = false;
    bool m_libKwQuarExists = false;
    QString m_libKwQuarPath;
    std::optional<QString> m_libKwQuarSize;
    bool m_libKwQuarQuarantined = false;
    bool m_libKwUpdateExists = false;
    QString m_libKwUpdatePath;
    std::optional<QString> m_libKwUpdateSize;
    bool m_libKwUpdateQuarantined = false;
    QString m_bundlePath;
    QString m_frameworksPath;
    QString m_kwSdkDir;
    QString m_definitionsDir;
    QString m_quarantineDir;
    bool m_showRawData = false;
    QString m_rawDiagnosticsText;
    bool m_hasCodeSigningInfo = false;
    bool m_showCodeSigningAlert = false;
    QVariantMap m_rawDiagnostics;
};
