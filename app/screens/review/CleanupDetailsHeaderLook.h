#pragma once

#include "design/ActionButtonState.h"
#include "design/ActionButtonStyle.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The review header's remove button, from the selection and the host's fix:
// "Remove Selected (<count>)" enabled while something is selected, or
// "Removing..." in progress with a ring that spins until the fix reports
// progress.
class CleanupDetailsHeaderLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Number of selected items.
    Q_PROPERTY(int selectedCount READ selectedCount WRITE setSelectedCount NOTIFY changed)
    // The host is running a fix.
    Q_PROPERTY(bool isFixing READ isFixing WRITE setIsFixing NOTIFY changed)
    // Progress of that fix, 0 to 1.
    Q_PROPERTY(double fixProgress READ fixProgress WRITE setFixProgress NOTIFY changed)

    // The button's title.
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY changed)
    Q_PROPERTY(ActionButtonState::Value buttonState READ buttonState NOTIFY changed)
    Q_PROPERTY(ActionButtonStyle::Value buttonStyle READ buttonStyle NOTIFY changed)
    // 50 while the button removes, else the style's own height (0).
    Q_PROPERTY(double buttonHeight READ buttonHeight NOTIFY changed)
    // Clicks reach the screen's remove action.
    Q_PROPERTY(bool removes READ removes NOTIFY changed)
    // The ring in the button: while fixing.
    Q_PROPERTY(bool showsRing READ isFixing NOTIFY changed)
    // The ring turns while the fix has no progress yet.
    Q_PROPERTY(bool ringSpins READ ringSpins NOTIFY changed)

public:
    explicit CleanupDetailsHeaderLook(QObject* parent = nullptr);

    // The count as the button shows it: up to 999 in decimal, then "999+".
    static QString countText(int count);
    static QString removeTitleFor(int selectedCount, bool isFixing);

    int selectedCount() const { return m_selectedCount; }
    void setSelectedCount(int count);
    bool isFixing() const { return m_isFixing; }
    void setIsFixing(bool isFixing);
    double fixProgress() const { return m_fixProgress; }
    void setFixProgress(double progress);

    QString removeTitle() const { return removeTitleFor(m_selectedCount, m_isFixing); }
    ActionButtonState::Value buttonState() const;
    ActionButtonStyle::Value buttonStyle() const;
    double buttonHeight() const { return m_isFixing ? 0 : 50; }
    bool removes() const { return !m_isFixing && m_selectedCount > 0; }
    bool ringSpins() const { return m_isFixing && m_fixProgress <= 0; }

signals:
    void changed();

private:
    int m_selectedCount = 0;
    bool m_isFixing = false;
    double m_fixProgress = 0;
};
