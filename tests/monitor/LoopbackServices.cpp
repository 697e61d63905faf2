/*
 * Scripts the answers of four local HTTP servers and points the monitor's lookup and probe
 * services at them. start() listens first and installs the routes afterwards, and endpoints()
 * reads the servers' ports, so its URLs are of use once start() has returned true.
 * LoopbackServices takes just those endpoints, not the fakes themselves, so the client side can be
 * built from addresses that went through toText() and fromText().
 */
#include "LoopbackServices.h"

#include "ServiceMonitorServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray domainRecord(const QString &domain)
{
    // A jCard: the word "vcard", then a list of properties, each an array of name, parameters,
    // value type and value. The registrar's name is the value of "fn".
    const QJsonArray vcard{QStringLiteral("vcard"),
                           QJsonArray{QJsonArray{"version", QJsonObject{}, "text", "4.0"},
                                      QJsonArray{"fn", QJsonObject{}, "text", "Loopback Registrar"}}};
    return compact(QJsonObject{
        {"objectClassName", "domain"},
        {"ldhName", domain},
        {"status", QJsonArray{"client transfer prohibited"}},
        {"events", QJsonArray{QJsonObject{{"eventAction", "registration"}, {"eventDate", "2015-06-01T00:00:00Z"}},
                              QJsonObject{{"eventAction", "expiration"}, {"eventDate", "2030-01-01T00:00:00Z"}}}},
        {"nameservers", QJsonArray{QJsonObject{{"objectClassName", "nameserver"}, {"ldhName", "ns1.loop.example"}},
                                   QJsonObject{{"objectClassName", "nameserver"}, {"ldhName", "ns2.loop.example"}}}},
        {"entities", QJsonArray{QJsonObject{{"objectClassName", "entity"}, {"roles", QJsonArray{"registrar"}},
                                            {"vcardArray", vcard}}}},
    });
}

// Picks the answer by name prefix before looking at the plain type, so a TXT query for
// "_dmarc.acme.com" gets the DMARC policy and not the SPF record further down. A prefixed name
// answers a single type and leaves data empty for the others.
FakeHttpResponse dnsAnswer(const QString &name, const QString &type)
{
    // The question names its type in letters, but a JSON answer carries the DNS type number. A
    // type that fills data below needs an entry here, or its records would go out as type 0.
    static const QHash<QString, int> numbers{{"A", 1}, {"NS", 2}, {"CNAME", 5}, {"MX", 15}, {"TXT", 16}, {"AAAA", 28}};
    QStringList data;
    if (name.contains(QLatin1String("._domainkey."))) {
        // "default._domainkey.acme.com" has a key; a query for another selector falls through to
        // Status 3.
        if (type == QLatin1String("TXT") && name.startsWith(QLatin1String("default.")))
            data = {QStringLiteral("\"v=DKIM1; k=rsa; p=MIGfMA0\"")};
    } else if (name.startsWith(QLatin1String("_dmarc."))) {
        if (type == QLatin1String("TXT"))
            data = {QStringLiteral("\"v=DMARC1; p=reject\"")};
    } else if (name.startsWith(QLatin1String("www."))) {
        if (type == QLatin1String("CNAME"))
            data = {name.mid(4) + QLatin1Char('.')};
    } else if (type == QLatin1String("NS")) {
        data = {QStringLiteral("ns1.loop.example."), QStringLiteral("ns2.loop.example.")};
    } else if (type == QLatin1String("A")) {
        data = {QStringLiteral("192.0.2.10")};
    } else if (type == QLatin1String("AAAA")) {
        data = {QStringLiteral("2001:db8::10")};
    } else if (type == QLatin1String("MX")) {
        // Preference first, then the host: "acme.com" gives "10 mx.acme.com.".
        data = {QStringLiteral("10 mx.") + name + QLatin1Char('.')};
    } else if (type == QLatin1String("TXT")) {
        data = {QStringLiteral("\"v=spf1 -all\"")};
    }
    // Status 3 is the DNS code for a name that does not exist. It also answers a type that no
    // branch above matched.
    if (data.isEmpty())
        return FakeHttpResponse::json(R"({"Status":3})");
    QJsonArray answer;
    for (const QString &value : std::as_const(data))
        answer.append(QJsonObject{{"name", name}, {"type", numbers.value(type)}, {"TTL", 300}, {"data", value}});
    return FakeHttpResponse::json(compact(QJsonObject{{"Status", 0}, {"Answer", answer}}));
}

} // namespace

QByteArray LoopbackEndpoints::toText() const
{
    // Encoded URLs and base64 contain no line breaks, so a newline can separate the fields.
    return bootstrap.toEncoded() + '\n' + resolver.toEncoded() + '\n' + secureSite.toEncoded() + '\n'
        + plainSite.toEncoded() + '\n' + ca.toDer().toBase64() + '\n';
}

