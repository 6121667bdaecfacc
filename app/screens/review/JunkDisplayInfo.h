#pragma once

#include "shared/model/JunkFileCategory.h"
#include "shared/model/JunkFileGroup.h"

#include <QString>

// The title, description and icon asset of a junk category or folder kind,
// as the junk review shows them. Texts that name the Mac show the Linux
// wording (shared/formatting/LinuxWording).
struct JunkDisplayInfo {
    QString title;
    QString description;
    QString icon;

    bool operator==(const JunkDisplayInfo&) const = default;
};

JunkDisplayInfo displayInfo(JunkFileCategory category);
JunkDisplayInfo displayInfo(JunkFileGroup group);
