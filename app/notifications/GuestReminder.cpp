/*
 * Holds the fixed notice texts: the new user's reminder series and the high-temperature notice.
 * Each is built once, on first call, as a function-local static and returned by reference, so
 * every caller shares one copy and the references stay valid for the rest of the program.
 */
#include "notifications/GuestReminder.h"

#include "shared/formatting/LinuxWording.h"

const std::vector<GuestReminder>& GuestReminder::guestSeries()
{
    // Delays are in seconds: one day is 86,400, so the third-day reminder waits 3 × 86,400 =
    // 259,200 seconds.
    constexpr double day = 86'400;
    // Entries run in ascending delay, from 1 to 30 days. The action id doubles as the notification
    // category the scheduler registers, so reminders with the same action id share one category.
    static const std::vector<GuestReminder> series{
        {NotificationId::guestDay1Setup, QStringLiteral("Setup Incomplete"),
         onLinux(
             QStringLiteral("You haven't run your first full optimization yet. Scan now to see your Mac's health.")),
         QStringLiteral("smartScan"), QStringLiteral("Smart Scan"), 1 * day},
        {NotificationId::guestDay3Junk, QStringLiteral("Junk Files Detected"),
         QStringLiteral("Routine maintenance is due. You likely have reclaimable space waiting."),
         QStringLiteral("smartScan"), QStringLiteral("Smart Scan"), 3 * day},
        {NotificationId::guestDay7Speed, QStringLiteral("Feeling Slow?"),
         onLinux(QStringLiteral("Background apps can drain memory. Optimize your RAM for a faster Mac.")),
         QStringLiteral("performance"), QStringLiteral("Check Performance"), 7 * day},
        {NotificationId::guestDay14Clutter, QStringLiteral("Hidden Clutter"),
         QStringLiteral("Large and old files hide deep in folders. Find and remove them today."),
         QStringLiteral("cleanup"), QStringLiteral("Declutter Now"), 14 * day},
        {NotificationId::guestDay21Health, onLinux(QStringLiteral("Mac Health Check")),
         QStringLiteral("It’s been 3 weeks since your last checkup. Check your Battery and Disk health."),
         QStringLiteral("smartScan"), QStringLiteral("Smart Scan"), 21 * day},
        {NotificationId::guestDay30Health, QStringLiteral("Monthly Maintenance"),
         QStringLiteral("Start your new month with a clean slate. Run your monthly full system scan."),
         QStringLiteral("smartScan"), QStringLiteral("Smart Scan"), 30 * day},
    };
    return series;
}

const GuestReminder& GuestReminder::cpuHot()
{
    // A one-second delay; the scheduler logs it as no delay at all.
    static const GuestReminder notice{
        NotificationId::cpuHot, QStringLiteral("High CPU Temperature Detected"),
        QStringLiteral("Your computer is currently running at a high temperature. Please ensure it is not overheating."),
        QStringLiteral("performance"), QStringLiteral("OK"), 1};
    return notice;
}
