#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <optional>

class ModelContext;

// What every stored model object shares: its identity in the store and its tie to the model
// context that loaded or inserted it.
//
// The id is the object's row id. It is given when the object is inserted into a context and
// never changes nor is ever handed to another object, so code that awaited the network can
// hold the id instead of the pointer and ask the context again: ModelContext::ideaById() and
// its siblings return nullptr once the object was deleted.
//
// A removed object stays a valid QObject, owned by its context, until the context goes away:
// a pointer held across a wait never dangles. It reports isDeleted(), and writes to it still
// change the object in memory but never reach the store.
class PersistentModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id NOTIFY idChanged)
    Q_PROPERTY(bool isDeleted READ isDeleted NOTIFY isDeletedChanged)

public:
    // 0 until the object is inserted into a context.
    qint64 id() const { return m_id; }
    // The context that holds the object; nullptr before insertion.
    ModelContext *context() const { return m_context; }
    // True once the object was removed from its context (saved or not).
    bool isDeleted() const { return m_deleted; }

signals:
    void idChanged();
    void isDeletedChanged();

protected:
    explicit PersistentModel(QObject *parent = nullptr) : QObject(parent) {}

    // Called by every setter after a persisted property took a new value: marks the object
    // changed for its context, which saves it at its next save or autosave.
    void didChange();

    // The one setter pattern of every persisted property: an equal value changes nothing and
    // emits nothing; a new value is stored, marked changed, and announced.
    template<typename Self, typename T, typename U>
    bool assign(T &member, U &&value, void (Self::*notify)())
    {
        if (member == value)
            return false;
        member = std::forward<U>(value);
        didChange();
        (static_cast<Self *>(this)->*notify)();
        return true;
    }

    // The setter of a date its column requires: "no date" is refused and changes nothing, as the
    // column would fail every later save with it.
    template<typename Self>
    bool assignRequiredDate(QDateTime &member, const QDateTime &value, void (Self::*notify)())
    {
        if (!value.isValid())
            return false;
        return assign(member, value, notify);
    }

    // Optional members reach QML as a QVariant: absent is a null variant, both ways.
    template<typename T>
    static QVariant variantOf(const std::optional<T> &value)
    {
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    template<typename T>
    static std::optional<T> optionalOf(const QVariant &value)
    {
        return value.isNull() ? std::nullopt : std::optional<T>(value.value<T>());
    }

    // Encoded records (lookups, history, health snapshot) stay on disk until first used: a list
    // needs the plain columns of thousands of rows but the encoded ones of the few it shows.
    // Every reader and writer of an encoded member calls this first.
    void loadEncoded() const;
    // The setter pattern for encoded members. `forget` drops what was decoded from the old bytes,
    // before anyone is told of the new ones.
    template<typename Self, typename T, typename U>
    bool assignEncoded(T &member, U &&value, void (Self::*notify)())
    {
        return assignEncoded(member, std::forward<U>(value), notify, [] {});
    }
    template<typename Self, typename T, typename U, typename Forget>
    bool assignEncoded(T &member, U &&value, void (Self::*notify)(), Forget &&forget)
    {
        loadEncoded();
        if (member == value)
            return false;
        forget();
        member = std::forward<U>(value);
        m_encodedChanged = true;
        didChange();
        (static_cast<Self *>(this)->*notify)();
        return true;
    }

private:
    friend class ModelContext;

    ModelContext *m_context = nullptr;
    qint64 m_id = 0;
    bool m_deleted = false;
    // Inserted and not saved yet: the whole row is written at the next save.
    bool m_pendingInsert = false;
    // Loaded from a row whose encoded columns have not been read yet.
    mutable bool m_encodedPending = false;
    // An encoded member differs from the stored one.
    bool m_encodedChanged = false;
};
