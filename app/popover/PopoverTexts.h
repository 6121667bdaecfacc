#pragma once

#include <QString>

// The popover's texts that name the Mac, in their Linux wording from the
// application's one table (shared/formatting/LinuxWording.h).
namespace PopoverTexts {

// The health line's lead-in ("My Mac Health:").
QString healthLead();
// The storage card's title: the start-up disk ("Macintosh HD").
QString startupDiskTitle();

} // namespace PopoverTexts

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The same texts for QML.
class PopoverTextTable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString healthLead READ healthLead CONSTANT)
    Q_PROPERTY(QString startupDiskTitle READ startupDiskTitle CONSTANT)

public:
    using QObject::QObject;
    static QString healthLead() { return PopoverTexts::healthLead(); }
    static QString startupDiskTitle() { return PopoverTexts::startupDiskTitle(); }
};
