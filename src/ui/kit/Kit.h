#pragma once

#include "DomainActions.h"
#include "PillButtonLook.h"
#include "ResultRowLook.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DomainIndex;
class QJSEngine;
class QQmlEngine;
class QQuickItem;

// The kit's rules for QML: texts, icons and control states computed in C++ so that the
// components only lay out and bind.
class Kit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Kit *create(QQmlEngine *, QJSEngine *engine);

    // The money text of an amount in the current locale.
    Q_INVOKABLE QString formatCurrency(double amount) const;

    // {label, extension} of a domain as DomainText writes it.
    Q_INVOKABLE QVariantMap domainParts(const QString &domain) const;
    // The same as one rich text with every data character escaped: the label in `primary`, the
    // extension semibold in `primary` when emphasised, else in `secondary` at the name's weight.
    Q_INVOKABLE QString domainTextHtml(const QString &domain, bool emphasizesExtension, const QColor &primary,
                                       const QColor &secondary) const;

    // The bare label of a domain ("acme" of "www.acme.co.uk"), as a person reads it: a name in
    // another script in that script ("bücher" of "xn--bcher-kva.de").
    Q_INVOKABLE QString domainLabel(const QString &domain) const;
    // A stored domain as a person reads it ("bücher.de" of "xn--bcher-kva.de"); see
    // DomainName::displayText for when the ASCII form stays.
    Q_INVOKABLE QString displayDomain(const QString &domain) const;

    // The letter of a letter tile.
    Q_INVOKABLE QString leadingLetter(const QString &text) const;

    // {text, tone, loading} of the status badge for an availability's raw value.
    Q_INVOKABLE QVariantMap statusBadge(const QString &availability) const;

    // The image source of an icon key drawn in a colour ("" when the key is unknown, so nothing
    // is drawn but the frame stays).
    Q_INVOKABLE QString iconSource(const QString &key, const QColor &tint) const;
    // The image source of one of the kit's stand-ins for a desktop symbol ("magnifyingglass", …).
    Q_INVOKABLE QString symbolSource(const QString &name, const QColor &tint) const;
    // The application's own icon, untinted.
    Q_INVOKABLE QString appIconSource() const;

    Q_INVOKABLE PillButtonLook pillButtonLook(bool hovering, bool pressed, bool enabled) const;

    // The point size that draws text `pixels` logical pixels high, for sizes that are not whole
    // pixels (font.pixelSize only takes integers).
    Q_INVOKABLE qreal pointSizeForPixels(qreal pixels) const;

    // The colour with its opacity multiplied by `opacity`.
    Q_INVOKABLE QColor withOpacity(const QColor &color, qreal opacity) const;
    // The key of an icon given as its key text or as an HIcon value; "" for anything else.
    Q_INVOKABLE QString iconKey(const QVariant &icon) const;

    // The watched and owned domains of a store context (a ModelContext), shared by every row.
    Q_INVOKABLE DomainIndex *domainIndex(QObject *context) const;

    // A result row's look for a lookup's availability (raw value), message ("" or undefined
    // for none), expiry (an invalid date for none), where the domain is kept and whether the
    // row's owner says "offline" once above its rows.
    Q_INVOKABLE ResultRowLook resultRowLook(const QString &availability, const QVariant &message,
                                            const QVariant &expiresAt, bool compact, bool hasIdeaName, bool watched,
                                            bool owned, bool offlineSaidAbove = false) const;
    // The entries of a domain's actions menu, as a list of domainActionItem.
    Q_INVOKABLE QVariantList domainActions(const QString &availability, bool canSaveIdea, bool watched,
                                           bool owned) const;
    Q_INVOKABLE MenuLabel copyDomainLabel() const;
    Q_INVOKABLE MenuLabel openInBrowserLabel() const;
    Q_INVOKABLE MenuLabel makeSystemImageLabel(const QString &title, const QString &systemImage) const;

    // The tag editor's rules (see TagEditing): the list after a commit, after a backwards delete
    // (null when the key is not the editor's), after removing a chip.
    Q_INVOKABLE QStringList committedTags(const QStringList &tags, const QString &draft) const;
    Q_INVOKABLE QVariant backspacedTags(const QStringList &tags, const QString &draft) const;
    Q_INVOKABLE QStringList removedTag(const QStringList &tags, const QString &tag) const;

    // Where a popover opens beside its anchor, so that it stays inside the window: below the
    // anchor, `gap` away, when its `height` fits there within `margin` of the window's edge;
    // otherwise above when it fits there; otherwise on the side with more room, shortened to it
    // (its content then scrolls). The result holds the popover's y and height in the anchor's
    // coordinates (x and width are 0: the popup keeps its own).
    Q_INVOKABLE QRectF popoverPlace(QQuickItem *anchor, qreal height, qreal gap, qreal margin) const;
    // The same from the anchor's top and height in window coordinates and the window's height.
    static QRectF popoverPlace(qreal anchorTop, qreal anchorHeight, qreal windowHeight, qreal height, qreal gap,
                               qreal margin);

private:
    explicit Kit(QObject *parent = nullptr);
};
