/*
 * Checks how two finished fetches, one over HTTPS and one over plain HTTP, are folded into a
 * single HTTPInfo, without servers or network. The helpers answered(), failed() and info() build
 * the inputs and the expected value for each row, and httpInfo() compares the whole result at
 * once. Across the rows, status, address and error come from HTTPS where it has them and otherwise
 * from plain HTTP, while the redirect fact rests on the plain request alone.
 */
#include "WebInspector.h"

#include <QTest>

// How the outcomes of the HTTPS and the plain HTTP request become the website facts.
class TestWebInspectorFold : public QObject
{
    Q_OBJECT

private slots:
    void httpInfo_data();
    void httpInfo();
};

using FetchResult = WebInspector::FetchResult;
// Lets QTest carry FetchResult as a data column; it has to stand at global scope and before the
// first addColumn<FetchResult>.
Q_DECLARE_METATYPE(FetchResult)

namespace {

FetchResult answered(int status, const QString &finalURL)
{
    FetchResult result;
    result.statusCode = status;
    result.finalURL = QUrl(finalURL);
    return result;
}

// Leaves the status unset, which marks the request as unanswered. A default FetchResult, used in
// one row, lacks the error text as well.
FetchResult failed(const QString &error)
{
    FetchResult result;
    result.error = error;
    return result;
}

HTTPInfo info(bool reachable, std::optional<int> status, std::optional<QString> finalURL,
              std::optional<bool> redirectsToHTTPS, std::optional<QString> error)
{
    HTTPInfo made;
    made.reachable = reachable;
    made.statusCode = status;
    made.finalURL = finalURL;
    made.redirectsToHTTPS = redirectsToHTTPS;
    made.error = error;
    return made;
}

} // namespace

void TestWebInspectorFold::httpInfo_data()
{
    QTest::addColumn<FetchResult>("https");
    QTest::addColumn<FetchResult>("http");
    QTest::addColumn<HTTPInfo>("expected");

    QTest::newRow("https answers, http redirects to https")
        << answered(200, "https://example.com/") << answered(200, "https://example.com/")
        << info(true, 200, QString("https://example.com/"), true, std::nullopt);
    // The HTTPS error is dropped, since one answer is enough for the site to be reachable.
    QTest::newRow("only plain http, staying there")
        << failed("Connection refused") << answered(200, "http://example.com/")
        << info(true, 200, QString("http://example.com/"), false, std::nullopt);
    QTest::newRow("http unreachable, https answering")
        << answered(200, "https://example.com/") << failed("Connection refused")
        << info(true, 200, QString("https://example.com/"), std::nullopt, std::nullopt);
    QTest::newRow("both failing: the https error")
        << failed("Host example.com not found") << failed("Connection refused")
        << info(false, std::nullopt, std::nullopt, std::nullopt, QString("Host example.com not found"));
    QTest::newRow("both failing, https without text: the http error")
        << FetchResult() << failed("Connection refused")
        << info(false, std::nullopt, std::nullopt, std::nullopt, QString("Connection refused"));
    // The plain status of 301 does not make this a redirect to HTTPS: the final address is still
    // http, so the fact is false.
    QTest::newRow("503 over https is reachable")
        << answered(503, "https://example.com/") << answered(301, "http://example.com/")
        << info(true, 503, QString("https://example.com/"), false, std::nullopt);
    // Status and address are taken together from HTTPS, 404 and "/", while "/home" from the plain
    // request serves only to show that it ended on https.
    QTest::newRow("status from https even when http differs")
        << answered(404, "https://example.com/") << answered(200, "https://example.com/home")
        << info(true, 404, QString("https://example.com/"), true, std::nullopt);
}

void TestWebInspectorFold::httpInfo()
{
    QFETCH(FetchResult, https);
    QFETCH(FetchResult, http);
    QFETCH(HTTPInfo, expected);
    QCOMPARE(WebInspector::httpInfo(https, http), expected);
}

QTEST_GUILESS_MAIN(TestWebInspectorFold)
#include "tst_webinspector_fold.moc"
