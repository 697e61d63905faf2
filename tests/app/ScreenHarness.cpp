/*
 * Runs the application's windows against an AppFixture, so that tests can find items, click them
 * and save pictures. start() makes the windows first, because the state is given a pointer to
 * them, and then the settings model, which is given the state. After it, open() shows a window and
 * the seed functions put records in the store, saving each one at once. Dates they set count from
 * fixedNow(), not from the real clock.
 */
#include "ScreenHarness.h"

#include "DomainEvent.h"
#include "Idea.h"
#include "InterfaceFont.h"
#include "KitPalette.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "QmlPlugins.h"
#include "Theme.h"
#include "Wait.h"
#include "WatchedDomain.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace {
// What the application's launch sets up for its windows: the style, the interface font and the
// palette that follows the appearance.
void followPaletteOnce()
{
    // Once per process: a later harness finds the flag set and does not hook the palette to the
    // shared theme again. Qt Quick Controls wants its style chosen before its QML types are
    // loaded, so the constructor calls this ahead of start().
    static bool following = false;
    if (!following) {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        InterfaceFont::apply();
        KitPalette::follow(Theme::instance());
        following = true;
    }
}

// Items by the visual tree; popups and other objects are the QObject children of an item.
QObject *findObjectIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // A popup is a QObject but not an item, so childItems() would miss it. Only the direct
    // children of each item are looked at here; the recursion below covers the deeper items.
    const auto objects = root->children();
    for (QObject *object : objects) {
        if (object->objectName() == name)
            return object;
    }
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QObject *found = findObjectIn(child, name))
            return found;
    }
    return nullptr;
}

// Depth first, starting with the root itself, so among items that share a name the first one in
// childItems() order wins.
QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

QDateTime ScreenHarness::fixedNow()
{
    // UTC makes this the same instant whatever the time zone of the machine.
    return QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
}

ScreenHarness::ScreenHarness()
{
    followPaletteOnce();
    // The theme outlives the harness, so a dark appearance left by an earlier test is undone here.
    setAppearance(QStringLiteral("light"));
}

ScreenHarness::~ScreenHarness()
{
    // The windows bind to the state: they go first.
    m_windows.reset();
    // The settings model was given a plain pointer to the state in start(), so it goes before the
    // state does.
    settingsModel.reset();
    fixture.stop();
}

bool ScreenHarness::start()
{
    AppWindows::Environment windowsEnvironment;
    // Both lambdas go back to the harness when called, so canComeBack can still be changed after
    // start(), and a request to quit is only counted.
    windowsEnvironment.canComeBack = [this] { return canComeBack; };
    windowsEnvironment.quit = [this] { ++quitRequests; };
    m_windows = std::make_unique<AppWindows>(windowsEnvironment);
    // Connected before open() can be used, so warnings from windows opened later are collected.
    // With m_windows as the context, the connection ends when the windows are destroyed.
    QObject::connect(m_windows->engine(), &QQmlEngine::warnings, m_windows.get(),
                     [this](const QList<QQmlError> &errors) {
                         for (const QQmlError &error : errors)
                             warnings.append(error.toString());
                     });

    AppState::Environment environment = fixture.environment();
    // Takes the place of the recording FakeWindows. This is why the state is started here and not
    // with fixture.start(), which would build its own environment with the fake.
    environment.windows = m_windows.get();
    fixture.state = AppState::start(environment, &fixture.fatalError);
    if (!fixture.state)
        return false;
    AppWindows *windows = m_windows.get();
    fixture.state->navigation()->openWindowAction = [windows](const QString &id) { windows->openWindow(id); };
    settingsEnvironment.state = fixture.state.get();
    // A test may put its own Autostart in settingsEnvironment beforehand; otherwise it gets a path
    // inside the fixture's temporary folder.
    if (!settingsEnvironment.autostart)
        settingsEnvironment.autostart = std::make_shared<Autostart>(fixture.dir.filePath(QStringLiteral("autostart")),
                                                                    QStringLiteral("/usr/bin/quillomere"));
    settingsModel = std::make_unique<SettingsModel>(settingsEnvironment);
    return true;
}