LoopbackEndpoints LoopbackEndpoints::fromText(const QByteArray &text)
{
    // Trimming drops the newline that toText() puts last, which would otherwise split off an empty
    // sixth element.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    LoopbackEndpoints endpoints;
    // Text that is too short yields endpoints with empty URLs and a null certificate rather than a
    // half-filled set.
    if (lines.size() < 5)
        return endpoints;
    endpoints.bootstrap = QUrl::fromEncoded(lines[0].trimmed());
    endpoints.resolver = QUrl::fromEncoded(lines[1].trimmed());
    endpoints.secureSite = QUrl::fromEncoded(lines[2].trimmed());
    endpoints.plainSite = QUrl::fromEncoded(lines[3].trimmed());
    endpoints.ca = QSslCertificate(QByteArray::fromBase64(lines[4].trimmed()), QSsl::Der);
    return endpoints;
}

bool LoopbackFakes::start()
{
    // Stops at the first server that fails; those before it keep listening, but no route is
    // installed. The HTTPS certificate is issued by the same authority that endpoints() hands to
    // clients.
    if (!rdap.listen() || !doh.listen() || !http.listen() || !https.listenTls(ca.issue()))
        return false;

    const QString base = rdap.url("/rdap/").toString();
    // A bootstrap service pairs a list of extensions with a list of base URLs. A client appends
    // "domain/acme.com" to the base, which therefore ends in a slash and leads to the route below.
    const QJsonArray service{QJsonArray{"com", "net", "org", "io", "dev", "app", "co", "ai"}, QJsonArray{base}};
    // One element given as a value: from a lone array, clang copies the array instead of nesting it.
    rdap.route("GET", "/rdap/dns.json",
               FakeHttpResponse::json(compact(QJsonObject{{"version", "1.0"}, {"services", QJsonArray{QJsonValue(service)}}})));
    rdap.route("GET", "/rdap/domain/*", [](const FakeHttpRequest &request) {
        // The last path segment is the domain: "/rdap/domain/free1.com" gives "free1.com", which
        // is answered with 404, RDAP's way of saying there is no such registration.
        const QString domain = request.path.section(QLatin1Char('/'), -1);
        if (domain.startsWith(QLatin1String("free")))
            return FakeHttpResponse::status(404);
        return FakeHttpResponse::json(domainRecord(domain)).withHeader("Content-Type", "application/rdap+json");
    });
    doh.setFallback([](const FakeHttpRequest &request) {
        return dnsAnswer(request.query.queryItemValue(QStringLiteral("name")),
                         request.query.queryItemValue(QStringLiteral("type")));
    });
    https.setFallback([](const FakeHttpRequest &) { return FakeHttpResponse::ok(); });
    // Read after listenTls(), since the URL contains the HTTPS port, and captured by value because
    // the handler runs after start() has returned.
    const QUrl secure = endpoints().secureSite;
    http.setFallback([secure](const FakeHttpRequest &) { return FakeHttpResponse::redirect(secure, 301); });
    return true;
}

LoopbackEndpoints LoopbackFakes::endpoints() const
{
    LoopbackEndpoints endpoints;
    endpoints.bootstrap = rdap.url("/rdap/dns.json");
    endpoints.resolver = doh.url("/dns-query");
    endpoints.secureSite = QUrl(QStringLiteral("https://localhost:%1/").arg(https.port()));
    endpoints.plainSite = http.url("/");
    endpoints.ca = ca.certificate();
    return endpoints;
}

LoopbackServices::LoopbackServices(const LoopbackEndpoints &endpoints)
{
    NetworkLookupService::Config config;
    config.bootstrap.downloadURL = endpoints.bootstrap;
    // A temporary directory of its own keeps bootstrap files cached by other runs out of the
    // lookups.
    config.bootstrap.cacheDirectory = m_cacheDir.path();
    config.dns.resolverURL = endpoints.resolver;
    m_lookup = std::make_unique<NetworkLookupService>(config);

    WebInspectorOptions probe;
    probe.caCertificates = {endpoints.ca};
    const QUrl secure = endpoints.secureSite;
    const QUrl plain = endpoints.plainSite;
    // The domain is ignored: "acme.com" and "acme.io" reach the same site, and a scheme other than
    // "https" goes to the plain one. The URLs are copied so that the function does not depend on
    // the caller's endpoints staying alive.
    probe.siteAddress = [secure, plain](const QString &scheme, const QString &) {
        return scheme == QLatin1String("https") ? secure : plain;
    };
    // The lookup service is passed as a plain pointer and stays owned by this object, so a pointer
    // obtained from services() should not be used after this object is gone.
    m_services = std::make_shared<ServiceMonitorServices>(m_lookup.get(), probe);
}

// Members are destroyed in reverse order of declaration: the services, then the lookup they were
// given, then the cache directory.
LoopbackServices::~LoopbackServices() = default;
