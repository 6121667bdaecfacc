#pragma once

// The two flags the screens bind their Full Disk Access alert to.
class AccessPermissionsManaging {
public:
    virtual ~AccessPermissionsManaging() = default;

    // A screen shows its Full Disk Access alert; the re-check clears it.
    virtual bool isAccessAlertPresented() const = 0;
    virtual void setAccessAlertPresented(bool presented) = 0;
    // The user was sent to the settings and the application waits for them.
    virtual bool isWaitingForAccess() const = 0;
    virtual void setWaitingForAccess(bool waiting) = 0;
};
