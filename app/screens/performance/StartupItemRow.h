#pragma once

#include <QString>

// One row of the startup manager: the item it stands for (key), its title,
// its switch and its icon.
struct StartupItemRow {
    QString key;
    QString title;
    bool isOn = false;
    QString iconName;
    bool operator==(const StartupItemRow&) const = default;
};
