/*
 * Runs the design gallery either interactively or, with --screenshot, as a check that saves one
 * settled picture and exits.
 */
#include "GalleryScene.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>

// Shows the design gallery; with --screenshot FILE it writes the settled
// window to FILE and exits, failing when QML reported any warning.
int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Write the window to <file> and exit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    // Handles --help and rejects unknown options by ending the process here.
    parser.process(application);

    GalleryScene scene;
    if (!scene.load()) {
        std::fprintf(stderr, "design-gallery: the gallery window could not be created\n");
        return 1;
    }
    if (!parser.isSet(screenshot)) {
        scene.window()->show();
        return application.exec();
    }
    const QImage image = scene.settledImage();
    if (image.isNull() || !image.save(parser.value(screenshot))) {
        std::fprintf(stderr, "design-gallery: cannot write %s\n", qPrintable(parser.value(screenshot)));
        return 1;
    }
    for (const QString& warning : scene.warnings())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    // Warnings fail the run only after the picture is written, so a failing run still leaves its
    // screenshot, and each warning is printed to standard error first.
    return scene.warnings().isEmpty() ? 0 : 1;
}
