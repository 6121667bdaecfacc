#pragma once

#include <QString>

#include <cstddef>
#include <functional>

// The pages of the main window. A route is a section (its outer case) and the
// page inside that section (its subroute). Small values, compared and hashed
// by value; never stored or sent.
namespace Routes {

namespace Cleanup {
enum class Detail { junkFiles, junkFilesTrash, largeAndOldFiles, duplicates };

struct Route {
    enum class Case { home, detail };
    Case kind = Case::home;
    Detail detail = Detail::junkFiles; // meaningful only for `detail`

    static Route home() { return {}; }
    static Route detailOf(Detail value) { return {Case::detail, value}; }
    bool operator==(const Route& other) const
    {
        return kind == other.kind && (kind != Case::detail || detail == other.detail);
    }
};
} // namespace Cleanup

namespace Performance {
enum class Detail { startupManager, CPUOptimizer };

struct Route {
    enum class Case { home, detail, scan };
    Case kind = Case::home;
    Detail detail = Detail::startupManager;

    static Route home() { return {}; }
    static Route scan() { return {Case::scan, Detail::startupManager}; }
    static Route detailOf(Detail value) { return {Case::detail, value}; }
    bool operator==(const Route& other) const
    {
        return kind == other.kind && (kind != Case::detail || detail == other.detail);
    }
};
} // namespace Performance

namespace Security {
enum class Detail { threats, quarantine, diagnostics };

struct Route {
    enum class Case { home, detail };
    Case kind = Case::home;
    Detail detail = Detail::threats;

    static Route home() { return {}; }
    static Route detailOf(Detail value) { return {Case::detail, value}; }
    bool operator==(const Route& other) const
    {
        return kind == other.kind && (kind != Case::detail || detail == other.detail);
    }
};
} // namespace Security

// The dashboard can open the other areas' detail pages while staying in its
// own section.
struct Dashboard {
    enum class Case { home, scan, action, cleanupDetail, performanceDetail, securityDetail };
    Case kind = Case::home;
    Cleanup::Detail cleanupDetail = Cleanup::Detail::junkFiles;
    Performance::Detail performanceDetail = Performance::Detail::startupManager;
    Security::Detail securityDetail = Security::Detail::threats;

    static Dashboard home() { return {}; }
    static Dashboard scan() { return make(Case::scan); }
    static Dashboard action() { return make(Case::action); }
    static Dashboard cleanup(Cleanup::Detail detail);
    static Dashboard performance(Performance::Detail detail);
    static Dashboard security(Security::Detail detail);
    bool operator==(const Dashboard& other) const;

private:
    static Dashboard make(Case kind)
    {
        Dashboard value;
        value.kind = kind;
        return value;
    }
};

QString describe(Cleanup::Detail detail);
QString describe(Performance::Detail detail);
QString describe(Security::Detail detail);
// The default printed form of a subroute: the case name, then the payload in
// parentheses when there is one ("detail(duplicates)").
QString describe(const Cleanup::Route& route);
QString describe(const Performance::Route& route);
QString describe(const Security::Route& route);
QString describe(const Dashboard& route);

} // namespace Routes

class Route {
public:
    enum class Section { dashboard, cleanup, performance, security };

    static Route dashboard(Routes::Dashboard subroute);
    static Route cleanup(Routes::Cleanup::Route subroute);
    static Route performance(Routes::Performance::Route subroute);
    static Route security(Routes::Security::Route subroute);

    Section section() const { return m_section; }
    bool isInSameSection(const Route& other) const { return m_section == other.m_section; }

    const Routes::Dashboard& dashboardSubroute() const { return m_dashboard; }
    const Routes::Cleanup::Route& cleanupSubroute() const { return m_cleanup; }
    const Routes::Performance::Route& performanceSubroute() const { return m_performance; }
    const Routes::Security::Route& securitySubroute() const { return m_security; }

    // The dotted name used in navigation log lines ("cleanup.detail.duplicates").
    QString logDescription() const;
    // "background_dashboard" for the dashboard home, "background_action" elsewhere.
    QString backgroundName() const;
    // The default printed form: "cleanup(detail(duplicates))".
    QString description() const;
    // The printed form of the subroute alone ("detail(duplicates)").
    QString subrouteDescription() const;

    bool operator==(const Route& other) const;

private:
    Route() = default;

    Section m_section = Section::dashboard;
    Routes::Dashboard m_dashboard;
    Routes::Cleanup::Route m_cleanup;
    Routes::Performance::Route m_performance;
    Routes::Security::Route m_security;
};

QString sectionName(Route::Section section);
// "Optional(<route>)", the printed form of a present optional route.
QString describeOptional(const Route& route);

template<>
struct std::hash<Route> {
    std::size_t operator()(const Route& route) const noexcept;
};