QQuickWindow *ScreenHarness::open(const QString &id)
{
    QQuickWindow *window = m_windows->openWindow(id);
    // A first window on a busy machine can take seconds to be exposed under software GL.
    if (!window || !QTest::qWaitForWindowExposed(window, 30000)) {
        qWarning("window %s was not shown", qPrintable(id));
        return nullptr;
    }
    settle();
    return window;
}

void ScreenHarness::addAppearanceRows()
{
    QTest::addColumn<QString>("appearance");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

void ScreenHarness::setAppearance(const QString &appearance)
{
    m_appearance = appearance;
    Theme::instance()->setAppearance(appearance);
}

QQuickItem *ScreenHarness::item(QQuickWindow *window, const QString &objectName)
{
    if (!window)
        return nullptr;
    // Popups live in the window's overlay, under the content item's parent.
    return findIn(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                  objectName);
}

QObject *ScreenHarness::object(QQuickWindow *window, const QString &objectName)
{
    if (!window)
        return nullptr;
    // From narrow to wide: an item by name, then an object directly under an item, then any
    // QObject descendant of the window.
    if (QQuickItem *found = item(window, objectName))
        return found;
    QQuickItem *root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    if (QObject *found = findObjectIn(root, objectName))
        return found;
    return window->findChild<QObject *>(objectName);
}

bool ScreenHarness::isOpen(QQuickWindow *window, const QString &popupName)
{
    QObject *popup = object(window, popupName);
    // A Controls popup reports `opened` only when its enter transition is over, so one that is
    // still animating counts as closed. An object without the property counts as closed too.
    return popup && popup->property("opened").toBool();
}

QQuickItem *ScreenHarness::waitForItem(QQuickWindow *window, const QString &objectName, int timeoutMs)
{
    QQuickItem *found = nullptr;
    Wait::until(
        [&] {
            // Looked up again on each poll, because the item may not exist yet when the wait
            // begins.
            found = item(window, objectName);
            return found && found->isVisible() && found->width() > 0;
        },
        timeoutMs);
    // This check decides, not the outcome of the wait: after a timeout a visible item of zero
    // width is still returned, a hidden one is not.
    return found && found->isVisible() ? found : nullptr;
}

void ScreenHarness::click(QQuickItem *item, Qt::MouseButton button)
{
    Q_ASSERT(item && item->window());
    // mouseClick() takes window coordinates, so the centre is mapped to the scene: an unscaled 100
    // by 40 item at (20, 30) is clicked at (70, 50).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), button, Qt::NoModifier, centre.toPoint());
}

void ScreenHarness::settle(int ms)
{
    Wait::processEventsFor(ms);
}

void ScreenHarness::save()
{
    fixture.context().save();
}

Project *ScreenHarness::seedCollection(const QString &name, int colorIndex, qint64 secondsAgo)
{
    auto *project = new Project(name, QString(), colorIndex);
    // Negated to go back in time: 3600 gives 09:00, an hour before fixedNow().
    project->setCreatedAt(fixedNow().addSecs(-secondsAgo));
    fixture.context().insert(project);
    save();
    return project;
}

Idea *ScreenHarness::seedIdea(const QString &name, const QList<Project *> &collections, bool archived)
{
    auto *idea = new Idea(name, QString(), {});
    idea->setCollections(collections);
    idea->setIsArchived(archived);
    fixture.context().insert(idea);
    save();
    return idea;
}

WatchedDomain *ScreenHarness::seedWatched(const QString &domain, const QString &stageRaw)
{
    auto *watched = new WatchedDomain(domain);
    watched->setStageRaw(stageRaw);
    fixture.context().insert(watched);
    save();
    return watched;
}

OwnedDomain *ScreenHarness::seedOwned(const QString &domain, int renewsInDays)
{
    auto *owned = new OwnedDomain(domain);
    // A negative count gives a renewal that has already passed; -3 is three days before
    // fixedNow().
    owned->setRenewalDate(fixedNow().addDays(renewsInDays));
    fixture.context().insert(owned);
    save();
    return owned;
}

DomainEvent *ScreenHarness::seedAlert(const QString &domain, const QString &kindRaw, const QString &sourceRaw,
                                      const QString &title, const QString &detail, qint64 secondsAgo, bool read)
{
    auto *event = new DomainEvent;
    event->setDate(fixedNow().addSecs(-secondsAgo));
    event->setDomain(domain);
    event->setKindRaw(kindRaw);
    event->setSourceRaw(sourceRaw);
    event->setTitle(title);
    event->setDetail(detail);
    event->setIsAlert(true);
    event->setIsRead(read);
    fixture.context().insert(event);
    save();
    return event;
}

QString ScreenHarness::galleryFolder()
{
    // The macro has to be a string literal for QStringLiteral to accept it. mkpath() also makes
    // missing parent folders and is content with a folder that exists.
    const QString folder = QStringLiteral(QUILLOMERE_SCREEN_GALLERY);
    QDir().mkpath(folder);
    return folder;
}

bool ScreenHarness::grab(QQuickWindow *window, const QString &name)
{
    if (!window)
        return false;
    settle();
    const QImage image = picture(window);
    return !image.isNull() && savePicture(image, name);
}

bool ScreenHarness::grab(QQuickItem *item, const QString &name, int margin)
{
    if (!item || !item->window())
        return false;
    QQuickWindow *window = item->window();
    settle();
    const QImage page = picture(window);
    if (page.isNull())
        return false;
    // The picture is in device pixels, items in logical units. An 800 wide window grabbed 1600
    // wide gives a ratio of 2, so an item at x 10, 50 wide, with a margin of 5 is cut from pixel
    // 10, 120 wide.
    const qreal ratio = qreal(page.width()) / window->width();
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                            .adjusted(-margin, -margin, margin, margin);
    // The margin may reach past the window's edge, and QImage::copy() would fill that part with
    // blank pixels, so the cut is limited to the page.
    const QRect pixels = QRect(qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
                               qRound(rect.height() * ratio))
                             .intersected(page.rect());
    return savePicture(page.copy(pixels), name);
}

QImage ScreenHarness::picture(QQuickWindow *window)
{
    // Rendering for a grab can fail while the machine is short of memory or time (software GL
    // gives up on a context); a later try succeeds, so a grab tries for a while before it fails.
    QImage image = window->grabWindow();
    // With the grab above this makes up to 21 tries, and the pauses between them add up to about
    // ten seconds before a null image is returned.
    for (int attempt = 0; image.isNull() && attempt < 20; ++attempt) {
        settle(500);
        image = window->grabWindow();
    }
    if (image.isNull())
        qWarning("the window could not be grabbed");
    return image;
}

bool ScreenHarness::savePicture(const QImage &image, const QString &name) const
{
    // The appearance in the name keeps the runs apart: "home" is written as home-light.png and
    // home-dark.png.
    const QString path = galleryFolder() + QStringLiteral("/%1-%2.png").arg(name, m_appearance);
    if (image.save(path))
        return true;
    qWarning("could not write %s", qPrintable(path));
    return false;
}

QStringList ScreenHarness::cutTexts(QQuickItem *root)
{
    QStringList cut;
    if (!root)
        return cut;
    // findChildren() goes through all QObject descendants but leaves out the root, which is
    // therefore put in first.
    QList<QQuickItem *> items{root};
    items += root->findChildren<QQuickItem *>();
    for (QQuickItem *item : std::as_const(items)) {
        if (!item->isVisible())
            continue;
        // The Qt classes are private, so they are matched by name, which also covers types derived
        // from them. An edit is allowed half a pixel of rounding: for a text 100 wide, 99.6 passes
        // and 99.4 is listed.
        if (item->inherits("QQuickText") && item->property("truncated").toBool())
            cut.append(item->property("text").toString());
        // An edit (a domain, selectable) cannot elide: narrower than its text, it is clipped.
        else if (item->inherits("QQuickTextEdit") && item->width() + 0.5 < item->implicitWidth())
            cut.append(item->property("text").toString());
    }
    return cut;
}
