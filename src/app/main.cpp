#include "LegacyCollections.h"
#include "ModelContext.h"
#include "Settings.h"
#include "Store.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationVersion(QStringLiteral(QT_STRINGIFY(QUILLOMERE_VERSION)));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    registerDefaultSettings();

    QString error;
    std::unique_ptr<ModelContext> context = ModelContext::open(Store::defaultPath(), &error);
    if (!context) {
        const QString message = QStringLiteral("Unable to open the Quillomere store: ") + error;
        std::fprintf(stderr, "%s\n", qPrintable(message));
        // Headless platforms have nobody to click the box away.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Quillomere"), message);
        return 1;
    }
    migrateLegacyCollections(*context);
    // Edits still waiting for their autosave reach the disk before the process ends.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, context.get(), [&context] { context->flush(); });

    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { title: \"Quillomere\"; width: 1240; height: 820; visible: true }\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
