#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Navigation;

// One line of a feature page: an icon, a text and the key caps of its shortcut, if any.
struct FeaturePoint
{
    Q_GADGET
    QML_VALUE_TYPE(featurePoint)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QStringList keys MEMBER keys FINAL)
public:
    QString icon;
    QString text;
    QStringList keys;
    friend bool operator==(const FeaturePoint &, const FeaturePoint &) = default;
};

// The content of one feature page of the tour.
struct Feature
{
    Q_GADGET
    QML_VALUE_TYPE(feature)
    Q_PROPERTY(bool isValid READ isValid FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString colorName MEMBER colorName FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString message MEMBER message FINAL)
    Q_PROPERTY(QVariantList points READ pointList FINAL)
public:
    QString icon;      // an icon key of the interface kit
    QString colorName; // a colour token of the Theme
    QString title;
    QString message;
    QList<FeaturePoint> points;

    bool isValid() const { return !title.isEmpty(); }
    QVariantList pointList() const;
    friend bool operator==(const Feature &, const Feature &) = default;
};

// The first-run tour's page machine: seven pages from welcome to setup, the direction of
// the last move (for the push transition), and what completes the tour.
//
// Made by the tour's view, one per welcome window.
class OnboardingModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Where finishing shows the main window; none: finishing only stores the flag.
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    // The page's place, welcome 0 to setup 6.
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    // The last move went to a later page.
    Q_PROPERTY(bool forward READ forward NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY pageChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY pageChanged)
    // "Get Started" on the setup page, "Continue" before.
    Q_PROPERTY(QString advanceText READ advanceText NOTIFY pageChanged)
    Q_PROPERTY(Feature feature READ feature NOTIFY pageChanged)

public:
    enum class Page { welcome, capture, ideas, watchlist, portfolio, anywhere, setup };
    Q_ENUM(Page)

    explicit OnboardingModel(QObject *parent = nullptr);
    explicit OnboardingModel(Navigation *navigation, QObject *parent = nullptr);

    Navigation *navigation() const { return m_navigation.data(); }
    void setNavigation(Navigation *navigation);

    Page page() const { return m_page; }
    int pageIndex() const { return int(m_page); }
    bool forward() const { return m_forward; }
    static int pageCount() { return int(Page::setup) + 1; }
    bool canGoBack() const { return m_page != Page::welcome; }
    bool canSkip() const { return m_page != Page::setup; }
    QString advanceText() const;
    Feature feature() const { return featureFor(m_page); }
    // Nothing for welcome and setup.
    static Feature featureFor(Page page);

    void go(Page target);
    // One page back; nothing on welcome.
    Q_INVOKABLE void back();
    // One page on; on setup the tour is done and the window is asked to close.
    Q_INVOKABLE void advance();
    // Straight to setup.
    Q_INVOKABLE void skip();
    // The tour left the screen, however it was closed: back to welcome for the next time,
    // onboarding complete, the main window shown.
    Q_INVOKABLE void finish();

signals:
    void navigationChanged();
    void pageChanged();
    void closeRequested();

private:
    void setPage(Page page, bool forward);

    QPointer<Navigation> m_navigation;
    Page m_page = Page::welcome;
    bool m_forward = true;
};
