#pragma once

#include <QString>

// The popover's texts that name the Mac, and their Linux wording, in one
// place so they are easy to find and to test.
namespace PopoverTexts {

// The health line's lead-in ("My Mac Health:").
QString healthLead();
// The storage card's title: the start-up disk ("Macintosh HD").
QString startupDiskTitle();
// Every replacement, original → shown text, for the table test.
struct Replacement {
    const char* original;
    QString shown;
};
const Replacement* replacements(int& count);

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
