/*
 * Tests the chooser that asks the desktop portal for a file, with a fake portal at the other end
 * of a private bus. The service name is taken once for the whole run, while the portal object is
 * registered and removed test by test. A call goes from the chooser over the bus to FakePortal,
 * which records it, replies with a request path and later signals the result; the chooser then
 * passes a path to the callback. RecordingChooser stands behind it as the fallback and shows
 * whether the portal was bypassed.
 */
#include <QtTest>

#include "transfer/FileTransfer.h"
#include "PortalFileChooser.h"
#include "PrivateSessionBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>

namespace {

// Stands in for the desktop portal's file chooser, on a bus connection of its own: it takes each
// request, answers with the request object's path and then, as a person would, later, sends
// the Response signal from that object.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    struct Request
    {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
        // The D-Bus type of the filters as it arrived, noted on receipt so a test can compare it
        // without unpacking the value. Empty if the request had no filters.
        QString filtersSignature;
    };
    QList<Request> requests;
    uint response = 0;      // 0 chosen, 1 cancelled, 2 failed
    QStringList uris;       // what the user chose
    bool refuse = false;    // answer every call with an error

    explicit FakePortal(const QDBusConnection &bus) : m_bus(bus) {}

public Q_SLOTS:
    // Slot names are the D-Bus method names, since the object is exported with all its slots; the
    // interface name comes from the class info above. Renaming a slot would make the call fail.
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return take(QStringLiteral("SaveFile"), parentWindow, title, options);
    }
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return take(QStringLiteral("OpenFile"), parentWindow, title, options);
    }

private:
    QDBusObjectPath take(const QString &method, const QString &parentWindow, const QString &title,
                         const QVariantMap &options)
    {
        if (refuse) {
            // Once an error reply has been sent, the return value is ignored, so an empty path
            // will do. The request is not recorded in this case.
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("no file chooser here"));
            return {};
        }
        Request request{method, parentWindow, title, options, {}};
        const QVariant filters = options.value(QStringLiteral("filters"));
        // Qt has no ready type for a nested array of structures, so the value arrives still packed
        // as a QDBusArgument.
        if (filters.canConvert<QDBusArgument>())
            request.filtersSignature = filters.value<QDBusArgument>().currentSignature();
        requests.append(request);
        QString sender = message().service();
        // The request path holds the caller's bus name without its leading colon and with
        // underscores for dots: ":1.42" becomes "1_42". With the caller's own token at the end,
        // the chooser can work out the path and listen there before the reply comes.
        sender.remove(0, 1).replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The zero timer fires once control is back in the event loop, so the reply with the path
        // leaves before the signal. The path is captured by value because the D-Bus message is
        // available only during the call.
        QTimer::singleShot(0, this, [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            QVariantMap results;
            if (response == 0)
                results.insert(QStringLiteral("uris"), uris);
            // Sent as an unsigned number and a map, in that order. The map is empty unless a file
            // was chosen.
            signal << response << results;
            m_bus.send(signal);
        });
        return QDBusObjectPath(path);
    }

    // A handle to the connection that was passed in, so signals leave from the same bus name that
    // owns the service.
    QDBusConnection m_bus;
};

// Records what reaches the panels Qt Quick would draw.
class RecordingChooser : public FileChooser
{
public:
    QStringList calls;
    void chooseSaveLocation(const QString &fileName, std::function<void(const QString &)> chosen) override
    {
        calls.append(QStringLiteral("save ") + fileName);
        // Answers before it returns, with a path that the fake portal never sends, so a test can
        // tell where an answer came from.
        chosen(QStringLiteral("/from/fallback.csv"));
    }
    void chooseImportFile(std::function<void(const QString &)> chosen) override
    {
        calls.append(QStringLiteral("import"));
        chosen(QStringLiteral("/from/fallback.csv"));
    }
};

} // namespace

