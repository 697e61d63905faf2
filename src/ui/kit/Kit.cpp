/*
 * Gives QML one object through which it reaches the kit's C++ rules. Most methods pass their
 * arguments to a helper such as KitText, DomainActions or TagEditing and turn the result into
 * something QML can read. Icon sources are URLs for the image provider that `create` registers on
 * the engine, so the prefixes used here must match the resource names. Colour, point size and
 * popover arithmetic is done in place.
 */
#include "Kit.h"

#include "DomainIndex.h"
#include "DomainLookup.h"
#include "DomainName.h"
#include "HIcon.h"
#include "IconImageProvider.h"
#include "KitText.h"
#include "ModelContext.h"
#include "TagEditing.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

Kit::Kit(QObject *parent)
    : QObject(parent)
{
}

Kit *Kit::create(QQmlEngine *, QJSEngine *engine)
{
    // One object is shared by all engines in the process and is not deleted here.
    static Kit *kit = new Kit;
    // Without this an engine could treat the singleton as its own and delete it while another
    // engine still uses it.
    engine->setObjectOwnership(kit, QJSEngine::CppOwnership);
    // Every image the kit's components ask for comes from the icon provider, so an engine that
    // uses the kit gets it without further set-up.
    if (auto *qmlEngine = qobject_cast<QQmlEngine *>(engine)) {
        const QString id = QLatin1String(IconImageProvider::providerId);
        // The engine takes ownership of the provider, so each engine needs its own instance. The
        // check keeps a provider already registered under this id.
        if (!qmlEngine->imageProvider(id))
            qmlEngine->addImageProvider(id, new IconImageProvider);
    }
    return kit;
}

QString Kit::formatCurrency(double amount) const
{
    return KitText::formatCurrency(amount);
}

QVariantMap Kit::domainParts(const QString &domain) const
{
    const KitText::DomainParts parts = KitText::domainParts(domain);
    return {{QStringLiteral("label"), parts.label}, {QStringLiteral("extension"), parts.extension}};
}

QString Kit::domainTextHtml(const QString &domain, bool emphasizesExtension, const QColor &primary,
                            const QColor &secondary) const
{
    const KitText::DomainParts parts = KitText::domainParts(domain);
    // `arg` without the L flag writes the alpha with a decimal point in any locale, as the CSS
    // syntax needs. Black with an alpha of 128 becomes "rgba(0,0,0,0.502)".
    const auto css = [](const QColor &color) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alphaF(), 0, 'f', 3);
    };
    // Both values go into a single `arg` call, so a "%1" inside the label is not taken for a
    // placeholder.
    QString html = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(css(primary), parts.label.toHtmlEscaped());
    if (!parts.extension.isEmpty()) {
        if (emphasizesExtension) {
            html += QStringLiteral("<span style=\"color:%1;font-weight:600\">%2</span>")
                        .arg(css(primary), parts.extension.toHtmlEscaped());
        } else {
            html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(css(secondary), parts.extension.toHtmlEscaped());
        }
    }
    return html;
}

QString Kit::leadingLetter(const QString &text) const
{
    return KitText::leadingLetter(text);
}

QVariantMap Kit::statusBadge(const QString &availability) const
{
    const KitText::StatusBadgeLook look = KitText::statusBadge(availability);
    return {{QStringLiteral("text"), look.text}, {QStringLiteral("tone"), look.tone},
            {QStringLiteral("loading"), look.loading}};
}

QString Kit::iconSource(const QString &key, const QColor &tint) const
{
    const std::optional<HIcon> icon = HIcons::fromRawValue(key);
    if (!icon)
        return {};
    return QStringLiteral("image://") + QLatin1String(IconImageProvider::providerId) + u'/'
           + IconImageProvider::idFor(HIcons::imageName(*icon), tint);
}

QString Kit::symbolSource(const QString &name, const QColor &tint) const
{
    if (name.isEmpty())
        return {};
    // Unlike an icon key, the name is not checked here: an unknown one still gives a URL, for
    // which the provider draws a transparent image.
    return QStringLiteral("image://") + QLatin1String(IconImageProvider::providerId) + u'/'
           + IconImageProvider::idFor(QStringLiteral("sym-") + name, tint);
}

QString Kit::appIconSource() const
{
    return QStringLiteral("image://") + QLatin1String(IconImageProvider::providerId) + QStringLiteral("/app-icon");
}

PillButtonLook Kit::pillButtonLook(bool hovering, bool pressed, bool enabled) const
{
    return PillButtonLook::of(hovering, pressed, enabled);
}

