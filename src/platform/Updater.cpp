/*
 * Combines an update engine with the stored update switches. The constructor starts the engine
 * only when a public key is configured; from then on stateChanged runs mirrorEngine(), which
 * copies the engine's state into members and signals each difference. checkNow() relies on that
 * copy, while the switches are read from Settings on each call.
 */
#include "Updater.h"

#include "Settings.h"

const QString Updater::publicKeySetting = QStringLiteral("updatePublicKey");
const QString Updater::automaticChecksSetting = QStringLiteral("updater/automaticChecks");
const QString Updater::automaticDownloadsSetting = QStringLiteral("updater/automaticDownloads");

namespace {

QString configuredPublicKey()
{
    const QVariant value = Settings::instance()->value(Updater::publicKeySetting);
    // A setting of another type counts as no key, which leaves the engine unstarted.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

Updater::Updater(UpdateEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    const QString key = configuredPublicKey();
    m_configured = !key.isEmpty();
    if (!m_engine)
        return;
    // Ownership is taken before the key is tested, so an engine that is never started is still
    // deleted with this object.
    m_engine->setParent(this);
    if (!m_configured)
        return;
    connect(m_engine, &UpdateEngine::stateChanged, this, &Updater::mirrorEngine);
    m_engine->start(key);
    // Picks up the engine's state after start() even if it emitted no stateChanged.
    mirrorEngine();
}

void Updater::mirrorEngine()
{
    const bool canCheck = m_engine->canCheckForUpdates();
    if (canCheck != m_canCheckForUpdates) {
        m_canCheckForUpdates = canCheck;
        Q_EMIT canCheckForUpdatesChanged();
    }
    const QDateTime last = m_engine->lastUpdateCheck();
    // Two missing dates compare equal.
    if (last != m_lastUpdateCheck) {
        m_lastUpdateCheck = last;
        Q_EMIT lastUpdateCheckChanged();
    }
}

bool Updater::automaticChecks() const
{
    return Settings::instance()->boolean(automaticChecksSetting);
}

void Updater::setAutomaticChecks(bool on)
{
    setSwitch(automaticChecksSetting, on, &Updater::automaticChecksChanged);
}

bool Updater::automaticDownloads() const
{
    return Settings::instance()->boolean(automaticDownloadsSetting);
}

void Updater::setAutomaticDownloads(bool on)
{
    setSwitch(automaticDownloadsSetting, on, &Updater::automaticDownloadsChanged);
}

void Updater::setSwitch(const QString &key, bool on, void (Updater::*changed)())
{
    Settings *settings = Settings::instance();
    // Setting the value already stored writes nothing and emits nothing.
    if (settings->boolean(key) == on)
        return;
    settings->setValue(key, on);
    Q_EMIT(this->*changed)();
}

QString Updater::statusText() const
{
    return m_configured ? QString() : QStringLiteral("Automatic updates are off in development builds.");
}

QString Updater::versionText()
{
    return versionText(QStringLiteral(QUILLOMERE_VERSION), QStringLiteral(QUILLOMERE_BUILD));
}

QString Updater::versionText(const QString &version, const QString &build)
{
    const QString unknown = QStringLiteral("?");
    // Both texts go in with one arg() call, so a "%2" inside the version is not replaced. An empty
    // version with build 42 gives "Version ? (42)".
    return QStringLiteral("Version %1 (%2)")
        .arg(version.isEmpty() ? unknown : version, build.isEmpty() ? unknown : build);
}

void Updater::checkNow()
{
    if (m_engine && m_canCheckForUpdates)
        m_engine->checkForUpdates();
}