// The desktop portal's file panels over a private session bus: the save panel gets the proposed
// name and folder, the open panel the file types; the chosen file, a cancel and a portal that
// fails (or is not there) each come out right.
class TestPortalFileChooser : public QObject
{
    Q_OBJECT

private:
    // Qt hands back the existing connection when the name is already in use, so all tests share
    // one, with the service name registered on it.
    QDBusConnection portalBus() { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")); }

private slots:
    void initTestCase()
    {
        QDBusConnection bus = portalBus();
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerService(PortalFileChooser::service));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<uint>("response");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("expected");
        // The portal answers with a URI and the callback gets a local path, so "%20" has turned
        // into a space.
        QTest::newRow("save chosen") << "SaveFile" << 0u << "file:///tmp/out/My%20list.csv" << "/tmp/out/My list.csv";
        QTest::newRow("save cancelled") << "SaveFile" << 1u << "" << "";
        // The portal reports success, but the URI is not a local file, so the answer is an empty
        // path, just as for a cancel.
        QTest::newRow("save not local") << "SaveFile" << 0u << "https://example.com/a.csv" << "";
        QTest::newRow("open chosen") << "OpenFile" << 0u << "file:///tmp/in/names.csv" << "/tmp/in/names.csv";
        QTest::newRow("open cancelled") << "OpenFile" << 1u << "" << "";
    }
    void answers()
    {
        QFETCH(QString, method);
        QFETCH(uint, response);
        QFETCH(QString, uri);
        QFETCH(QString, expected);
        QDBusConnection bus = portalBus();
        FakePortal portal(bus);
        portal.response = response;
        // A cancel has no URI at all, which is not the same as a list with one empty string.
        portal.uris = uri.isEmpty() ? QStringList() : QStringList{uri};
        QVERIFY(bus.registerObject(PortalFileChooser::objectPath, &portal, QDBusConnection::ExportAllSlots));

        RecordingChooser fallback;
        PortalFileChooser chooser(&fallback);
        chooser.setStartFolder(QStringLiteral("/tmp/out"));
        QStringList answers;
        if (method == QLatin1String("SaveFile"))
            chooser.chooseSaveLocation(QStringLiteral("Quillomere Ideas.csv"), [&answers](const QString &path) { answers.append(path); });
        else
            chooser.chooseImportFile([&answers](const QString &path) { answers.append(path); });
        // The answer comes through the event loop, hence the retry. Comparing the list shows that
        // a cancel calls back too, with an empty path.
        QTRY_COMPARE(answers, QStringList{expected});
        // Frees the object path, which the next row needs for its own portal.
        bus.unregisterObject(PortalFileChooser::objectPath);

        QCOMPARE(fallback.calls, QStringList());
        QCOMPARE(portal.requests.size(), 1);
        const FakePortal::Request &request = portal.requests.first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.options.value(QStringLiteral("modal")).toBool(), true);
        if (method == QLatin1String("SaveFile")) {
            QCOMPARE(request.title, PortalFileChooser::saveTitle);
            QCOMPARE(request.options.value(QStringLiteral("current_name")).toString(), QStringLiteral("Quillomere Ideas.csv"));
            // The folder is sent as bytes with a closing zero: eight characters plus one make
            // nine. The length is given because the constructor would otherwise stop at the zero
            // and leave it out.
            QCOMPARE(request.options.value(QStringLiteral("current_folder")).toByteArray(), QByteArray("/tmp/out\0", 9));
            QVERIFY(!request.options.contains(QStringLiteral("filters")));
        } else {
            QCOMPARE(request.title, QmlFileChooser::importTitle);
            // An array of pairs, a name and an array of patterns, where a pattern is a number and
            // a string. A portal matches on this type, so it has to be exact.
            QCOMPARE(request.filtersSignature, QStringLiteral("a(sa(us))"));
            QCOMPARE(request.options.value(QStringLiteral("multiple")).toBool(), false);
        }
        QTRY_VERIFY(chooser.findChildren<QObject *>().isEmpty()); // nothing left waiting
    }

    // The file types of the open panel, as the portal reads them.
    void openFilters()
    {
        QDBusConnection bus = portalBus();
        FakePortal portal(bus);
        // The user cancels, since the request alone matters here.
        portal.response = 1;
        QVERIFY(bus.registerObject(PortalFileChooser::objectPath, &portal, QDBusConnection::ExportAllSlots));
        RecordingChooser fallback;
        PortalFileChooser chooser(&fallback);
        bool answered = false;
        chooser.chooseImportFile([&answered](const QString &) { answered = true; });
        QTRY_VERIFY(answered);
        bus.unregisterObject(PortalFileChooser::objectPath);
        QCOMPARE(portal.requests.size(), 1);
        const QDBusArgument filters = portal.requests.first().options.value(QStringLiteral("filters")).value<QDBusArgument>();
        QStringList read;
        // The begin and end calls have to mirror the a(sa(us)) layout, or the reading gets out of
        // step with the data.
        filters.beginArray();
        while (!filters.atEnd()) {
            QString name;
            filters.beginStructure();
            filters >> name;
            QStringList globs;
            filters.beginArray();
            while (!filters.atEnd()) {
                // Starts with a value that is not expected, so a number that was not read shows up
                // in the comparison. The expected 0 marks a glob pattern: 0 and "*.csv" are noted
                // as "0:*.csv".
                uint kind = 9;
                QString glob;
                filters.beginStructure();
                filters >> kind >> glob;
                filters.endStructure();
                globs.append(QString::number(kind) + u':' + glob);
            }
            filters.endArray();
            filters.endStructure();
            read.append(name + QStringLiteral(" = ") + globs.join(u' '));
        }
        filters.endArray();
        QCOMPARE(read, QStringList({QStringLiteral("Spreadsheets and text = 0:*.csv 0:*.tsv 0:*.txt 0:*.xlsx"),
                                    QStringLiteral("All files = 0:*")}));
    }

    // A portal that refuses, one that cannot show its panel, and none at all: our own panels
    // answer, and keep answering without asking the portal again.
    void fallsBack_data()
    {
        QTest::addColumn<QString>("portalState");
        QTest::newRow("refuses") << "refuses";
        QTest::newRow("fails") << "fails";
        QTest::newRow("absent") << "absent";
    }
    void fallsBack()
    {
        QFETCH(QString, portalState);
        QDBusConnection bus = portalBus();
        FakePortal portal(bus);
        portal.refuse = portalState == QLatin1String("refuses");
        // Matters in the "fails" row, where the call is accepted and the Response then reports a
        // failure. A refused call gets no Response, and an absent portal gets no call.
        portal.response = 2;
        if (portalState == QLatin1String("absent"))
            QVERIFY(bus.unregisterService(PortalFileChooser::service));
        else
            QVERIFY(bus.registerObject(PortalFileChooser::objectPath, &portal, QDBusConnection::ExportAllSlots));

        RecordingChooser fallback;
        PortalFileChooser chooser(&fallback);
        QStringList answers;
        chooser.chooseSaveLocation(QStringLiteral("Quillomere Export.xlsx"), [&answers](const QString &path) { answers.append(path); });
        QTRY_COMPARE(answers, QStringList{QStringLiteral("/from/fallback.csv")});
        // The proposed name reaches the fallback unchanged, and the save is handed over once.
        QCOMPARE(fallback.calls, QStringList{QStringLiteral("save Quillomere Export.xlsx")});
        QVERIFY(chooser.usesFallback());
        const qsizetype asked = portal.requests.size();
        chooser.chooseImportFile([&answers](const QString &path) { answers.append(path); });
        // Checked without a retry: by now the chooser goes straight to the fallback, which answers
        // during the call.
        QCOMPARE(fallback.calls, QStringList({QStringLiteral("save Quillomere Export.xlsx"), QStringLiteral("import")}));
        QCOMPARE(portal.requests.size(), asked);

        bus.unregisterObject(PortalFileChooser::objectPath);
        // The name is registered once in initTestCase(), so it has to be put back for whatever
        // runs after this row.
        if (portalState == QLatin1String("absent"))
            QVERIFY(bus.registerService(PortalFileChooser::service));
    }
};

// Takes the place of QTEST_MAIN so that the tests run on the private bus and not on the user's own
// session bus, where a real portal could open a panel.
int main(int argc, char **argv)
{
    return runOnPrivateBus<QGuiApplication, TestPortalFileChooser>(argc, argv);
}
#include "tst_portalfilechooser.moc"