QColor Kit::withOpacity(const QColor &color, qreal opacity) const
{
    QColor result = color;
    // Multiplies the alpha instead of replacing it: 0.5 at an opacity of 0.5 gives 0.25. The
    // product should stay within 0 to 1, the range setAlphaF accepts.
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

QString Kit::iconKey(const QVariant &icon) const
{
    if (icon.metaType() == QMetaType::fromType<HIcon>())
        return HIcons::rawValue(icon.value<HIcon>());
    // Text is handled before numbers because toInt would also convert digits: the string "3" gives
    // "", while the number 3 gives "settings".
    if (icon.metaType().id() == QMetaType::QString) {
        const QString key = icon.toString();
        return HIcons::fromRawValue(key) ? key : QString();
    }
    bool isNumber = false;
    const int index = icon.toInt(&isNumber);
    // The range check must come before the cast, since rawValue indexes its table without one.
    // With 47 keys, 46 is the last number accepted.
    if (isNumber && index >= 0 && index < HIcons::all().size())
        return HIcons::rawValue(HIcon(index));
    return {};
}

qreal Kit::pointSizeForPixels(qreal pixels) const
{
    // Text converts points with the primary screen's logical resolution.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // A point is 1/72 inch, so 12 pixels at 96 dots per inch are 9 points. Without a screen, 96 is
    // assumed.
    return pixels * 72.0 / dpi;
}

DomainIndex *Kit::domainIndex(QObject *context) const
{
    // An object that is not a ModelContext is passed on as null.
    return DomainIndex::of(qobject_cast<ModelContext *>(context));
}

ResultRowLook Kit::resultRowLook(const QString &availability, const QVariant &message, const QVariant &expiresAt,
                                 bool compact, bool hasIdeaName, bool watched, bool owned,
                                 bool offlineSaidAbove) const
{
    ResultRowInput input;
    // Text that names no availability is treated as an error; domainActions does the same.
    input.availability = availabilityFromText(availability).value_or(Availability::error);
    // An undefined, null or empty message leaves the field at its default, as an invalid date does
    // for the expiry below.
    if (message.isValid() && !message.isNull() && !message.toString().isEmpty())
        input.message = message.toString();
    const QDateTime expiry = expiresAt.toDateTime();
    if (expiry.isValid())
        input.expiresAt = expiry;
    input.compact = compact;
    input.hasIdeaName = hasIdeaName;
    input.watched = watched;
    input.owned = owned;
    input.offlineSaidAbove = offlineSaidAbove;
    // The leading `::` picks the free function; without it the member of the same name would hide
    // it. makeSystemImageLabel needs it for the same reason.
    return ::resultRowLook(input);
}

QVariantList Kit::domainActions(const QString &availability, bool canSaveIdea, bool watched, bool owned) const
{
    QVariantList result;
    const Availability a = availabilityFromText(availability).value_or(Availability::error);
    for (const DomainActionItem &item : DomainActions::items(a, canSaveIdea, watched, owned))
        result.append(QVariant::fromValue(item));
    return result;
}

MenuLabel Kit::copyDomainLabel() const
{
    return DomainActions::copyDomainLabel();
}

MenuLabel Kit::openInBrowserLabel() const
{
    return DomainActions::openInBrowserLabel();
}

MenuLabel Kit::makeSystemImageLabel(const QString &title, const QString &systemImage) const
{
    return ::makeSystemImageLabel(title, systemImage);
}

QStringList Kit::committedTags(const QStringList &tags, const QString &draft) const
{
    return TagEditing::committed(tags, draft);
}

QVariant Kit::backspacedTags(const QStringList &tags, const QString &draft) const
{
    const auto result = TagEditing::backspaced(tags, draft);
    // No result becomes an invalid QVariant, which QML can tell from an empty list, the valid
    // outcome of deleting the last tag.
    return result ? QVariant(*result) : QVariant();
}

QStringList Kit::removedTag(const QStringList &tags, const QString &tag) const
{
    return TagEditing::removed(tags, tag);
}

QString Kit::domainLabel(const QString &domain) const
{
    return DomainName::displayText(DomainName::label(domain));
}

QString Kit::displayDomain(const QString &domain) const
{
    return DomainName::displayText(domain);
}

QRectF Kit::popoverPlace(QQuickItem *anchor, qreal height, qreal gap, qreal margin) const
{
    // With no window there is nothing to measure against, so the popover goes below at its full
    // height.
    if (!anchor || !anchor->window())
        return QRectF(0, anchor ? anchor->height() + gap : gap, 0, height);
    const qreal top = anchor->mapToScene(QPointF(0, 0)).y();
    return popoverPlace(top, anchor->height(), anchor->window()->height(), height, gap, margin);
}

// Example: an anchor at 500, 30 high, in a window of 600, with a gap of 4, a margin of 8 and a
// height of 200. Below there is 600 - 8 - 534 = 58, above 500 - 4 - 8 = 488. It opens above at
// full height, with y = -4 - 200 = -204.
QRectF Kit::popoverPlace(qreal anchorTop, qreal anchorHeight, qreal windowHeight, qreal height, qreal gap,
                         qreal margin)
{
    const qreal below = windowHeight - margin - (anchorTop + anchorHeight + gap);
    const qreal above = anchorTop - gap - margin;
    // The second test settles the case where neither side fits. It cannot reject a fit above,
    // because a height that fits above also fits below whenever below is at least as large. A tie
    // opens below.
    const bool opensBelow = height <= below || below >= above;
    // An anchor at or past the window's edge can make the room negative; the clamp keeps the
    // height from following it.
    const qreal room = std::max<qreal>(0, opensBelow ? below : above);
    const qreal placedHeight = std::min(height, room);
    // Above, y depends on the shortened height, so the popover's bottom edge stays `gap` away from
    // the anchor's top.
    const qreal y = opensBelow ? anchorHeight + gap : -gap - placedHeight;
    return QRectF(0, y, 0, placedHeight);
}
