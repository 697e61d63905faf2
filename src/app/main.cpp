#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationName(QStringLiteral("Quillomere"));
    QApplication::setApplicationVersion(QStringLiteral(QT_STRINGIFY(QUILLOMERE_VERSION)));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { title: \"Quillomere\"; width: 1240; height: 820; visible: true }\n"));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
