#pragma once

#include "design/DSColor.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What one filter chip draws, from its model, whether it is the active chip
// and the pointer: which icon, the label's colour role, the brighter fill,
// and the gradient border of the active chip (hidden under the pointer).
class FilterChipLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Asset names of the chip's three icons.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(QString iconActive READ iconActive WRITE setIconActive NOTIFY changed)
    Q_PROPERTY(QString iconClean READ iconClean WRITE setIconClean NOTIFY changed)
    // Nothing left to clean under the chip.
    Q_PROPERTY(bool isClean READ isClean WRITE setIsClean NOTIFY changed)
    // The chip is the owner's active filter.
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY changed)
    // Pointer over the chip (view state).
    Q_PROPERTY(bool isHovered READ isHovered WRITE setIsHovered NOTIFY changed)

    // The icon shown: the clean one first, then the active one, else the plain one.
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    // Text100 when active or clean, else Text80.
    Q_PROPERTY(DSColor::Text textRole READ textRole NOTIFY changed)
    // White at 0.2 when active or hovered, else white at 0.1.
    Q_PROPERTY(bool brightFill READ brightFill NOTIFY changed)
    // The 1-point gradient border: active and not hovered.
    Q_PROPERTY(bool showsBorder READ showsBorder NOTIFY changed)

public:
    static constexpr double height = 34;
    static constexpr double minimumWidth = 112;
    static constexpr double horizontalPadding = 20;
    static constexpr double borderRadius = 34;
    static constexpr int animationMs = 150;

    explicit FilterChipLook(QObject* parent = nullptr);

    static QString iconFor(const QString& icon, const QString& iconActive, const QString& iconClean, bool isActive,
                           bool isClean);
    static DSColor::Text textRoleFor(bool isActive, bool isClean);

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    QString iconActive() const { return m_iconActive; }
    void setIconActive(const QString& icon);
    QString iconClean() const { return m_iconClean; }
    void setIconClean(const QString& icon);
    bool isClean() const { return m_isClean; }
    void setIsClean(bool isClean);
    bool isActive() const { return m_isActive; }
    void setIsActive(bool isActive);
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool isHovered);

    QString iconName() const { return iconFor(m_icon, m_iconActive, m_iconClean, m_isActive, m_isClean); }
    DSColor::Text textRole() const { return textRoleFor(m_isActive, m_isClean); }
    bool brightFill() const { return m_isActive || m_isHovered; }
    bool showsBorder() const { return m_isActive && !m_isHovered; }

signals:
    void changed();

private:
    template<typename T>
    void assign(T& field, const T& value);

    QString m_icon;
    QString m_iconActive;
    QString m_iconClean;
    bool m_isClean = false;
    bool m_isActive = false;
    bool m_isHovered = false;
};
