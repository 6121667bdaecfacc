#pragma once

class SectionHost;

// One section of the main window. The application makes each section from
// its folder's make…Section(), installs it once before the window loads and
// keeps it for its whole run.
class SectionInstaller {
public:
    virtual ~SectionInstaller() = default;

    virtual void install(SectionHost& host) = 0;
};
