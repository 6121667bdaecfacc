#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

// What the page area loads for a route: the page's QML component, and the
// section's view model the page reads (null for a page that needs none).
struct RoutePage {
    QUrl component;
    QPointer<QObject> viewModel;

    bool operator==(const RoutePage& other) const
    {
        return component == other.component && viewModel == other.viewModel;
    }
};
